#include "terminal/terminal_key_prefix.h"

#include <array>
#include <optional>

namespace qx::platform {
namespace {

constexpr KeyCode kEscKey = 0x011B;

constexpr KeyCode extended_key(unsigned scan) { return static_cast<KeyCode>(scan << 8); }

// The number 1 to 10 of a plain function key, or of the digit that stands for it.
std::optional<unsigned> function_number(KeyCode key) {
    if (key_character(key) == 0 && key_scan(key) >= 0x3B && key_scan(key) <= 0x44) return key_scan(key) - 0x3Au;
    return std::nullopt;
}
std::optional<unsigned> digit_number(KeyCode key) {
    const std::uint8_t c = key_character(key);
    if (c == '0') return 10;
    if (c >= '1' && c <= '9') return c - '0';
    return std::nullopt;
}

// The Ctrl form of a plain cursor key, where the PC has one.
std::optional<KeyCode> ctrl_cursor_key(KeyCode key) {
    struct Form {
        std::uint8_t plain;
        std::uint8_t ctrl;
    };
    static constexpr std::array<Form, 6> kForms{{
        {0x4B, 0x73},
        {0x4D, 0x74},
        {0x47, 0x77},
        {0x4F, 0x75},
        {0x49, 0x84},
        {0x51, 0x76},
    }};
    if (key_character(key) != 0) return std::nullopt;
    for (const Form& form : kForms)
        if (key_scan(key) == form.plain) return extended_key(form.ctrl);
    return std::nullopt;
}

}  // namespace

void EscapePrefix::feed(KeyCode key, Clock::time_point now, std::vector<KeyCode>& keys) {
    switch (state_) {
    case State::idle:
        if (key == kEscKey) {
            state_ = State::escape;
            since_ = now;
        } else {
            keys.push_back(key);
        }
        return;
    case State::escape: {
        state_ = State::idle;
        if (key == kEscKey) {
            keys.push_back(kEscKey);
            return;
        }
        if (const std::optional<unsigned> n = digit_number(key)) {
            keys.push_back(extended_key(0x3A + *n));
            return;
        }
        if (const std::optional<unsigned> n = function_number(key)) {
            keys.push_back(extended_key(0x67 + *n));
            return;
        }
        const std::uint8_t c = key_character(key) | 0x20;
        modifier_ = c == 's' ? Modifier::shift : c == 'c' ? Modifier::ctrl : c == 'a' ? Modifier::alt : Modifier::none;
        if (modifier_ != Modifier::none) {
            state_ = State::modifier;
            modifier_key_ = key;
            since_ = now;
            return;
        }
        keys.push_back(kEscKey);
        feed(key, now, keys);
        return;
    }
    case State::modifier: {
        state_ = State::idle;
        std::optional<unsigned> n = digit_number(key);
        if (!n) n = function_number(key);
        if (n) {
            static constexpr std::array<unsigned, 4> kFirstScan{0x3A, 0x53, 0x5D, 0x67};
            keys.push_back(extended_key(kFirstScan[static_cast<std::size_t>(modifier_)] + *n));
            return;
        }
        if (const std::optional<KeyCode> ctrl = ctrl_cursor_key(key); ctrl && modifier_ == Modifier::ctrl) {
            keys.push_back(*ctrl);
            return;
        }
        keys.push_back(kEscKey);
        keys.push_back(modifier_key_);
        feed(key, now, keys);
        return;
    }
    }
}

void EscapePrefix::settle(Clock::time_point now, std::vector<KeyCode>& keys) {
    if (state_ != State::idle && now - since_ >= kWindow) give_back_held(keys);
}

void EscapePrefix::give_back_held(std::vector<KeyCode>& keys) {
    keys.push_back(kEscKey);
    if (state_ == State::modifier) keys.push_back(modifier_key_);
    state_ = State::idle;
}

}  // namespace qx::platform
