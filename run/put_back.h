// Putting the program file's first 33 records back as start-up read them,
// when writing them in place failed part way.
#pragma once

#include "run/run_state.h"

namespace qx::run {

// Reads the records back, writes the original over each that differs or
// cannot be read, and then reads them all again. True only when the file's
// first 33 records are, as far as the disk shows, byte for byte what start-up
// read. Works whatever call of the failed write failed: the block is closed
// first, so that the file opens afresh.
bool put_back_original_records(RunState& state);

}  // namespace qx::run
