/*
 * Puts text on the screen one cell at a time. The text, name, key, number and blank writers all go
 * through put_char, which writes with the current attribute and then moves the cursor itself. The
 * screen's cursor is the only record of the position, so whatever is drawn next goes on from
 * there.
 */
#include "natives/ibmpc/bios_console.h"

namespace qx::ibmpc {
namespace {

constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;

}  // namespace

void BiosConsole::put_char(std::uint8_t c) {
    if (c >= 0x20) {
        pc_.screen.write_char_attribute(c, attribute_, 1);
        move_to(row(), column() + 1);
    } else if (c == kCarriageReturn) {
        move_to(row(), 0);
    } else if (c == kLineFeed) {
        move_to(row() + 1, column());
    } else if (c == kBackspace) {
        move_to(row(), column() - 1);
    }
}

void BiosConsole::put_text(std::uint16_t position) {
    // text_byte gives 0 past the end of the data space, so a text without its ending 0 stops
    // there.
    for (std::uint32_t at = position;; ++at) {
        const std::uint8_t c = text_byte(at);
        if (c == 0) return;
        if (c == kPositionCode) {
            move_to(text_byte(at + 1), text_byte(at + 2));
            // With the loop's ++at this passes the whole code, so a row or column of 0 does not
            // end the text.
            at += 2;
        } else {
            put_char(c);
        }
    }
}

void BiosConsole::put_name(std::uint16_t position, int count) {
    for (int i = 0; i < count; ++i) {
        const std::uint8_t c = text_byte(position + static_cast<std::uint32_t>(i));
        if (c == ' ' || c == 0) return;
        put_char(c);
    }
}

void BiosConsole::put_key_char(std::uint8_t c) {
    if (c < 0x20) {
        put_char('^');
        put_char(static_cast<std::uint8_t>(c + 0x40));
    } else {
        put_char(c);
    }
}

void BiosConsole::put_decimal(std::uint8_t value) {
    if (value >= 100) put_char(static_cast<std::uint8_t>('0' + value / 100));
    if (value >= 10) put_char(static_cast<std::uint8_t>('0' + value / 10 % 10));
    put_char(static_cast<std::uint8_t>('0' + value % 10));
}

void BiosConsole::put_blanks(int count) {
    for (int i = 0; i < count; ++i) put_char(' ');
}

void BiosConsole::clear_screen() {
    move_to(0, 0);
    // Uses kNormalVideo whatever attribute_ holds, and leaves attribute_ as it is.
    pc_.screen.write_char_attribute(' ', kNormalVideo, platform::kScreenCells);
}

void BiosConsole::move_to(int row, int column) { pc_.screen.set_cursor({row, column}); }

}  // namespace qx::ibmpc
