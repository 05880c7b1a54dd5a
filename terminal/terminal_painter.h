// Draws the PC screen in a curses terminal: the 80x25 cells at the top left in
// the colours of their attributes, the code page 437 glyphs as Unicode, the
// cursor at the screen's cursor; or, while the terminal is too small, a short
// message that says so. A terminal of 24 rows shows 24 of the 25: rows 0 to
// 23, or rows 1 to 24 while the cursor is on the last row, so that the cursor
// and the line it is on are always in view. Needs curses started.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc_types.h"
#include "platform/text_screen.h"

namespace qx::platform {

class TerminalPainter {
public:
    TerminalPainter();

    // Brings the terminal up to date with `screen`: redraws the rows that
    // have changed since the last draw, or all of them after invalidate();
    // beeps when the screen has rung bells since.
    void draw(const TextScreen& screen);

    // The terminal's size has changed: the next draw is a whole one.
    void invalidate() { stale_ = true; }

    // The terminal can show the screen: at least 80 columns and 24 rows.
    static bool terminal_fits();

private:
    struct CellStyle {
        unsigned attributes = 0;
        short pair = 0;
    };

    // The first screen row that the terminal shows.
    static int first_shown_row(const TextScreen& screen);
    void draw_cells(const TextScreen& screen, int first_row, bool whole);
    static void draw_too_small_message();
    CellStyle style_of(std::uint8_t attribute);
    short colour_pair(short foreground, short background);

    bool colours_ = false;
    bool sixteen_colours_ = false;
    std::array<wchar_t, 256> glyphs_{};
    std::array<CellStyle, 256> styles_{};
    std::array<bool, 256> style_known_{};
    std::array<Cell, kScreenCells> drawn_cells_{};  // what the terminal shows of each row it shows
    int drawn_first_row_ = 0;
    std::array<short, 16 * 8> pairs_{};  // foreground * 8 + background; 0: none yet
    short next_pair_ = 1;
    bool stale_ = true;
    bool showing_message_ = false;
    std::uint64_t drawn_generation_ = 0;
    std::uint32_t bells_heard_ = 0;
};

}  // namespace qx::platform
