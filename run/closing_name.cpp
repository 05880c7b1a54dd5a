/*
 * Prints the output file's name with its drive part, formatted in the console's line buffer, which
 * loses its earlier text.
 */
#include "run/closing_name.h"

#include "records/file_names.h"

namespace qx::run {

void closing_name(console::Console& console, const FileBlock& output) {
    file_name_format(output.fcb.file_name, DrivePart::with, console.line());
    console.print_text(console.line().text_area());
}

}  // namespace qx::run
