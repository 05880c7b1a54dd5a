// DOS buffered keyboard input on the BIOS screen: echo, backspace, a maximum
// length, control characters in caret form, and ^C as the system's break.
#pragma once

#include <cstdint>

#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace qx::platform {

// `buffer` is [maximum][count][characters... CR]; it takes maximum - 1
// characters and the closing CR. ^C echoes "^C", CR, LF and ends the program
// with status 0 (throws ProgramTermination).
void dos_buffered_input(Keyboard& keyboard, TextScreen& screen, std::uint8_t* buffer);

}  // namespace qx::platform
