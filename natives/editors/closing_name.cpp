// The closing screen's routine: the name of the file that holds the
// installed copy.
#include "natives/native_routines.h"
#include "records/file_names.h"

namespace qx::editors {

void closing_name(script::Machine& m, const run::FileBlock& output) {
    console::Console& console = m.console();
    run::file_name_format(output.fcb.file_name, run::DrivePart::with, console.line());
    console.print_text(console.line().text_area());
}

}  // namespace qx::editors
