// The BIOS text screen: runs of glyphs and fills against the same writes a
// cell at a time, and which rows a change marks as changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_screen.h"

namespace qx::platform {
namespace {

// The tests drive one TextScreen, or two side by side, through cursor moves, teletype output and
// fills, then read back cells, cursor and row generations. Expected results come from a second
// screen written a byte at a time, from a copy taken before the write, or from cell numbers
// counted as row * 80 + column. The glyphs used for runs stay within 0x21 to 0xFE, so no carriage
// return or line feed gets in to move the cursor instead of filling a cell.
std::vector<std::uint8_t> glyph_run(std::size_t length) {
    std::vector<std::uint8_t> run(length);
    for (std::size_t i = 0; i < length; ++i) run[i] = static_cast<std::uint8_t>(0x21 + i % 0xDE);  // 0x21 to 0xFE
    return run;
}

// A failed ASSERT returns from this helper only: the first differing cell skips the cursor checks,
// but the caller's loop goes on to its next case.
void expect_same(const TextScreen& a, const TextScreen& b, const std::string& what) {
    for (int row = 0; row < kScreenRows; ++row)
        for (int column = 0; column < kScreenColumns; ++column) {
            ASSERT_EQ(a.cell(row, column).character, b.cell(row, column).character)
                << what << " " << row << "," << column;
            ASSERT_EQ(a.cell(row, column).attribute, b.cell(row, column).attribute)
                << what << " " << row << "," << column;
        }
    EXPECT_EQ(a.cursor().row, b.cursor().row) << what;
    EXPECT_EQ(a.cursor().column, b.cursor().column) << what;
}

// A screen with a different attribute in every row, so that a scroll shows
// which attribute its new row took.
void paint(TextScreen& screen) {
    for (int row = 0; row < kScreenRows; ++row) {
        screen.set_cursor({row, 0});
        screen.write_char_attribute(static_cast<std::uint8_t>('a' + row), static_cast<std::uint8_t>(0x10 + row), 80);
    }
}

TEST(TextScreen, ARunOfGlyphsIsTeletypeOfEachInTurn) {
    struct Case {
        const char* what;
        CursorPosition start;
        std::size_t length;
    };
    // The starts and lengths sit around the wrap and scroll edges. From {3, 70}, 25 glyphs put 10
    // on row 3 and 15 on row 4; from {24, 75}, 10 glyphs put 5 before the scroll and 5 after it.
    const std::vector<Case> cases = {
        {"nothing", {3, 5}, 0},
        {"inside a row", {3, 5}, 20},
        {"to the row's last column", {3, 60}, 20},
        {"past the row's end", {3, 70}, 25},
        {"over several rows", {0, 0}, 250},
        {"off the last row: a scroll", {24, 75}, 10},
        {"ending at the last cell: a scroll", {24, 0}, 80},
        {"more than a screen", {12, 40}, 2100},
    };
    for (const Case& c : cases) {
        TextScreen by_run;
        TextScreen by_byte;
        paint(by_run);
        paint(by_byte);
        by_run.set_cursor(c.start);
        by_byte.set_cursor(c.start);
        const std::vector<std::uint8_t> run = glyph_run(c.length);
        by_run.teletype_glyphs(run);
        for (const std::uint8_t glyph : run) by_byte.teletype(glyph);
        expect_same(by_run, by_byte, c.what);
    }
}

TEST(TextScreen, AFillStopsAtItsCountOrTheScreensEnd) {
    struct Case {
        CursorPosition start;
        int count;
        // With end_cell this is a half-open range, so equal values mean that nothing is filled.
        int first_cell;  // of the filled cells
        int end_cell;
    };
    // For {5, 7} the first cell is 5 * 80 + 7 = 407. From {24, 79} a count of 2000 is cut to the
    // one cell left, without a scroll; zero and negative counts write nothing.
    const std::vector<Case> cases = {
        {{0, 0}, 2000, 0, 2000}, {{0, 0}, 0, 0, 0},       {{0, 0}, -3, 0, 0},           {{5, 7}, 1, 407, 408},
        {{5, 7}, 3, 407, 410},   {{5, 7}, 200, 407, 607}, {{24, 79}, 2000, 1999, 2000}, {{10, 0}, 5000, 800, 2000},
    };
    for (const Case& c : cases) {
        TextScreen screen;
        paint(screen);
        // Copied after painting, so cells outside the fill can be checked for both their old
        // character and attribute.
        TextScreen before = screen;
        screen.set_cursor(c.start);
        screen.write_char_attribute('#', 0x4E, c.count);
        for (int cell = 0; cell < kScreenCells; ++cell) {
            const Cell& now = screen.cell(cell / 80, cell % 80);
            const Cell& was = before.cell(cell / 80, cell % 80);
            const bool filled = cell >= c.first_cell && cell < c.end_cell;
            ASSERT_EQ(now.character, filled ? '#' : was.character) << c.count << " at " << cell;
            ASSERT_EQ(now.attribute, filled ? 0x4E : was.attribute) << c.count << " at " << cell;
        }
        EXPECT_EQ(screen.cursor().row, c.start.row) << "the cursor stays";
        EXPECT_EQ(screen.cursor().column, c.start.column);
    }
}

TEST(TextScreen, AChangeMarksTheRowsItTouchedAndNoOthers) {
    TextScreen screen;
    // Holds the screen by reference, so each call sees its current state; a row counts when its
    // generation is later than the one given.
    const auto changed_since = [&screen](std::uint64_t generation) {
        std::vector<int> rows;
        for (int row = 0; row < kScreenRows; ++row)
            if (screen.row_generation(row) > generation) rows.push_back(row);
        return rows;
    };
    std::uint64_t seen = screen.generation();
    screen.set_cursor({3, 78});
    EXPECT_EQ(changed_since(seen), std::vector<int>{}) << "the cursor alone changes no row";
    screen.teletype('x');
    // The x takes column 78, so the three glyphs land on column 79 of row 3 and the first two
    // columns of row 4.
    screen.teletype_glyphs(glyph_run(3));
    EXPECT_EQ(changed_since(seen), (std::vector<int>{3, 4}));
    seen = screen.generation();
    // The cursor is on row 4 here, so the line feed moves it down without a scroll and no cell
    // changes.
    screen.teletype('\r');
    screen.teletype('\n');
    EXPECT_EQ(changed_since(seen), std::vector<int>{});
    screen.set_cursor({6, 70});
    // 100 cells from column 70 are 10 on row 6, all 80 of row 7 and 10 on row 8.
    screen.write_char_attribute(' ', 0x07, 100);
    EXPECT_EQ(changed_since(seen), (std::vector<int>{6, 7, 8}));
    seen = screen.generation();
    screen.set_cursor({24, 0});
    screen.teletype('\n');
    EXPECT_EQ(changed_since(seen).size(), 25u) << "a scroll changes every row";
}

}  // namespace
}  // namespace qx::platform
