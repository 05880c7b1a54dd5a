#include "platform/text_screen.h"

namespace qx::platform {

TextScreen::TextScreen() { cells_.fill(Cell{}); }

void TextScreen::teletype(std::uint8_t byte) {
    ++generation_;
    switch (byte) {
    case 0x07:
        ++bells_;
        return;
    case 0x08:
        if (cursor_.column > 0) --cursor_.column;
        return;
    case 0x0D:
        cursor_.column = 0;
        return;
    case 0x0A:
        line_feed();
        return;
    default:
        cells_[index(cursor_.row, cursor_.column)].character = byte;
        if (++cursor_.column == kScreenColumns) {
            cursor_.column = 0;
            line_feed();
        }
        return;
    }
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
    for (int i = 0; i < kScreenCells - kScreenColumns; ++i) cells_[i] = cells_[i + kScreenColumns];
    for (int c = 0; c < kScreenColumns; ++c) cells_[index(kScreenRows - 1, c)] = Cell{' ', fill};
}

void TextScreen::write_char_attribute(std::uint8_t character, std::uint8_t attribute, int count) {
    ++generation_;
    for (int i = index(cursor_.row, cursor_.column); count > 0 && i < kScreenCells; ++i, --count)
        cells_[i] = Cell{character, attribute};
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
