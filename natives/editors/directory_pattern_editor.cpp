// The directory pattern editor: a new name and type pattern for the 11-byte
// field at the patch pointer. The field has no drive byte: a drive typed with
// the pattern is dropped.
#include <algorithm>

#include "natives/editors/editor_support.h"
#include "natives/editors/file_spec_input.h"
#include "natives/native_routines.h"

namespace qx::editors {
namespace {

constexpr std::size_t kPatternSize = 11;

}  // namespace

void directory_pattern_editor(script::Machine& m) {
    console::Console& console = m.console();
    const std::span<std::uint8_t> field = field_at_patch_pointer(m, kPatternSize);
    platform::FcbFileName current;
    std::copy_n(field.begin(), current.name.size(), current.name.begin());
    std::copy_n(field.begin() + 8, current.type.size(), current.type.begin());
    print_current_name(console, current, run::DrivePart::without);

    const std::optional<platform::FcbFileName> typed = read_file_spec(console);
    if (!typed) return;
    std::copy(typed->name.begin(), typed->name.end(), field.begin());
    std::copy(typed->type.begin(), typed->type.end(), field.begin() + 8);
}

}  // namespace qx::editors
