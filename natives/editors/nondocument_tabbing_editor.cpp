// The non-document tabbing editor: EDCOND, the tab width, variable tabbing
// and auto-indent for non-document files by file type. Up to eight entries of
// a type, a tab byte (bit 7 variable tabbing, bits 0-6 the width minus 1) and
// an auto-indent byte, then the Others entry, whose type bytes are zero, for
// every type not listed. A change enters the whole list afresh; it is
// gathered apart and stored whole once its Others entry is complete, so that
// a run left at one of the questions (^X, ^C) keeps the old list, and the
// stored list always ends with its Others entry.
#include <algorithm>
#include <array>

#include "console/screen_text_codes.h"
#include "data/data_space.h"
#include "data/user_area_data.h"
#include "natives/editors/editor_support.h"
#include "natives/native_routines.h"

namespace qx::editors {
namespace {

constexpr int kListedEntries = 8;
constexpr std::size_t kEntrySize = 5;
constexpr std::size_t kListSize = (kListedEntries + 1) * kEntrySize;  // 45
constexpr std::uint8_t kVariableTabbing = 0x80;
constexpr std::uint8_t kWidthBits = 0x7F;
constexpr std::uint8_t kAutoIndentOn = 0xFF;
constexpr std::uint8_t kAutoIndentOff = 0x00;
constexpr std::uint16_t kDefaultWidth = 8;
constexpr int kWidthLineMaximum = 2;
constexpr std::uint16_t kWidestTab = 64;

using Entry = std::span<std::uint8_t, kEntrySize>;

Entry entry_at(std::span<std::uint8_t> list, int index) {
    return Entry(list.subspan(static_cast<std::size_t>(index) * kEntrySize, kEntrySize));
}

// The settings of an entry: variable tabbing, the width, auto-indent.
void show_settings(console::Console& console, Entry entry) {
    console.character_output(console::kTabCode);
    print_on_off(console, (entry[3] & kVariableTabbing) != 0);
    console.character_output(console::kTabCode);
    console.decimal(static_cast<std::uint16_t>((entry[3] & kWidthBits) + 1));
    console.character_output(console::kTabCode);
    print_on_off(console, entry[4] != 0);
    console.newline();
}

void show_list(console::Console& console, std::span<std::uint8_t> list) {
    console.print(data::pos::nondocument_title);
    if (list[0] == 0) {
        console.print(data::pos::editor_none);
        console.newline();
        return;
    }
    // The first entry whose type begins with a zero is the Others entry; the
    // ninth is, whatever its type.
    int index = 0;
    for (; index < kListedEntries && entry_at(list, index)[0] != 0; ++index) {
        print_bytes(console, entry_at(list, index).first(3));
        show_settings(console, entry_at(list, index));
    }
    console.print(data::pos::nondocument_others);
    show_settings(console, entry_at(list, index));
}

constexpr bool is_tab_width(std::uint16_t width) {
    return width != 0 && width <= kWidestTab && (width & (width - 1)) == 0;
}

std::uint16_t read_width(console::Console& console) {
    for (;;) {
        console.print(data::pos::nondocument_width_prompt);
        if (console.line_input(kWidthLineMaximum) == 0) return kDefaultWidth;
        const console::DecimalResult number = console.decimal_number();
        if (number.status == console::DecimalStatus::number && is_tab_width(number.value)) return number.value;
        console.print(data::pos::nondocument_width_refused);
    }
}

void enter_settings(console::Console& console, Entry entry) {
    console.print(data::pos::nondocument_variable_question);
    const bool variable = console.yes_no();
    const std::uint16_t width = read_width(console);
    entry[3] = static_cast<std::uint8_t>((width - 1) | (variable ? kVariableTabbing : 0));
    console.print(data::pos::nondocument_indent_question);
    entry[4] = console.yes_no() ? kAutoIndentOn : kAutoIndentOff;
}

// Enters a whole list into `list`; returns its length in bytes.
std::size_t enter_list(console::Console& console, std::span<std::uint8_t> list) {
    for (int index = 0;; ++index) {
        const Entry entry = entry_at(list, index);
        std::optional<FileType> type;
        if (index < kListedEntries) {
            console.print(data::pos::nondocument_type_prompt);
            type = read_file_type(console);
        }
        if (type) {
            std::copy(type->begin(), type->end(), entry.begin());
        } else {
            console.print(data::pos::nondocument_others_follow);
            std::fill_n(entry.begin(), 3, 0);
        }
        enter_settings(console, entry);
        if (!type) return static_cast<std::size_t>(index + 1) * kEntrySize;
    }
}

}  // namespace

void nondocument_tabbing_editor(script::Machine& m) {
    console::Console& console = m.console();
    const std::span<std::uint8_t> list = user_field(m, userarea::label::EDCOND, kListSize);
    for (;;) {
        show_list(console, list);
        console.print(data::pos::nondocument_change);
        if (!console.yes_no()) return;
        console.print(data::pos::nondocument_cleared);
        std::array<std::uint8_t, kListSize> entered{};
        const std::size_t length = enter_list(console, entered);
        std::copy_n(entered.begin(), length, list.begin());
    }
}

}  // namespace qx::editors
