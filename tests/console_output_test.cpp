// Character output and the screen-text printer: layout codes, word tokens,
// suppression, the pause and the number printers.
#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "platform/termination.h"
#include "test_machine.h"

namespace qx::console {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A console over a small data space of our own: a word table with a few
// fragments, the ON/OFF words and the answer letters.
class ConsoleOutput : public ::testing::Test {
protected:
    explicit ConsoleOutput(const std::string& keys = "") : machine(keys) {
        space = Bytes{'O', 'N', ' ', ' ', ' ', 0, 'O', 'F', 'F', ' ', ' ', 0, 'Y', 'N', 0};
        data.on_word = 0;
        data.off_word = 6;
        data.answer_letters = 12;
        const std::uint16_t empty = 14;
        data.words.slots.fill(empty);
        add_fragment(0x80, Bytes{'i', 'n', 's', 't', 'a', 'l', 'l'});
        add_fragment(0x81, Bytes{'r', 'e', 0x80, 'e', 'd'});  // holds a token itself
        add_fragment(0xC4, Bytes{0xC4});                      // self-printing
        add_fragment(0x90, Bytes{'x', 0x91});                 // 0x90 and 0x91 refer to each other
        add_fragment(0x91, Bytes{'y', 0x90});
        data.words.space = space;
        data.data_space = space;
        data.image = image;
        console = std::make_unique<Console>(machine.pc, state, data);
    }

    void add_fragment(std::uint8_t token, const Bytes& bytes) {
        data.words.slots[token - 0x80u] = static_cast<std::uint16_t>(space.size());
        space.insert(space.end(), bytes.begin(), bytes.end());
        space.push_back(0);
    }

    void poke(std::uint16_t address, const Bytes& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) image[address + 0x200u + i] = bytes[i];
    }

    std::string print(const Bytes& text) {
        console->print_text(text);
        return machine.row(0);
    }

    qx::testing::TestMachine machine;
    Bytes space;
    std::array<std::uint8_t, 4224> image{};
    ConsoleState state;
    ConsoleData data;
    std::unique_ptr<Console> console;
};

struct LayoutCase {
    const char* what;
    Bytes image_bytes;  // poked at address 0x01E6
    Bytes text;
    const char* shown;
};

