// The tab stop editors, run through test scripts: the two lists they leave in
// the 32 shared slots of the ruler defaults, and the entry's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/editor_script_run.h"

namespace qx::editors {
namespace {

using qx::testing::Bytes;
using qx::testing::EditorOutcome;
namespace label = userarea::label;
namespace pos = test_data::pos;

// The ruler INIRLR: the margins and two unused bytes, then the two counts and the columns.
constexpr std::uint16_t kCounts = label::INIRLR + 4;
constexpr std::uint16_t kColumns = kCounts + 2;
// Counted on the screen, so the text has to match the editor's message exactly.
const std::string kRange = "Tab stops can only be in columns 1 through 255.";

// Consecutive columns, such as 20 to 33 for (20, 14). The last one, first + count - 1, must not
// pass 255 or the cast would wrap it.
Bytes columns_from(int first, int count) {
    Bytes columns;
    for (int i = 0; i < count; ++i) columns.push_back(static_cast<std::uint8_t>(first + i));
    return columns;
}

// Keys that enter each column of `columns` on a line of its own.
std::string entered(const Bytes& columns) {
    // {20, 21} becomes "20" RET "21" RET. The RET that ends a list is left to the caller, because
    // a list that fills its room ends without one.
    std::string keys;
    for (const std::uint8_t c : columns) keys += std::string("\"") + std::to_string(c) + "\" RET ";
    return keys;
}

// These eleven stops are also what a run starts with when a test has not called set_lists(); two
// tests below rely on that.
const Bytes kDefaultRegular = {6, 11, 16, 21, 26, 31, 36, 41, 46, 51, 56};

enum class Editor { regular, decimal };

// The lists before and after are given for both kinds, so a case also states what must happen to
// the list that is not being edited.
struct TabCase {
    const char* name;
    Bytes regular_before;
    Bytes decimal_before;
    Editor editor;
    std::string keys;
    Bytes regular_after;
    Bytes decimal_after;
    int range_messages;
};

void PrintTo(const TabCase& c, std::ostream* out) { *out << c.name; }
std::string case_name(const ::testing::TestParamInfo<TabCase>& info) { return info.param.name; }

class TabStops : public qx::testing::EditorScriptRun {
protected:
    // For {6} and {12, 255} this writes the counts 1 and 2, then 6 at 0x0827 and 12 and 255 at
    // 0x0828 and 0x0829. The sizes are not checked here: together they must stay within 32, or the
    // columns run into what lies behind the slots.
    void set_lists(const Bytes& regular, const Bytes& decimal) {
        poke(kCounts, {static_cast<std::uint8_t>(regular.size()), static_cast<std::uint8_t>(decimal.size())});
        poke(kColumns, regular);
        poke(static_cast<std::uint16_t>(kColumns + regular.size()), decimal);
    }

    // The counts, the columns they name, and INIRLI behind the 32 slots.
    void expect_lists(const Bytes& regular, const Bytes& decimal) {
        // The decimals are looked for behind the new regular list, so they are found only if the
        // editor moved them. Slots past both lists are not compared. The 0xFF at INIRLI shows that
        // a full list did not run over the end.
        EXPECT_EQ(at(kCounts), regular.size());
        EXPECT_EQ(at(kCounts + 1), decimal.size());
        EXPECT_EQ(peek(kColumns, regular.size()), regular);
        EXPECT_EQ(peek(static_cast<std::uint16_t>(kColumns + regular.size()), decimal.size()), decimal);
        EXPECT_EQ(at(label::INIRLI), 0xFF);
    }

