// Save Settings: the whole user area, label by label, or the items whose
// labels or addresses the user types, one at a time, as a patch file.
#include <algorithm>

#include "console/address_equation.h"
#include "data/data_space.h"
#include "natives/filetools/settings_file.h"
#include "natives/native_routines.h"

namespace qx::filetools {
namespace {

constexpr int kLabelLineLength = 77;

// Asks for items until an empty line; an address that is no valid equation,
// or that lies past the user area, is reported and asked again.
SaveStatus save_typed_items(script::Machine& m, PatchTextWriter& writer) {
    console::Console& console = m.console();
    for (;;) {
        console.print(data::pos::save_label_prompt);
        if (console.line_input(kLabelLineLength) == 0) return SaveStatus::written;
        console::LineBuffer& line = console.line();
        const console::AddressResult address = console::address_equation(line);
        if (!address.valid) {
            console.print(data::pos::save_not_valid);
            continue;
        }
        // The name is the equation as the evaluator left it: upper case,
        // without blanks.
        const std::span<const std::uint8_t> text = line.text_area();
        const std::span<const std::uint8_t> name =
            text.first(static_cast<std::size_t>(std::find(text.begin(), text.end(), std::uint8_t{0}) - text.begin()));
        const SaveStatus status = write_item(writer, name, address.value, m.image());
        if (status == SaveStatus::past_user_area) {
            console.print(data::pos::save_past_user_area);
            continue;
        }
        if (status != SaveStatus::written) return status;
    }
}

}  // namespace

void save_settings(script::Machine& m, run::ToolFiles& files) {
    SettingsFile file(m, files);
    if (!file.create(data::pos::save_settings_screen)) return;
    m.console().print(data::pos::save_entire_area);
    if (m.console().yes_no()) {
        file.finish(write_whole_area(file.writer(), m.image()));
        return;
    }
    file.finish(save_typed_items(m, file.writer()));
}

}  // namespace qx::filetools