TEST_F(ConsoleOutput, LayoutCodesShowValuesInTheirFieldWidths) {
    const std::vector<LayoutCase> cases = {
        {"CHARVAL of a control byte", {0x1B}, {0x05, 0xE6, 0x01, '|'}, "^[ |"},
        {"CHARVAL of ^A", {0x01}, {0x05, 0xE6, 0x01, '|'}, "^A |"},
        {"CHARVAL of a letter", {0x41}, {0x05, 0xE6, 0x01, '|'}, "\"A\"|"},
        {"CHARVAL of DEL", {0x7F}, {0x05, 0xE6, 0x01, '|'}, "7F |"},
        {"CHARVAL of a high byte", {0xC4}, {0x05, 0xE6, 0x01, '|'}, "C4 |"},
        {"BYTEVAL of 0", {0}, {0x0B, 0xE6, 0x01, '|'}, "0    |"},
        {"BYTEVAL of 255", {255}, {0x0B, 0xE6, 0x01, '|'}, "255  |"},
        {"WORDVAL of 65535", {0xFF, 0xFF}, {0x0E, 0xE6, 0x01, '|'}, "65535|"},
        {"WORDVAL is little-endian", {0x34, 0x12}, {0x0E, 0xE6, 0x01, '|'}, "4660 |"},
        {"HEXNUM shows its operand", {}, {0x03, 0xE6, 0x01, '|'}, "01E6 |"},
        {"ONOFF of 0", {0x00}, {0x06, 0xE6, 0x01, '|'}, "OFF  |"},
        {"ONOFF of 1", {0x01}, {0x06, 0xE6, 0x01, '|'}, "ON   |"},
        {"ONOFF90 of 0x90", {0x90}, {0x0F, 0xE6, 0x01, '|'}, "OFF  |"},
        {"ONOFF90 of 0", {0x00}, {0x0F, 0xE6, 0x01, '|'}, "ON   |"},
        {"ONOFF0C of 0x0C", {0x0C}, {0x10, 0xE6, 0x01, '|'}, "OFF  |"},
        {"ONOFF01 of 0x01", {0x01}, {0x16, 0xE6, 0x01, '|'}, "OFF  |"},
        {"ONOFF01 of 0", {0x00}, {0x16, 0xE6, 0x01, '|'}, "ON   |"},
        {"BITVAL bit set", {0x04}, {0x15, 0x04, 0xE6, 0x01, '|'}, "ON   |"},
        {"BITVAL bit clear", {0x03}, {0x15, 0x04, 0xE6, 0x01, '|'}, "OFF  |"},
        {"FTYPEVAL", {'D', 'O', 'C'}, {0x14, 0xE6, 0x01, '|'}, "DOC  |"},
        {"FNAMEVAL on the default drive",
         {0, 'Q', 'X', 'M', 'S', 'G', 'S', ' ', ' ', 'O', 'V', 'R'},
         {0x12, 0xE6, 0x01, '|'},
         "QXMSGS.OVR    |"},
        {"FNAMEVAL with a drive",
         {2, 'U', 'P', 'D', 'I', 'C', 'T', ' ', ' ', 'C', 'M', 'P'},
         {0x12, 0xE6, 0x01, '|'},
         "B:UPDICT.CMP  |"},
        {"FNAMEVAL with a blank type",
         {0, 'N', 'A', 'M', 'E', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
         {0x12, 0xE6, 0x01, '|'},
         "NAME          |"},
        {"PADTO pads to the column", {}, {'a', 'b', 0x01, 6, '|'}, "ab    |"},
        {"PADTO at or past the column prints nothing", {}, {'a', 'b', 'c', 0x01, 2, '|'}, "abc|"},
        {"DOTSTO leads with dots", {}, {'a', 0x04, 5, '|'}, "a....|"},
        {"a tab at column 0 writes 8 blanks", {}, {0x09, '|'}, "        |"},
        {"a tab at column 5 writes 3 blanks", {}, {'a', 'b', 'c', 'd', 'e', 0x09, '|'}, "abcde   |"},
        {"a tab at column 8 goes to column 16",
         {},
         {'1', '2', '3', '4', '5', '6', '7', '8', 0x09, '|'},
         "12345678        |"},
        {"an empty text prints nothing", {}, {}, ""},
    };
    for (const LayoutCase& c : cases) {
        image.fill(0);
        machine.screen.set_cursor({0, 0});
        machine.screen.write_char_attribute(' ', 0x07, 80);
        state.output_column = 0;
        poke(0x01E6, c.image_bytes);
        Bytes text = c.text;
        text.push_back(0);
        EXPECT_EQ(print(text), c.shown) << c.what;
        EXPECT_FALSE(state.output_suppressed) << c.what;
    }
}

TEST_F(ConsoleOutput, ValuesOutsideTheImageBufferReadAsZero) {
    // A text from the user area may name any address; the printer must not
    // read past the image buffer.
    EXPECT_EQ(print({0x0E, 0x7F, 0x0E, '|', 0x0B, 0xFF, 0xFF, '|', 0}), "0    |0    |");
}

TEST_F(ConsoleOutput, ATextCutOffInsideALayoutCodeEnds) {
    EXPECT_EQ(print({'a', 0x15, 0x04}), "a");
    EXPECT_EQ(state.output_column, 1);
}

TEST_F(ConsoleOutput, TokensExpandThroughTheWordTable) {
    EXPECT_EQ(print({'<', 0x80, '>', 0x81, 0}), "<install>reinstalled");
    EXPECT_EQ(state.output_column, 20);
}

TEST_F(ConsoleOutput, ASelfPrintingSlotPrintsItsOwnByte) {
    print({'a', 0xC4, 'b', 0});
    EXPECT_EQ(machine.screen.cell(0, 1).character, 0xC4);
    EXPECT_EQ(state.output_column, 3);
}

TEST_F(ConsoleOutput, FragmentsThatReferToEachOtherStillEnd) {
    print({0x90, '!', 0});
    const std::string row = machine.row(0);
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(row.back(), '!');
    EXPECT_EQ(row.substr(0, 4), "xyxy");
}

TEST_F(ConsoleOutput, ClearScreenBlanksEveryCellInNormalAttributeAndHomesTheCursor) {
    machine.screen.set_cursor({3, 10});
    machine.screen.write_char_attribute('#', 0x4F, 2000);
    state.output_column = 33;
    print({0x1A, 0});
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            ASSERT_EQ(machine.screen.cell(r, c).character, ' ');
            ASSERT_EQ(machine.screen.cell(r, c).attribute, 0x07);
        }
    EXPECT_EQ(machine.screen.cursor().row, 0);
    EXPECT_EQ(machine.screen.cursor().column, 0);
    EXPECT_EQ(state.output_column, 0);
}

