// The user's choice of driver groups: line numbers of the list, separated by
// commas, in any order, repeats allowed.
#pragma once

#include <cstdint>
#include <span>

#include "natives/filetools/printer_overlay_table.h"

namespace qx::filetools::overlay {

// Sets the keep flag of every group the line names. False for anything but
// digits and commas (blanks may begin the line and follow a comma), an
// empty number, 0, and a number past the list, however long. A comma may
// end the line. Nothing is kept when the line is refused.
bool parse_selection(std::span<const std::uint8_t> line, DriverTable& table);

}  // namespace qx::filetools::overlay
