// The file name editor: a new FCB file name (drive byte, name and type) for
// the 12-byte field at the patch pointer. A name typed without a type gets a
// blank type; nothing is added to it.
#include <algorithm>

#include "natives/editors/editor_support.h"
#include "natives/editors/file_spec_input.h"
#include "natives/native_routines.h"

namespace qx::editors {
namespace {

constexpr std::size_t kFileNameSize = 12;

}  // namespace

void file_name_editor(script::Machine& m) {
    console::Console& console = m.console();
    const std::span<std::uint8_t> field = field_at_patch_pointer(m, kFileNameSize);
    platform::FcbFileName current;
    current.drive = field[0];
    std::copy_n(field.begin() + 1, current.name.size(), current.name.begin());
    std::copy_n(field.begin() + 9, current.type.size(), current.type.begin());
    print_current_name(console, current, run::DrivePart::with);

    const std::optional<platform::FcbFileName> typed = read_file_spec(console);
    if (!typed) return;
    field[0] = typed->drive;
    std::copy(typed->name.begin(), typed->name.end(), field.begin() + 1);
    std::copy(typed->type.begin(), typed->type.end(), field.begin() + 9);
}

}  // namespace qx::editors
