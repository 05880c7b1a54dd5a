// The console: character output with the word table, the screen-text printer
// with its layout codes, the number printers, and key and line input.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "console/line_buffer.h"
#include "console/text_plans.h"
#include "console/word_table.h"
#include "platform/pc.h"

namespace qx::console {

// The console's run variables; all start at 0.
struct ConsoleState {
    std::uint8_t output_column = 0;
    bool output_suppressed = false;
    std::uint8_t type_ahead = 0;  // 0 = empty
    std::uint16_t line_delay = 0;
    bool pause_option = false;
    LineBuffer line;
};

enum class DecimalStatus : std::uint8_t { number, too_large, not_a_number };

struct DecimalResult {
    DecimalStatus status = DecimalStatus::not_a_number;
    std::uint16_t value = 0;
};

// Where the texts and values that the console prints come from.
struct ConsoleData {
    WordTable words;
    // The installer's data space (screen texts) and the image buffer, whose
    // user-area address A is byte A + 0x200.
    std::span<const std::uint8_t> data_space;
    std::span<const std::uint8_t> image;
    // Positions in the data space of the ON and OFF words and of the answer
    // letters "YN".
    std::uint16_t on_word = 0;
    std::uint16_t off_word = 0;
    std::uint16_t answer_letters = 0;
    // Where the plans of the data space's texts are kept; without it every
    // text is printed from its bytes.
    TextPlans* plans = nullptr;
};

class Console {
public:
    Console(platform::Pc& pc, ConsoleState& state, const ConsoleData& data) : pc_(pc), state_(state), data_(data) {}

    // --- output ---
    void character_output(std::uint8_t c);
    // Prints the screen text at a position of the data space.
    void print(std::uint16_t data_position);
    // Prints a screen text that lies in `bytes` (it ends at a 0 byte or at
    // the end of `bytes`, whichever comes first); by its plan where it is a
    // text of the data space.
    void print_text(std::span<const std::uint8_t> bytes);
    // Prints a screen text by its plan (see text_plans.h); `text` is the
    // text that the plan was made of.
    void print_plan(std::span<const std::uint8_t> plan, std::span<const std::uint8_t> text);
    void newline();
    void hex_byte(std::uint8_t value);
    void hex_digit(std::uint8_t value);
    int decimal(std::uint16_t value);

    // --- input ---
    std::uint8_t read_key();
    std::uint8_t read_command_key();
    bool key_waiting();
    std::uint8_t read_menu_key();
    // An extended key answers no; its scan code is dropped with it.
    bool yes_no();
    // Reads and drops the scan code that DOS gives after an extended key (a
    // key read as 0), so that the scan code never counts as a key of its own.
    void drop_scan_code(std::uint8_t key);
    // Reads a line of at most `maximum` characters (cut to 80) into the line
    // buffer and returns its length.
    int line_input(int maximum);
    DecimalResult decimal_number() const;

    ConsoleState& state() { return state_; }
    LineBuffer& line() { return state_.line; }

private:
    // The plan of a text of the data space (one that runs to its end);
    // empty for any other text, or without plans.
    std::span<const std::uint8_t> plan_of(std::span<const std::uint8_t> text) const;
    // Prints the code at `at` of a screen text, with its operands; where
    // the text goes on after it, or none when the text is cut off there.
    std::optional<std::size_t> print_code(std::span<const std::uint8_t> text, std::size_t at);
    void expand_token(std::uint8_t token, int depth);
    void output_byte(std::uint8_t c, int depth);
    // Character output of a run of plain characters, without the pause
    // check a byte at a time where it cannot act.
    void plain_characters(std::span<const std::uint8_t> run);
    // The same of a run of a plan: each glyph followed by a 0 byte.
    void glyph_cells(std::span<const std::uint8_t> cells);
    // `count` (below 256) of one plain character.
    void repeated_character(std::uint8_t c, int count);
    void write(std::uint8_t c);
    void pause_check();
    void fill_to(std::uint8_t column, std::uint8_t fill);
    // The byte of user-area address `address` + `plus`; 0 where the image
    // buffer does not hold it.
    std::uint8_t image_byte(std::uint16_t address, std::uint32_t plus = 0) const;
    void print_word_value(bool on);
    void print_padded(int printed, int width);

    platform::Pc& pc_;
    ConsoleState& state_;
    const ConsoleData& data_;
};

}  // namespace qx::console