TEST_F(ConsoleOutput, NewlineAndCarriageReturnResetTheColumn) {
    print({'a', 'b', 0x02, 'c', 0});
    EXPECT_EQ(machine.row(0), "ab");
    EXPECT_EQ(machine.row(1), "c");
    EXPECT_EQ(state.output_column, 1);
    print({'d', 'e', 0x0D, 'X', 0});
    EXPECT_EQ(machine.row(1), "Xde");
    EXPECT_EQ(state.output_column, 1);
}

TEST_F(ConsoleOutput, NumberPrinters) {
    EXPECT_EQ(console->decimal(0), 1);
    EXPECT_EQ(console->decimal(7), 1);
    EXPECT_EQ(console->decimal(10), 2);
    EXPECT_EQ(console->decimal(1000), 4);
    EXPECT_EQ(console->decimal(65535), 5);
    console->character_output(' ');
    console->hex_byte(0xA5);
    console->hex_digit(0x3C);
    EXPECT_EQ(machine.row(0), "0710100065535 A5C");
}

class ConsoleTypedAhead : public ConsoleOutput {
protected:
    ConsoleTypedAhead() : ConsoleOutput("[RET B]") {}
};

TEST_F(ConsoleTypedAhead, SkipIfKeyHidesTheBodyButKeepsTheColumn) {
    console->read_key();  // RET; B stays in the keyboard, typed ahead
    print({'T', 0x13, 'l', 'i', 's', 't', 0x02, 'i', 't', 'e', 'm', 0x1A, 'z', 'z', 0x11, '!', 0});
    // CLS still acts while the body is suppressed (the title goes with it);
    // the list is not shown, but the column counts it.
    EXPECT_EQ(machine.row(0), "!");
    EXPECT_EQ(machine.row(1), "");
    EXPECT_EQ(state.output_column, 3);
    EXPECT_EQ(state.type_ahead, 'B');
    EXPECT_EQ(console->read_key(), 'B');
}

TEST_F(ConsoleTypedAhead, SuppressedCharactersStillAdvanceTheColumn) {
    console->read_key();
    print({'T', 0x13, 'a', 'b', 'c', 0x11, 0x04, 8, '!', 0});
    // The dot leader counts from the column the body would have reached.
    EXPECT_EQ(machine.row(0), "T....!");
    EXPECT_EQ(state.output_column, 9);
}

TEST_F(ConsoleTypedAhead, SuppressionNeverOutlivesItsText) {
    console->read_key();
    print({'a', 0x13, 'b', 0});
    EXPECT_FALSE(state.output_suppressed);
    print({'c', 0});
    EXPECT_EQ(machine.row(0), "ac");  // "b" was not shown, "c" is
}

TEST_F(ConsoleOutput, SkipIfKeyWithNoKeyShowsTheBody) {
    EXPECT_EQ(print({'a', 0x13, 'b', 0x11, 'c', 0}), "abc");
    EXPECT_EQ(state.type_ahead, 0);
}

struct PauseCase {
    const char* keys;
    std::uint8_t type_ahead_after;
};

