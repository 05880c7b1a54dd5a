#include "run/closing_name.h"

#include "run/file_names.h"

namespace qx::run {

void closing_name(script::Machine& m) {
    console::Console& console = m.console();
    file_name_format(m.run_state().output.fcb.file_name, DrivePart::with, console.line());
    console.print_text(console.line().text_area());
}

}  // namespace qx::run
