// The ways a run ends: the cancel exit and the quiet exit end the program
// with status 0; a run whose work failed ends with status 1.
#pragma once

#include "console/console.h"

namespace qx::run {

// Prints "QXINSTAL cancelled" between two newlines; nothing is written.
[[noreturn]] void cancel_exit(console::Console& console);

// Ends without a word.
[[noreturn]] void quiet_exit();

inline constexpr int kWorkFailedStatus = 1;

// The cancel exit of a run whose program file could not be used: the same
// words, status 1.
[[noreturn]] void failed_cancel_exit(console::Console& console);
// A run whose writing back failed, after its message: status 1.
[[noreturn]] void failed_exit();

}  // namespace qx::run
