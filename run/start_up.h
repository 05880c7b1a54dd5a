// The start of a run: the system checks, the command line and its options,
// the banner, the two file names, the program file's 33 records and version
// stamps, and the help directory.
#pragma once

#include <cstdint>
#include <optional>

#include "run/run_state.h"

namespace qx::run {

// Returns when the program file is loaded and fits; otherwise ends the run.
void start_up(RunState& state);

// Opens the program file named in the program file block, reads its 33
// records into the image buffer and checks its stamps and length. Returns
// nothing when it fits, else the position of the message that says why not.
std::optional<std::uint16_t> program_file_problem(RunState& state);

// Reads the options -L and -X from the command tail into the console state.
void read_options(const platform::ProgramPrefix& prefix, console::ConsoleState& console);

}  // namespace qx::run
