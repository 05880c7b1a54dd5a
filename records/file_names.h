// Typed file names into FCB file names and back.
#pragma once

#include "console/line_buffer.h"
#include "platform/fcb.h"

namespace qx::run {

// Parses the line just typed (its count and text in the line buffer) into an
// FCB file name; upper-cases the line's text in place. False for an empty or
// invalid name; `name` may then hold part of the parse.
bool file_name_parse(console::LineBuffer& line, platform::FcbFileName& name);

// A type that begins with a blank becomes "EXE".
void apply_default_type(platform::FcbFileName& name);

enum class DrivePart : bool { without, with };

// Writes the name as a screen text (at most 14 characters and a 0 byte) into
// the line buffer's text area: the drive letter and ":" when asked for and
// the drive number is not 0, the name and, when the type does not begin with
// a blank, a point and the type; blanks are left out.
void file_name_format(const platform::FcbFileName& name, DrivePart drive_part, console::LineBuffer& line);

}  // namespace qx::run