TEST(ConsolePause, CtrlSHoldsOutputUntilTheNextKey) {
    // ^S typed during output holds it; ^Q goes on and is dropped, any other
    // key goes on and is kept for the next read; a key other than ^S is kept.
    const std::vector<PauseCase> cases = {
        {"[RET ^S] ^Q", 0},
        {"[RET ^S] k", 'k'},
        {"[RET j]", 'j'},
        {"[RET j m]", 'm'},  // of several keys only the last survives
    };
    for (const PauseCase& c : cases) {
        qx::testing::TestMachine machine(c.keys);
        const Bytes space{'Y', 'N', 0};
        ConsoleState state;
        state.pause_option = true;
        ConsoleData data;
        data.words.space = space;
        data.data_space = space;
        data.words.slots.fill(2);
        Console console(machine.pc, state, data);
        console.read_key();
        const Bytes text{'a', 'b', 'c', 'd', 0};
        console.print_text(text);
        EXPECT_EQ(machine.row(0), "abcd") << c.keys;
        EXPECT_EQ(state.type_ahead, c.type_ahead_after) << c.keys;
    }
}

TEST(ConsolePause, NoPauseWithoutTheOption) {
    qx::testing::TestMachine machine("[RET ^S]");
    const Bytes space{'Y', 'N', 0};
    ConsoleState state;
    ConsoleData data;
    data.words.space = space;
    data.data_space = space;
    data.words.slots.fill(2);
    Console console(machine.pc, state, data);
    console.read_key();
    console.print_text(Bytes{'a', 'b', 0});
    EXPECT_EQ(state.type_ahead, 0);
    EXPECT_EQ(console.read_key(), 0x13);  // the ^S is still in the keyboard
}

// Plain characters go to the screen a run at a time; the screen and the
// column must be what character output of each byte in turn gives.
TEST_F(ConsoleOutput, RunsOfPlainCharactersAreCharacterOutputOfEach) {
    struct Case {
        const char* what;
        platform::CursorPosition start;
        std::uint8_t column;
        Bytes text;     // for the printer
        Bytes by_byte;  // the same, tokens and the pad spelt out, for character output a byte at a time
    };
    const Bytes long_line(300, 'w');  // past a row, and the column past 255
    const std::string words = "<installreinstalled";
    Bytes spelt(words.begin(), words.end());
    for (const std::uint8_t c : Bytes{0xC4, '>', 0x09, '|'}) spelt.push_back(c);
    spelt.insert(spelt.end(), 11, ' ');  // the pad from column 89 to 100
    spelt.push_back('.');
    const std::vector<Case> cases = {
        {"a long line", {2, 0}, 0, long_line, long_line},
        {"a long line off the last row", {24, 10}, 250, long_line, long_line},
        {"tokens, a tab and a pad among them",
         {24, 60},
         60,
         {'<', 0x80, 0x81, 0xC4, '>', 0x09, '|', 0x01, 100, '.'},
         spelt},
    };
    for (const Case& c : cases) {
        qx::testing::TestMachine reference("");
        ConsoleState reference_state;
        Console by_byte(reference.pc, reference_state, data);
        for (auto* screen : {&machine.screen, &reference.screen}) {
            screen->set_cursor({0, 0});
            screen->write_char_attribute('.', 0x1F, 2000);
            screen->set_cursor(c.start);
        }
        state.output_column = c.column;
        reference_state.output_column = c.column;
        Bytes text = c.text;
        text.push_back(0);
        console->print_text(text);
        for (const std::uint8_t b : c.by_byte) by_byte.character_output(b);
        for (int row = 0; row < 25; ++row) EXPECT_EQ(machine.row(row), reference.row(row)) << c.what << " row " << row;
        EXPECT_EQ(state.output_column, reference_state.output_column) << c.what;
        EXPECT_EQ(machine.screen.cursor().row, reference.screen.cursor().row) << c.what;
        EXPECT_EQ(machine.screen.cursor().column, reference.screen.cursor().column) << c.what;
    }
}

}  // namespace
}  // namespace qx::console
