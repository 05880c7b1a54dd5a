// The two ways a run ends; both end the program with status 0.
#pragma once

#include "console/console.h"

namespace qx::run {

// Prints "QXINSTAL cancelled" between two newlines; nothing is written.
[[noreturn]] void cancel_exit(console::Console& console);

// Ends without a word.
[[noreturn]] void quiet_exit();

}  // namespace qx::run
