// The start of a run: the system checks, the command line and its options,
// the banner, the two file names, the program file's 33 records and version
// stamps, and the help directory.
#pragma once

#include "run/run_state.h"

namespace qx::run {

// Returns when the program file is loaded and fits; otherwise ends the run.
void start_up(RunState& state);

// Reads the options -L and -X from the command tail into the console state.
void read_options(const platform::ProgramPrefix& prefix, console::ConsoleState& console);

}  // namespace qx::run
