#include "platform/text_screen.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace qx::platform {

TextScreen::TextScreen() { cells_.fill(Cell{}); }

// Both rows are included. The caller must have raised generation_ already, or the rows would look
// unchanged.
void TextScreen::rows_changed(int first_row, int last_row) {
    std::fill(row_generations_.begin() + first_row, row_generations_.begin() + last_row + 1, generation_);
}

void TextScreen::teletype(std::uint8_t byte) {
    ++generation_;
    switch (byte) {
    case 0x07: ++bells_; return;
    case 0x08:
        // Backspace only moves the cursor: it erases nothing and stops at column 0.
        if (cursor_.column > 0) --cursor_.column;
        return;
    case 0x0D: cursor_.column = 0; return;
    case 0x0A: line_feed(); return;
    default:
        cells_[index(cursor_.row, cursor_.column)].character = byte;
        row_generations_[static_cast<std::size_t>(cursor_.row)] = generation_;
        if (++cursor_.column == kScreenColumns) {
            cursor_.column = 0;
            line_feed();
        }
        return;
    }
}

Cell* TextScreen::row_from_cursor(std::size_t wanted, std::size_t& count) {
    count = std::min(static_cast<std::size_t>(kScreenColumns - cursor_.column), wanted);
    row_generations_[static_cast<std::size_t>(cursor_.row)] = generation_;
    return &cells_[static_cast<std::size_t>(index(cursor_.row, cursor_.column))];
}

void TextScreen::advance(std::size_t count) {
    cursor_.column += static_cast<int>(count);
    if (cursor_.column == kScreenColumns) {
        cursor_.column = 0;
        line_feed();
    }
}

void TextScreen::teletype_glyphs(std::span<const std::uint8_t> glyphs) {
    ++generation_;
    const std::uint8_t* from = glyphs.data();
    std::size_t left = glyphs.size();
    while (left != 0) {
        std::size_t count = 0;
        Cell* const cell = row_from_cursor(left, count);
        // Each glyph into its cell, the attributes kept, in one pass.
        std::size_t i = 0;
        for (; i + 4 <= count; i += 4) {
            cell[i].character = from[i];
            cell[i + 1].character = from[i + 1];
            cell[i + 2].character = from[i + 2];
            cell[i + 3].character = from[i + 3];
        }
        for (; i < count; ++i) cell[i].character = from[i];
        from += count;
        left -= count;
        advance(count);
    }
}

void TextScreen::teletype_glyph_cells(std::span<const std::uint8_t> cells) {
    static_assert(sizeof(Cell) == 2 && offsetof(Cell, character) == 0);
    // The attribute bytes of four cells read as one 64-bit word.
    constexpr std::uint64_t kAttributes =
        std::endian::native == std::endian::little ? 0xFF00FF00FF00FF00u : 0x00FF00FF00FF00FFu;
    ++generation_;
    const std::uint8_t* from = cells.data();
    std::size_t left = cells.size() / 2;
    while (left != 0) {
        std::size_t count = 0;
        Cell* const cell = row_from_cursor(left, count);
        auto* const to = reinterpret_cast<std::uint8_t*>(cell);
        std::size_t i = 0;
        for (; i + 4 <= count; i += 4) {
            std::uint64_t glyphs = 0;
            std::uint64_t old = 0;
            std::memcpy(&glyphs, from + i * 2, sizeof glyphs);
            std::memcpy(&old, to + i * 2, sizeof old);
            const std::uint64_t merged = (old & kAttributes) | glyphs;
            std::memcpy(to + i * 2, &merged, sizeof merged);
        }
        for (; i < count; ++i) cell[i].character = from[i * 2];
        from += count * 2;
        left -= count;
        advance(count);
    }
}

void TextScreen::teletype_repeated(std::uint8_t glyph, int count) {
    ++generation_;
    auto left = static_cast<std::size_t>(std::max(count, 0));
    while (left != 0) {
        std::size_t run = 0;
        Cell* const cell = row_from_cursor(left, run);
        for (std::size_t i = 0; i < run; ++i) cell[i].character = glyph;
        left -= run;
        advance(run);
    }
}

void TextScreen::teletype_new_line() {
    ++generation_;
    cursor_.column = 0;
    line_feed();
}

void TextScreen::line_feed() {
    if (cursor_.row == kScreenRows - 1)
        scroll_up();
    else
        ++cursor_.row;
}

void TextScreen::scroll_up() {
    // The new bottom row takes the attribute of the cell under the cursor.
    const std::uint8_t fill = cells_[index(kScreenRows - 1, cursor_.column)].attribute;
    std::copy(cells_.begin() + kScreenColumns, cells_.end(), cells_.begin());
    std::fill(cells_.end() - kScreenColumns, cells_.end(), Cell{' ', fill});
    rows_changed(0, kScreenRows - 1);
}

void TextScreen::write_char_attribute(std::uint8_t character, std::uint8_t attribute, int count) {
    ++generation_;
    const int first = index(cursor_.row, cursor_.column);
    // At row 24, column 70, first is 1990, so a count of 100 is cut to 10; a negative count
    // becomes 0.
    const int end = first + std::clamp(count, 0, kScreenCells - first);
    if (end == first) return;
    // One fill of the cell array (a clear screen is 2000 cells): the first
    // cell, then copies of what is filled so far, doubling each time.
    Cell* const start = cells_.data() + first;
    const auto total = static_cast<std::size_t>(end - first);
    start[0] = Cell{character, attribute};
    // Five cells take copies of 1, 2 and 1; source and target never overlap, as memcpy requires.
    for (std::size_t filled = 1; filled < total; filled *= 2)
        std::memcpy(start + filled, start, std::min(filled, total - filled) * sizeof(Cell));
    // end - 1 keeps a run that stops at column 79 from stamping the next row.
    rows_changed(first / kScreenColumns, (end - 1) / kScreenColumns);
}

void TextScreen::set_cursor(CursorPosition position) {
    ++generation_;
    if (position.row < 0) position.row = 0;
    if (position.row >= kScreenRows) position.row = kScreenRows - 1;
    if (position.column < 0) position.column = 0;
    if (position.column >= kScreenColumns) position.column = kScreenColumns - 1;
    cursor_ = position;
}

}  // namespace qx::platform
