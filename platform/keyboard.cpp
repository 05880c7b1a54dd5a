/*
 * Serves byte-wide DOS reads and whole-code BIOS reads from one key buffer, asking the front end
 * for keys only when that buffer is empty. The two DOS reads share pending_scan_, so a scan code
 * left by one is handed out by the next call of either.
 */
#include "platform/keyboard.h"

namespace qx::platform {

KeyCode Keyboard::wait_key() {
    while (buffer_.empty()) front_end_.wait(buffer_, screen_);
    return *buffer_.pop();
}

std::optional<std::uint8_t> Keyboard::dos_poll_char() {
    if (pending_scan_) {
        const std::uint8_t scan = *pending_scan_;
        pending_scan_.reset();
        return scan;
    }
    if (buffer_.empty()) front_end_.poll(buffer_);
    const std::optional<KeyCode> key = buffer_.pop();
    if (!key) return std::nullopt;
    if (key_character(*key) == 0) pending_scan_ = key_scan(*key);
    return key_character(*key);
}

std::uint8_t Keyboard::dos_read_char() {
    if (pending_scan_) {
        const std::uint8_t scan = *pending_scan_;
        pending_scan_.reset();
        return scan;
    }
    const KeyCode key = wait_key();
    if (key_character(key) == 0) pending_scan_ = key_scan(key);
    return key_character(key);
}

KeyCode Keyboard::bios_read_key() {
    // Drops an uncollected scan code, so the next DOS read starts on a fresh key.
    pending_scan_.reset();
    return wait_key();
}

std::optional<KeyCode> Keyboard::bios_peek_key() {
    if (buffer_.empty()) front_end_.poll(buffer_);
    return buffer_.peek();
}

}  // namespace qx::platform
