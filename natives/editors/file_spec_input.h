// The typed file name of the file name and directory pattern editors: the
// current name shown behind the caption, a new one read and parsed.
#pragma once

#include <optional>

#include "console/console.h"
#include "platform/fcb.h"
#include "records/file_names.h"

namespace qx::editors {

// Prints the current name, with or without its drive part.
void print_current_name(console::Console& console, const platform::FcbFileName& name, run::DrivePart drive_part);

// Asks for a new file name (drive, name and type). None when the line is empty, or when
// the parser refuses it (after the not-valid message and a key).
std::optional<platform::FcbFileName> read_file_spec(console::Console& console);

}  // namespace qx::editors
