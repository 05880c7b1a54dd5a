// The closing screen's native routine: prints the name of the file that
// holds the installed copy.
#pragma once

#include "console/console.h"
#include "records/file_block.h"

namespace qx::run {

void closing_name(console::Console& console, const FileBlock& output);

}  // namespace qx::run
