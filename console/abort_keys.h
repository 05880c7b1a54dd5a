// The two abort keys leave whatever runs: ^C for the cancel exit, ^X for the
// closing screen. A single-key read throws one of these; the run's top level
// takes the cancel exit, and the script machine goes on at the closing screen.
#pragma once

namespace qx::console {

struct CancelRequested {};
struct ClosingRequested {};

inline constexpr unsigned char kCancelKey = 0x03;   // ^C
inline constexpr unsigned char kClosingKey = 0x18;  // ^X

}  // namespace qx::console
