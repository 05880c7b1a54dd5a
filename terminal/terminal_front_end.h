// The front end of an interactive run: the PC screen drawn in a terminal with
// ncurses, the terminal's keys decoded into PC key codes.
#pragma once

#include <memory>

#include "platform/front_end.h"
#include "platform/result.h"

namespace qx::platform {

// Takes over the terminal (raw mode, no signals from keys, no flow control);
// finish() or any abnormal end (SIGINT, SIGTERM, SIGHUP, SIGQUIT, a crash)
// gives it back. Returns what is wrong when no terminal is usable.
Result<std::unique_ptr<FrontEnd>> make_terminal_front_end();

}  // namespace qx::platform