    EditorOutcome edit(Editor editor, const std::string& keys) {
        return run(editor == Editor::regular ? pos::case_edit_tab_stops : pos::case_edit_decimal_tab_stops, keys);
    }
};

class TabEntry : public TabStops, public ::testing::WithParamInterface<TabCase> {};

TEST_P(TabEntry, LeavesBothListsInTheirSlots) {
    const TabCase& c = GetParam();
    set_lists(c.regular_before, c.decimal_before);
    const EditorOutcome o = edit(c.editor, c.keys);
    // Stops here if the script did not bring the editor to its normal return, since the lists
    // would then say little; the screen is printed to show how far it came.
    ASSERT_TRUE(o.returned()) << o.screen;
    expect_lists(c.regular_after, c.decimal_after);
    EXPECT_EQ(occurrences(o.screen, kRange), c.range_messages) << o.screen;
}

// Behind the eleven defaults these start at 0x0832. Two regular stops bring them down to 0x0829,
// fourteen put them at 0x0835. In the second case the new regular columns cover the place where
// the decimals were, so they have to be moved or saved before the columns are written.
const Bytes kFiveDecimals = {3, 4, 5, 7, 9};

// In OutOfRangeAndNotNumbers the first eight entries are refused with a message each, and " 7" is
// taken: a leading blank is allowed, while the trailing one in "12 " is not. With 30 regular stops
// the decimal room is 32 - 30 = 2, so the second column ends that entry and needs no closing RET.
// With 32 it is 0, and G reaches the menu straight after Y.
INSTANTIATE_TEST_SUITE_P(
    Entries, TabEntry,
    ::testing::Values(
        TabCase{"SortedAscending",
                kDefaultRegular,
                {},
                Editor::regular,
                R"(Y "30" RET "10" RET "20" RET RET)",
                {10, 20, 30},
                {},
                0},
        TabCase{"ARepeatedColumnIsKeptOnce",
                kDefaultRegular,
                {},
                Editor::regular,
                R"(Y "10" RET "10" RET RET)",
                {10},
                {},
                0},
        TabCase{"OutOfRangeAndNotNumbers",
                kDefaultRegular,
                {},
                Editor::regular,
                R"(Y "0" RET "256" RET "1000" RET "12 " RET "-1" RET "1F" RET "9999" RET "12345" RET " 7" RET RET)",
                {7},
                {},
                8},
        TabCase{
            "BothEndsOfTheRange", kDefaultRegular, {}, Editor::regular, R"(Y "255" RET "1" RET RET)", {1, 255}, {}, 0},
        TabCase{"YesThenReturnClearsTheList", kDefaultRegular, {}, Editor::regular, "Y RET", {}, {}, 0},
        TabCase{"NoLeavesBoth", kDefaultRegular, kFiveDecimals, Editor::regular, "N", kDefaultRegular, kFiveDecimals,
                0},
        TabCase{"DecimalsMoveDownBehindFewerStops",
                kDefaultRegular,
                kFiveDecimals,
                Editor::regular,
                R"(Y "40" RET "8" RET RET)",
                {8, 40},
                kFiveDecimals,
                0},
        TabCase{"DecimalsMoveUpBehindMoreStops",
                {6, 11},
                kFiveDecimals,
                Editor::regular,
                std::string("Y ") + entered(columns_from(20, 14)) + "RET",
                columns_from(20, 14),
                kFiveDecimals,
                0},
        // With five decimal stops the room is 27: the 27th column ends the
        // entry, and the G after it reaches the menu.
        TabCase{"TheRoomEndsTheEntry",
                {6, 11},
                kFiveDecimals,
                Editor::regular,
                std::string("Y ") + entered(columns_from(101, 27)) + "G",
                columns_from(101, 27),
                kFiveDecimals,
                0},
        TabCase{"DecimalStopsGoBehindTheRegularOnes",
                kDefaultRegular,
                {},
                Editor::decimal,
                R"(Y "100" RET "50" RET RET)",
                kDefaultRegular,
                {50, 100},
                0},
        TabCase{"DecimalStopsFillTheLastSlots",
                columns_from(1, 30),
                {},
                Editor::decimal,
                R"(Y "200" RET "100" RET G)",
                columns_from(1, 30),
                {100, 200},
                0},
        TabCase{
            "NoRoomAfterYesDoesNothing", columns_from(1, 32), {}, Editor::decimal, "Y G", columns_from(1, 32), {}, 0},
        TabCase{"AClearedDecimalListLeavesTheRegularOne",
                kDefaultRegular,
                {50, 100},
                Editor::decimal,
                "Y RET",
                kDefaultRegular,
                {},
                0}),
    case_name);

TEST_F(TabStops, ShowsTheListBeingEditedOrNone) {
    // The first two runs use the starting lists, so they must come before set_lists().
    EXPECT_TRUE(edit(Editor::regular, "N").shows("Tab stops:  6, 11, 16, 21, 26, 31, 36, 41, 46, 51, 56\n"));
    EXPECT_TRUE(edit(Editor::decimal, "N").shows("Decimal tab stops:  None\n"));
    // A single regular stop puts the decimals in the second slot; a 6 in the output would mean the
    // editor began at the wrong one.
    set_lists({6}, {12, 255});
    EXPECT_TRUE(edit(Editor::decimal, "N").shows("Decimal tab stops:  12, 255\n"));
}

// The lists change only in the final store: a run that ends during the entry
// leaves both as they were.
TEST_F(TabStops, ControlCDuringTheEntryChangesNothing) {
    // Both lists are filled and two columns are complete before ^C, so an editor that stored
    // columns as they were typed would be caught.
    set_lists(kDefaultRegular, kFiveDecimals);
    const EditorOutcome o = edit(Editor::regular, R"(Y "10" RET "20" RET ^C)");
    EXPECT_EQ(o.status, 0);
    expect_lists(kDefaultRegular, kFiveDecimals);
}

// Counts that add up to more than the 32 slots: no room, nothing written.
TEST_F(TabStops, ADamagedCountLeavesNoRoom) {
    // 11 + 40 = 51 is more than 32. For the regular editor the room would be 32 - 40 = -8, which
    // as an unsigned byte is 248 and would let the entry write far past the slots.
    poke(kCounts, {11, 40});
    EXPECT_TRUE(edit(Editor::regular, "Y G").shows("[menu key G]"));
    EXPECT_EQ(peek(kCounts, 2), (Bytes{11, 40}));
    // Only the counts were poked, so the default columns must still be in place.
    EXPECT_EQ(peek(kColumns, kDefaultRegular.size()), kDefaultRegular);
}

}  // namespace
}  // namespace qx::editors
