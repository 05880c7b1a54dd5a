/*
 * Shows a stored name and reads its replacement, both through the console's one line buffer, so
 * the formatted name must be printed before the next input. An empty line and a refused name both
 * return none, on which the calling editors leave their field unchanged.
 */
#include "natives/editors/file_spec_input.h"

#include "data/data_space.h"
#include "natives/editors/editor_support.h"

namespace qx::editors {
namespace {

// A drive letter, a colon, eight name characters, a point and three type
// characters.
constexpr int kFileSpecMaximum = 14;

}  // namespace

void print_current_name(console::Console& console, const platform::FcbFileName& name, run::DrivePart drive_part) {
    console.print(data::pos::file_spec_current);
    run::file_name_format(name, drive_part, console.line());
    console.print_text(console.line().text_area());
}

std::optional<platform::FcbFileName> read_file_spec(console::Console& console) {
    console.print(data::pos::file_spec_prompt);
    if (console.line_input(kFileSpecMaximum) == 0) return std::nullopt;
    platform::FcbFileName parsed;
    if (!run::file_name_parse(console.line(), parsed)) {
        console.print(data::pos::file_spec_not_valid);
        // The callers return at once on none; the wait leaves time to read the message.
        press_a_key(console);
        return std::nullopt;
    }
    return parsed;
}

}  // namespace qx::editors
