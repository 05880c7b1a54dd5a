/*
 * Edits one line of keyboard input in the caller's buffer, echoing each accepted character as it
 * is stored. The running count is both the next free slot in the text and the number of characters
 * that can still be erased; it reaches buffer[1] only when a carriage return ends the line.
 */
#include "platform/line_input.h"

#include "platform/termination.h"

namespace qx::platform {
namespace {

constexpr std::uint8_t kBreak = 0x03;
constexpr std::uint8_t kBell = 0x07;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kDelete = 0x7F;

bool shown_in_caret_form(std::uint8_t c) { return c < 0x20; }

void echo(TextScreen& screen, std::uint8_t c) {
    if (shown_in_caret_form(c)) {
        screen.teletype('^');
        // Code 0x03 gives 0x43, so it shows as ^C.
        screen.teletype(static_cast<std::uint8_t>(c + 0x40));
    } else {
        screen.teletype(c);
    }
}

void erase_last(TextScreen& screen, std::uint8_t c) {
    // Must match what echo drew: a control character such as 0x01 took two cells, any other one.
    const int cells = shown_in_caret_form(c) ? 2 : 1;
    for (int i = 0; i < cells; ++i) {
        screen.teletype(kBackspace);
        screen.teletype(' ');
        screen.teletype(kBackspace);
    }
}

}  // namespace

void dos_buffered_input(Keyboard& keyboard, TextScreen& screen, std::uint8_t* buffer) {
    const int maximum = buffer[0];
    std::uint8_t* const text = buffer + 2;
    int count = 0;
    for (;;) {
        const std::uint8_t c = keyboard.dos_read_char();
        if (c == 0) {
            // An extended key: the scan code follows; the line editor has no
            // use for it.
            keyboard.dos_read_char();
            continue;
        }
        if (c == kBreak) {
            echo(screen, c);
            screen.teletype(kCarriageReturn);
            screen.teletype(kLineFeed);
            terminate_program(0);
        }
        if (c == kCarriageReturn) {
            // A maximum of 0 leaves no room even for the carriage return, so the text stays
            // untouched.
            if (maximum > 0) text[count] = kCarriageReturn;
            buffer[1] = static_cast<std::uint8_t>(count);
            screen.teletype(kCarriageReturn);
            return;
        }
        if (c == kBackspace || c == kDelete) {
            if (count > 0) erase_last(screen, text[--count]);
            continue;
        }
        // One slot stays free for the carriage return: with a maximum of 5, four characters fit
        // and a fifth only rings the bell.
        if (count + 1 >= maximum) {
            screen.teletype(kBell);
            continue;
        }
        text[count++] = c;
        echo(screen, c);
    }
}

}  // namespace qx::platform
