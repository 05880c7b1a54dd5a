// The two abort keys leave whatever runs: ^C for the cancel exit, ^X for the
// closing screen. A single-key read throws one of these; the run's top level
// takes the cancel exit, and the script machine goes on at the closing screen.
#pragma once

#include "platform/pc_keys.h"

namespace qx::console {

struct CancelRequested {};
struct ClosingRequested {};

inline constexpr unsigned char kCancelKey = platform::key_character(platform::kCtrlCKey);
inline constexpr unsigned char kClosingKey = platform::key_character(platform::kCtrlXKey);

}  // namespace qx::console
