#include "terminal/terminal_painter.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/cp437.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace qx::platform {
namespace {

// One row short of the screen still shows the rows that matter.
constexpr int kLeastTerminalRows = kScreenRows - 1;

// The PC numbers its colours blue 1, green 2, red 4; curses red 1, green 2,
// blue 4.
short curses_colour(unsigned pc_colour) {
    return static_cast<short>((pc_colour & 2) | (pc_colour & 1) << 2 | (pc_colour & 4) >> 2);
}

// The words of `text` in lines of at most `width` characters (a longer word
// is cut).
std::vector<std::string> wrap_words(const std::string& text, int width) {
    const auto limit = static_cast<std::size_t>(width < 1 ? 1 : width);
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start).substr(0, limit);
        if (!line.empty() && line.size() + 1 + word.size() > limit) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        start = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

TerminalPainter::TerminalPainter() {
    colours_ = has_colors();
    if (colours_) {
        start_color();
        sixteen_colours_ = COLORS >= 16;
    }
    for (unsigned byte = 0; byte < glyphs_.size(); ++byte) {
        const auto glyph = static_cast<wchar_t>(cp437_glyph(static_cast<std::uint8_t>(byte)));
        // A glyph the terminal would show wider or narrower than one cell
        // would shift the rest of the row.
        glyphs_[byte] = ::wcwidth(glyph) == 1 ? glyph : L'?';
    }
}

bool TerminalPainter::terminal_fits() { return LINES >= kLeastTerminalRows && COLS >= kScreenColumns; }

int TerminalPainter::first_shown_row(const TextScreen& screen) {
    if (LINES >= kScreenRows) return 0;
    return screen.cursor().row >= LINES ? screen.cursor().row - LINES + 1 : 0;
}

void TerminalPainter::draw(const TextScreen& screen) {
    if (screen.bells() != bells_heard_) {
        bells_heard_ = screen.bells();
        beep();
    }
    if (!terminal_fits()) {
        if (stale_ || !showing_message_) draw_too_small_message();
        showing_message_ = true;
        stale_ = false;
        return;
    }
    if (!stale_ && !showing_message_ && screen.generation() == drawn_generation_) return;
    const bool whole = stale_ || showing_message_;
    if (whole) {
        // After a resize or the message: nothing of the old picture stays.
        werase(stdscr);
        curs_set(1);
    }
    // A window that has moved shows every row at another place.
    const int first_row = first_shown_row(screen);
    draw_cells(screen, first_row, whole || first_row != drawn_first_row_);
    drawn_first_row_ = first_row;
    stale_ = false;
    showing_message_ = false;
    drawn_generation_ = screen.generation();
}

void TerminalPainter::draw_cells(const TextScreen& screen, int first_row, bool whole) {
    const int end_row = std::min(kScreenRows, first_row + LINES);
    for (int row = first_row; row < end_row; ++row) {
        // A row that has not changed since the last draw shows what it holds.
        if (!whole && screen.row_generation(row) <= drawn_generation_) continue;
        for (int column = 0; column < kScreenColumns; ++column) {
            const Cell& cell = screen.cell(row, column);
            Cell& drawn = drawn_cells_[static_cast<std::size_t>(row * kScreenColumns + column)];
            if (!whole && cell.character == drawn.character && cell.attribute == drawn.attribute) continue;
            drawn = cell;
            const CellStyle style = style_of(cell.attribute);
            const wchar_t text[2] = {glyphs_[cell.character], L'\0'};
            cchar_t shown{};
            setcchar(&shown, text, style.attributes, style.pair, nullptr);
            // The bottom right cell of an exactly fitting terminal reports
            // an error, but is drawn.
            mvwadd_wch(stdscr, row - first_row, column, &shown);
        }
    }
    const CursorPosition cursor = screen.cursor();
    wmove(stdscr, cursor.row - first_row, cursor.column);
    wrefresh(stdscr);
}

void TerminalPainter::draw_too_small_message() {
    const std::string text = "QXINSTAL needs a terminal of at least " + std::to_string(kScreenColumns) + "x" +
                             std::to_string(kLeastTerminalRows) + "; this one is " + std::to_string(COLS) + "x" +
                             std::to_string(LINES) + ".";
    const std::vector<std::string> lines = wrap_words(text, COLS);
    wattrset(stdscr, A_NORMAL);
    werase(stdscr);
    curs_set(0);
    const int top = (LINES - static_cast<int>(lines.size())) / 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int row = top + static_cast<int>(i);
        const int column = (COLS - static_cast<int>(lines[i].size())) / 2;
        if (row >= 0 && row < LINES) mvwaddnstr(stdscr, row, column < 0 ? 0 : column, lines[i].c_str(), COLS);
    }
    wrefresh(stdscr);
}

TerminalPainter::CellStyle TerminalPainter::style_of(std::uint8_t attribute) {
    if (style_known_[attribute]) return styles_[attribute];
    const unsigned foreground = attribute & 0x07;
    const bool intense = (attribute & 0x08) != 0;
    const unsigned background = (attribute >> 4) & 0x07;
    const bool blink = (attribute & 0x80) != 0;

    unsigned attributes = blink ? A_BLINK : A_NORMAL;
    short pair = 0;
    if (!colours_) {
        // A terminal without colours: bright text bold, light backgrounds
        // in reverse video.
        if (intense) attributes |= A_BOLD;
        if (background != 0) attributes |= A_REVERSE;
    } else {
        short foreground_colour = curses_colour(foreground);
        if (intense) {
            if (sixteen_colours_)
                foreground_colour = static_cast<short>(foreground_colour + 8);
            else
                attributes |= A_BOLD;
        }
        pair = colour_pair(foreground_colour, curses_colour(background));
    }
    styles_[attribute] = CellStyle{attributes, pair};
    style_known_[attribute] = true;
    return styles_[attribute];
}

short TerminalPainter::colour_pair(short foreground, short background) {
    // Pair 0 is fixed: grey on black, the normal attribute.
    if (foreground == COLOR_WHITE && background == COLOR_BLACK) return 0;
    short& pair = pairs_[static_cast<std::size_t>(foreground * 8 + background)];
    if (pair == 0 && next_pair_ < COLOR_PAIRS && init_pair(next_pair_, foreground, background) == OK)
        pair = next_pair_++;
    return pair;
}

}  // namespace qx::platform
