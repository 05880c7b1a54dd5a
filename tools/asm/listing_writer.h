// A listing of the assembled data space for debugging: every stretch with
// its label and source line; the script stretches disassembled, with label
// and field names for the positions and addresses that have one.
#pragma once

#include <string>

#include "tools/asm/assembler.h"
#include "tools/asm/user_area.h"

namespace qx::assembler {

std::string render_listing(const DataSpace& space, const UserAreaLayout& user_area);

}  // namespace qx::assembler
