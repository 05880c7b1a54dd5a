// What FINISH does to the image buffer before anything is written: DEFPRN
// upper-cased, and the four checks of the screen settings.
#pragma once

#include "run/run_state.h"

namespace qx::run {

void capitalise_default_printer(RunState& state);

// Runs all four checks, printing the message of each that fails; true when
// all pass.
bool screen_settings_fit(RunState& state);

}  // namespace qx::run
