// The suppressed-types editor: the file types that the word processor leaves
// out of its directory, NOTYPE. Up to twelve types of three bytes back to
// back, ended by a zero byte. A change replaces the whole list; the types
// entered are gathered apart and stored with their zero byte at the end.
#include <algorithm>
#include <array>

#include "data/data_space.h"
#include "data/user_area_data.h"
#include "natives/editors/editor_support.h"
#include "natives/native_routines.h"

namespace qx::editors {
namespace {

constexpr int kMaxTypes = 12;
constexpr std::size_t kTypeSize = FileType{}.size();
constexpr std::size_t kListSize = kMaxTypes * kTypeSize + 1;  // 37

void show_list(console::Console& console, std::span<const std::uint8_t> list) {
    if (list[0] == 0) {
        console.print(data::pos::editor_none);
        return;
    }
    for (std::size_t at = 0; at + kTypeSize < list.size() && list[at] != 0; at += kTypeSize) {
        if (at > 0) console.print(data::pos::suppressed_types_separator);
        print_bytes(console, list.subspan(at, kTypeSize));
    }
}

}  // namespace

void suppressed_types_editor(script::Machine& m) {
    console::Console& console = m.console();
    const std::span<std::uint8_t> list = user_field(m, userarea::label::NOTYPE, kListSize);
    console.print(data::pos::suppressed_types_title);
    show_list(console, list);
    console.print(data::pos::suppressed_types_question);
    if (!console.yes_no()) return;
    console.print(data::pos::suppressed_types_cleared);

    std::array<std::uint8_t, kListSize> entered{};
    std::size_t length = 0;
    for (int taken = 0; taken < kMaxTypes; ++taken) {
        console.print(data::pos::suppressed_types_prompt);
        const std::optional<FileType> type = read_file_type(console);
        if (!type) break;
        std::copy(type->begin(), type->end(), entered.begin() + static_cast<std::ptrdiff_t>(length));
        length += kTypeSize;
    }
    entered[length] = 0;
    std::copy_n(entered.begin(), length + 1, list.begin());
}

}  // namespace qx::editors
