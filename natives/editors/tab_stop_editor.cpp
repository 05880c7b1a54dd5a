// The tab stop editors: the regular and the decimal tab stops of the ruler
// defaults, entered afresh one column at a time. Both lists share 32 column
// slots: the regular columns first, the decimal ones right behind them. The
// new list is gathered apart and stored in one step at the end, so a run left
// by ^X or ^C keeps both lists as they were.
#include <algorithm>
#include <array>

#include "data/data_space.h"
#include "data/user_area_data.h"
#include "natives/editors/editor_support.h"
#include "natives/native_routines.h"

namespace qx::editors {
namespace {

// The two counts follow the margins and two unused bytes of the ruler.
constexpr std::uint16_t kCounts = userarea::label::INIRLR + 4;
constexpr std::uint16_t kFirstColumn = kCounts + 2;
constexpr int kSlots = 32;
// The counts are bytes: a damaged list may name columns past its slots.
// Those are read, never written.
constexpr std::size_t kReadableColumns = 2 * 255;
constexpr int kColumnLineMaximum = 4;

enum class TabList : std::uint8_t { regular, decimal };

struct NewTabList {
    std::array<std::uint8_t, kSlots + 1> columns{};  // ended by a zero byte
    int count = 0;

    bool holds(std::uint8_t column) const {
        return std::find(columns.begin(), columns.begin() + count, column) != columns.begin() + count;
    }
    void append(std::uint8_t column) {
        columns[static_cast<std::size_t>(count++)] = column;
        columns[static_cast<std::size_t>(count)] = 0;
    }
};

// Asks for columns until an empty line or until `room` columns are taken.
NewTabList enter_columns(console::Console& console, int room) {
    NewTabList list;
    while (list.count < room) {
        console.print(data::pos::tab_stop_prompt);
        if (console.line_input(kColumnLineMaximum) == 0) break;
        const console::DecimalResult number = console.decimal_number();
        if (number.status != console::DecimalStatus::number || number.value == 0 || number.value > 255) {
            console.print(data::pos::tab_stop_out_of_range);
            continue;
        }
        const auto column = static_cast<std::uint8_t>(number.value);
        if (!list.holds(column)) list.append(column);
    }
    std::sort(list.columns.begin(), list.columns.begin() + list.count);
    return list;
}

void edit_tab_list(script::Machine& m, TabList which) {
    console::Console& console = m.console();
    const std::span<std::uint8_t> counts = user_field(m, kCounts, 2);
    const std::span<std::uint8_t> columns = user_field(m, kFirstColumn, kReadableColumns);
    std::uint8_t& regular_count = counts[0];
    std::uint8_t& decimal_count = counts[1];
    const bool regular = which == TabList::regular;

    console.print(regular ? data::pos::tab_stops_title : data::pos::decimal_tab_stops_title);
    const int first = regular ? 0 : regular_count;
    const int shown = regular ? regular_count : decimal_count;
    for (int i = 0; i < shown; ++i) {
        if (i > 0) console.print(data::pos::tab_stop_separator);
        console.decimal(columns[static_cast<std::size_t>(first + i)]);
    }
    if (shown == 0) console.print(data::pos::editor_none);
    console.newline();

    console.print(data::pos::tab_stop_change);
    if (!console.yes_no()) return;
    const int other = regular ? decimal_count : regular_count;
    const int room = other >= kSlots ? 0 : kSlots - other;
    if (room == 0) return;
    console.print(data::pos::tab_stops_cleared);
    const NewTabList entered = enter_columns(console, room);

    // From here on nothing is read from the keyboard: the store is whole.
    const auto new_columns =
        std::span<const std::uint8_t>(entered.columns).first(static_cast<std::size_t>(entered.count));
    if (regular) {
        std::array<std::uint8_t, kSlots> decimals{};
        std::copy_n(columns.begin() + regular_count, decimal_count, decimals.begin());
        std::copy(new_columns.begin(), new_columns.end(), columns.begin());
        std::copy_n(decimals.begin(), decimal_count, columns.begin() + entered.count);
        regular_count = static_cast<std::uint8_t>(entered.count);
    } else {
        std::copy(new_columns.begin(), new_columns.end(), columns.begin() + regular_count);
        decimal_count = static_cast<std::uint8_t>(entered.count);
    }
}

}  // namespace

void tab_stop_editor(script::Machine& m) { edit_tab_list(m, TabList::regular); }

void decimal_tab_stop_editor(script::Machine& m) { edit_tab_list(m, TabList::decimal); }

}  // namespace qx::editors
