// Keys that a terminal cannot send, typed as ESC and then other keys:
//
//   ESC digit            F1 to F10 (0 is F10)
//   ESC Fn               Alt+Fn
//   ESC s|c|a digit      Shift, Ctrl or Alt with F1 to F10
//   ESC s|c|a Fn         the same with the function key itself
//   ESC c arrow/Home/... the Ctrl form of a cursor key (Ctrl+Left, ...)
//   ESC ESC              Esc at once
//
// ESC alone is Esc once a second has passed without another key. Anything
// else after ESC counts as typed: Esc, then the keys.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/pc_types.h"

namespace qx::platform {

class EscapePrefix {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kWindow{1000};

    // Takes one decoded key and appends the keys it settles to `keys`.
    void feed(KeyCode key, Clock::time_point now, std::vector<KeyCode>& keys);
    // No key came: a prefix held for the whole window is what was typed.
    void settle(Clock::time_point now, std::vector<KeyCode>& keys);

    bool holding() const { return state_ != State::idle; }

private:
    enum class State : std::uint8_t { idle, escape, modifier };
    enum class Modifier : std::uint8_t { none, shift, ctrl, alt };

    void give_back_held(std::vector<KeyCode>& keys);

    State state_ = State::idle;
    Modifier modifier_ = Modifier::none;
    KeyCode modifier_key_ = 0;
    Clock::time_point since_{};
};

}  // namespace qx::platform
