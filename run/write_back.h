// Writing the image buffer back: into the program file itself, or into a
// full copy under the output file's name.
#pragma once

#include "run/run_state.h"

namespace qx::run {

// Writes the records back and reports each failure with its message. Returns
// whether all went well; either way the run ends next, since a copy uses the
// image buffer as its transfer buffer.
bool write_back(RunState& state);

}  // namespace qx::run
