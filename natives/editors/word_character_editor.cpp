// The word-character editor: the set of characters that the word processor
// counts as part of a word, LGLCHR, a bit for each byte value (the bit 0x80 >>
// c mod 8 of byte c / 8). Only the codes 0x00 to 0x7F are shown and asked
// about; each change also copies its byte into the second half, which holds
// the same codes with bit 7 set. The table shows the set as it was when the
// editor was entered; the question about a code shows its state now.
#include "console/address_equation.h"
#include "data/data_space.h"
#include "data/user_area_data.h"
#include "natives/editors/editor_support.h"
#include "natives/native_routines.h"

namespace qx::editors {
namespace {

constexpr std::size_t kHalf = 16;
constexpr std::uint8_t kHighestCode = 0x7F;
constexpr int kTableLines = 16;
constexpr int kCellsPerLine = 8;
constexpr int kCellGap = 4;
constexpr int kCodeLineMaximum = 2;

bool in_set(std::span<const std::uint8_t> set, std::uint8_t code) {
    return (set[code / 8u] & (0x80u >> (code % 8u))) != 0;
}

void show_cell(console::Console& console, std::span<const std::uint8_t> set, std::uint8_t code) {
    console.character_output(in_set(set, code) ? '*' : ' ');
    console.hex_byte(code);
    console.character_output(' ');
    if (code < 0x20) {
        console.character_output('^');
        console.character_output(static_cast<std::uint8_t>(code + 0x40));
    } else {
        console.character_output(code == kHighestCode ? ' ' : code);
    }
}

void show_table(console::Console& console, std::span<const std::uint8_t> set) {
    console.print(data::pos::word_characters_title);
    for (int line = 0; line < kTableLines; ++line) {
        for (int cell = 0; cell < kCellsPerLine; ++cell) {
            if (cell > 0)
                for (int i = 0; i < kCellGap; ++i) console.character_output(' ');
            show_cell(console, set, static_cast<std::uint8_t>(line + cell * kTableLines));
        }
        console.newline();
    }
}

}  // namespace

void word_character_editor(script::Machine& m) {
    console::Console& console = m.console();
    const std::span<std::uint8_t> set = user_field(m, userarea::label::LGLCHR, 2 * kHalf);
    show_table(console, set);
    for (;;) {
        console.print(data::pos::word_characters_prompt);
        if (console.line_input(kCodeLineMaximum) == 0) return;
        const console::AddressResult code = console::address_equation(console.line());
        if (!code.valid || code.value > kHighestCode) {
            console.print(data::pos::word_characters_not_valid);
            continue;
        }
        const auto c = static_cast<std::uint8_t>(code.value);
        console.print(in_set(set, c) ? data::pos::word_characters_part_of : data::pos::word_characters_not_part_of);
        if (!console.yes_no()) continue;
        std::uint8_t& byte = set[c / 8u];
        byte = static_cast<std::uint8_t>(byte ^ (0x80u >> (c % 8u)));
        set[c / 8u + kHalf] = byte;
    }
}

}  // namespace qx::editors
