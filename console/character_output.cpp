// Character output: word tokens, the output column, output suppression, the
// line delay and the ^S/^Q pause; and the small number printers.
#include "console/console.h"
#include "console/screen_text_codes.h"

namespace qx::console {
namespace {

constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kPauseKey = 0x13;   // ^S
constexpr std::uint8_t kResumeKey = 0x11;  // ^Q

}  // namespace

void Console::character_output(std::uint8_t c) { output_byte(c, 0); }

// Takes bytes from 0x80 up as word tokens, from 0x20 as glyphs and the rest as control codes.
// `depth` counts the tokens being expanded around this byte; expand_token raises it by one for
// each level.
void Console::output_byte(std::uint8_t c, int depth) {
    if (c >= 0x80) {
        const std::uint8_t* fragment = data_.words.fragment(c);
        // A byte whose fragment begins with the byte itself is a glyph, since expanding it would
        // only meet it again. The range test must come first: a fragment at the end of the word
        // space has no byte to read.
        const bool self_printing = fragment < data_.words.space.data() + data_.words.space.size() && *fragment == c;
        if (!self_printing) {
            expand_token(c, depth);
            return;
        }
    }
    if (c >= 0x20) {
        // The column moves even while output is suppressed; it is write that holds the glyph back.
        ++state_.output_column;
        write(c);
        pause_check();
        return;
    }
    switch (c) {
    case kTabCode:
        // Prints at least one blank: from column 5 three blanks lead to 8, from column 8 eight
        // lead to 16.
        do output_byte(' ', depth);
        while (state_.output_column % 8 != 0);
        return;
    case kClearScreenCode:
        state_.output_column = 0;
        pc_.screen.set_cursor({0, 0});
        pc_.screen.write_char_attribute(' ', platform::kNormalAttribute, platform::kScreenCells);
        pause_check();
        return;
    case kNewlineCode:
        if (!state_.output_suppressed && state_.line_delay != 0) pc_.front_end.busy_wait(state_.line_delay, pc_.screen);
        state_.output_column = 0;
        if (!state_.output_suppressed) pc_.screen.teletype_new_line();
        pause_check();
        return;
    default:
        write(c);
        if (c == kCarriageReturn) state_.output_column = 0;
        pause_check();
        return;
    }
}

// pause_check acts only with the pause option on and output shown. In just that case the run goes
// a byte at a time, so that a key can stop it midway.
void Console::plain_characters(std::span<const std::uint8_t> run) {
    if (state_.pause_option && !state_.output_suppressed) {
        for (const std::uint8_t c : run) output_byte(c, 0);
        return;
    }
    // The column counts every character, shown or not, and wraps at 256.
    state_.output_column = static_cast<std::uint8_t>(state_.output_column + run.size());
    if (!state_.output_suppressed) pc_.screen.teletype_glyphs(run);
}

void Console::glyph_cells(std::span<const std::uint8_t> cells) {
    if (state_.pause_option && !state_.output_suppressed) {
        for (std::size_t i = 0; i < cells.size(); i += 2) output_byte(cells[i], 0);
        return;
    }
    state_.output_column = static_cast<std::uint8_t>(state_.output_column + cells.size() / 2);
    if (!state_.output_suppressed) pc_.screen.teletype_glyph_cells(cells);
}

void Console::repeated_character(std::uint8_t c, int count) {
    if (state_.pause_option && !state_.output_suppressed) {
        for (int i = 0; i < count; ++i) output_byte(c, 0);
        return;
    }
    // Straight into the cells, as plain_characters of the run would.
    state_.output_column = static_cast<std::uint8_t>(state_.output_column + count);
    if (!state_.output_suppressed) pc_.screen.teletype_repeated(c, count);
}

void Console::expand_token(std::uint8_t token, int depth) {
    // The limit ends tokens that lead back to themselves, directly or through others; at that
    // depth a token prints nothing.
    if (depth >= kMaxTokenDepth) return;
    const std::span<const std::uint8_t> space = data_.words.space;
    std::size_t i = data_.words.slots[token - 0x80u];
    while (i < space.size() && space[i] != 0) {
        if (!is_plain_character(space[i])) {
            output_byte(space[i++], depth + 1);
            continue;
        }
        std::size_t end = i + 1;
        while (end < space.size() && is_plain_character(space[end])) ++end;
        plain_characters(space.subspan(i, end - i));
        i = end;
    }
}

void Console::write(std::uint8_t c) {
    if (!state_.output_suppressed) pc_.screen.teletype(c);
}

// Polls for a key without waiting. ^S then blocks until another key comes: ^Q is dropped, while a
// different key also ends the pause but is kept in type_ahead, replacing what was there.
void Console::pause_check() {
    if (!state_.pause_option || state_.output_suppressed) return;
    const std::optional<std::uint8_t> key = pc_.keyboard.dos_poll_char();
    if (!key) return;
    if (*key != kPauseKey) {
        state_.type_ahead = *key;
        return;
    }
    const std::uint8_t next = pc_.keyboard.dos_read_char();
    if (next != kResumeKey) state_.type_ahead = next;
}

void Console::newline() { character_output(kNewlineCode); }

void Console::hex_digit(std::uint8_t value) {
    // Only the low four bits count, so hex_byte can pass its whole byte for the second digit.
    const std::uint8_t nibble = value & 0x0F;
    character_output(static_cast<std::uint8_t>(nibble < 10 ? '0' + nibble : 'A' + nibble - 10));
}

void Console::hex_byte(std::uint8_t value) {
    hex_digit(static_cast<std::uint8_t>(value >> 4));
    hex_digit(value);
}

// Finds the digits by repeated subtraction and returns the number of characters printed, which
// print_padded needs. 305 skips the zeros for 10000 and 1000, prints 3, then 0 because a digit has
// gone before, then 5, and returns 3.
int Console::decimal(std::uint16_t value) {
    int printed = 0;
    unsigned rest = value;
    for (const unsigned power : {10000u, 1000u, 100u, 10u}) {
        unsigned digit = 0;
        while (rest >= power) {
            rest -= power;
            ++digit;
        }
        if (printed > 0 || digit != 0) {
            character_output(static_cast<std::uint8_t>('0' + digit));
            ++printed;
        }
    }
    // The units digit is printed unconditionally, so 0 gives "0" and a count of 1.
    character_output(static_cast<std::uint8_t>('0' + rest));
    return printed + 1;
}

}  // namespace qx::console
