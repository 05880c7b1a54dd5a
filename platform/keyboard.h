// The keyboard services: the DOS console reads (extended keys as 0 and then
// the scan code) and the BIOS read of whole key codes.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/front_end.h"
#include "platform/key_buffer.h"
#include "platform/text_screen.h"

namespace qx::platform {

class Keyboard {
public:
    Keyboard(FrontEnd& front_end, const TextScreen& screen) : front_end_(front_end), screen_(screen) {}

    // DOS direct console input without waiting: a byte, or nothing when no
    // key is ready. An extended key gives 0 now and its scan code next time.
    std::optional<std::uint8_t> dos_poll_char();

    // DOS console input without echo and without break handling: waits.
    std::uint8_t dos_read_char();

    // BIOS: wait for a key and return its whole code.
    KeyCode bios_read_key();

    // BIOS: the next whole key code if one is ready (it stays in the buffer).
    std::optional<KeyCode> bios_peek_key();

    KeyBuffer& buffer() { return buffer_; }

private:
    KeyCode wait_key();

    FrontEnd& front_end_;
    const TextScreen& screen_;
    KeyBuffer buffer_;
    std::optional<std::uint8_t> pending_scan_;
};

}  // namespace qx::platform
