// Reads the terminal's keys through curses and decodes them into PC key
// codes. Needs curses started, with keypad mode on.
#pragma once

#include <vector>

#include "platform/pc_types.h"
#include "terminal/terminal_key_prefix.h"
#include "terminal/terminal_keys.h"

namespace qx::platform {

class TerminalKeyReader {
public:
    // Teaches curses the common sequences its terminal description lacks.
    TerminalKeyReader();

    struct Result {
        bool input = false;    // something came from the terminal
        bool resized = false;  // the terminal's size changed
    };

    // Waits up to `timeout_ms` (0: not at all) for the first input, then
    // takes all that is ready; the PC keys among it are appended to `keys`.
    // Keys typed after ESC may stand for one that the terminal cannot send
    // (terminal_key_prefix.h); a prefix is held until it is settled.
    Result read(int timeout_ms, std::vector<KeyCode>& keys);

private:
    TerminalKeyDecoder decoder_;
    EscapePrefix prefix_;
};

}  // namespace qx::platform
