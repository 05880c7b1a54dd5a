// The BIOS text screen: 80x25 cells of a character and an attribute, and a
// cursor, with the video services the installer uses on display page 0.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/pc_types.h"

namespace qx::platform {

class TextScreen {
public:
    TextScreen();

    // Teletype write on page 0: CR, LF, BS and BEL act; every other byte is a
    // glyph written without changing the cell's attribute. Writing past
    // column 79 wraps at once, and wrapping or a line feed on the last row
    // scrolls the screen.
    void teletype(std::uint8_t byte);
    // Teletype write of a run of glyph bytes (none of them CR, LF, BS or
    // BEL: every byte 0x20 and above is one), as `teletype` of each in turn
    // but a row at a time.
    void teletype_glyphs(std::span<const std::uint8_t> glyphs);
    // The same of glyphs laid out as cells, each glyph byte followed by a 0
    // byte where the attribute would be: put in a cell at a time and four at
    // a time, the attributes kept.
    void teletype_glyph_cells(std::span<const std::uint8_t> cells);
    // Teletype write of `count` copies of one glyph byte (0x20 and above),
    // as `teletype_glyphs` of that run.
    void teletype_repeated(std::uint8_t glyph, int count);
    // Teletype write of CR then LF.
    void teletype_new_line();

    // Write `count` copies of a glyph with an attribute from the cursor on;
    // the cursor does not move. Cells past the end of the screen are dropped.
    void write_char_attribute(std::uint8_t character, std::uint8_t attribute, int count);

    void set_cursor(CursorPosition position);
    CursorPosition cursor() const { return cursor_; }

    const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }

    // Bells rung by teletype since start; the terminal beeps for new ones.
    std::uint32_t bells() const { return bells_; }

    // Bumped on every change, so a front end can tell whether to redraw.
    std::uint64_t generation() const { return generation_; }
    // The generation of the last change to a row's cells, so that a front
    // end redraws only the rows that changed since it last drew.
    std::uint64_t row_generation(int row) const { return row_generations_[static_cast<std::size_t>(row)]; }

private:
    static int index(int row, int column) { return row * kScreenColumns + column; }
    void line_feed();
    void scroll_up();
    void rows_changed(int first_row, int last_row);
    // The cells of the cursor's row from the cursor on, at most `wanted` of
    // them; the row is marked changed.
    Cell* row_from_cursor(std::size_t wanted, std::size_t& count);
    // Moves the cursor on by `count` cells of its row, wrapping at its end.
    void advance(std::size_t count);

    std::array<Cell, kScreenCells> cells_{};
    CursorPosition cursor_{};
    std::uint32_t bells_ = 0;
    std::uint64_t generation_ = 0;
    std::array<std::uint64_t, kScreenRows> row_generations_{};
};

}  // namespace qx::platform
