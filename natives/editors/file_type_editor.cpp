// The file type editor: a new three-character type for the field at the
// patch pointer, capitalised and padded with blanks. No character is refused.
#include <algorithm>

#include "data/data_space.h"
#include "natives/editors/editor_support.h"
#include "natives/native_routines.h"

namespace qx::editors {

void file_type_editor(script::Machine& m) {
    console::Console& console = m.console();
    const std::span<std::uint8_t> field = field_at_patch_pointer(m, FileType{}.size());
    console.print(data::pos::file_type_current);
    print_bytes(console, field);
    console.print(data::pos::file_type_prompt);
    const std::optional<FileType> typed = read_file_type(console);
    if (typed) std::copy(typed->begin(), typed->end(), field.begin());
}

}  // namespace qx::editors
