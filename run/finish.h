// Finishing: the screen settings are checked, then the records are written
// back and the run ends.
#pragma once

#include "run/run_state.h"

namespace qx::run {

// Ends the run when the settings fit, whether or not writing back went well
// (each failure has its message). When they do not fit, says what is wrong,
// waits for a key and returns, for the run to go on at the main menu.
void finish(RunState& state);

}  // namespace qx::run
