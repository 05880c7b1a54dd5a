// Key reads with the abort keys, line input through the system's line
// editor, and decimal numbers.
#include <gtest/gtest.h>

#include <vector>

#include "console/abort_keys.h"
#include "console/console.h"
#include "platform/termination.h"
#include "test_machine.h"

namespace qx::console {
namespace {

// Drives a Console with scripted keystrokes and checks what its readers return, what reaches the
// screen and what stays in the shared ConsoleState. Calls within one test consume the script in
// order, starting with a key in the type-ahead slot if there is one. Line input leaves its result
// in the buffer that line() returns, and the decimal cases fill that buffer themselves, without
// the keyboard. The fixture must declare its machine, state and data before the console, because
// members are built in declaration order and the console takes all three.
class ConsoleInput {
public:
    explicit ConsoleInput(const std::string& keys) : machine(keys) {
        data.words.space = space;
        data.data_space = space;
        // Offset 2 is the zero byte after Y and N, so every word slot points at an empty string.
        data.words.slots.fill(2);
        data.answer_letters = 0;
    }

    qx::testing::TestMachine machine;
    std::array<std::uint8_t, 3> space{'Y', 'N', 0};
    ConsoleState state;
    ConsoleData data;
    Console console{machine.pc, state, data};
};

TEST(ConsoleKeys, TheTypeAheadSlotIsReadFirst) {
    ConsoleInput in("k");
    in.state.type_ahead = 'z';
    EXPECT_EQ(in.console.read_key(), 'z');
    // Zero marks the slot as empty, so the next read goes on to the script.
    EXPECT_EQ(in.state.type_ahead, 0);
    EXPECT_EQ(in.console.read_key(), 'k');
}

TEST(ConsoleKeys, ReadKeyHasNoBreakHandling) {
    ConsoleInput in("^C ^X");
    EXPECT_EQ(in.console.read_key(), 0x03);
    EXPECT_EQ(in.console.read_key(), 0x18);
}

TEST(ConsoleKeys, CommandKeysActOnTheAbortKeys) {
    ConsoleInput cancel("^C");
    EXPECT_THROW(cancel.console.read_command_key(), CancelRequested);
    ConsoleInput closing("^X");
    EXPECT_THROW(closing.console.read_command_key(), ClosingRequested);
    // With no keys in the script, the 0x18 can only come from the slot, so the abort check must
    // cover typed-ahead keys too.
    ConsoleInput typed_ahead("");
    typed_ahead.state.type_ahead = 0x18;
    EXPECT_THROW(typed_ahead.console.read_command_key(), ClosingRequested);
}

TEST(ConsoleKeys, MenuKeysAreCapitalisedAndEchoedWhenPrintable) {
    ConsoleInput in("b ^A ? RET");
    EXPECT_EQ(in.console.read_menu_key(), 'B');
    EXPECT_EQ(in.console.read_menu_key(), 0x01);
    EXPECT_EQ(in.console.read_menu_key(), '?');
    EXPECT_EQ(in.console.read_menu_key(), 0x0D);
    EXPECT_EQ(in.machine.row(0), "B?");
}

TEST(ConsoleKeys, AnExtendedKeyReadsAsZeroThenItsScanCode) {
    ConsoleInput in("F1");
    EXPECT_EQ(in.console.read_key(), 0x00);
    EXPECT_EQ(in.console.read_key(), 0x3B);
}

TEST(ConsoleKeys, YesOnlyForY) {
    // An extended key answers no, and its scan code (0x48, "H") is no answer
    // to the next question.
    ConsoleInput in("y Y RET n SPACE UP y");
    // UP delivers 0x00 and then 0x48. If yes_no left the 0x48 behind, it would take the seventh
    // question and the final y would come too late.
    const std::vector<bool> answers{true, true, false, false, false, false, true};
    for (const bool expected : answers) EXPECT_EQ(in.console.yes_no(), expected);
    // The echo is the answer, not the key: RET, SPACE and UP all show N.
    EXPECT_EQ(in.machine.row(0), "YYNNNNY");
    ConsoleInput cancel("^C");
    EXPECT_THROW(cancel.console.yes_no(), CancelRequested);
}

TEST(ConsoleKeys, KeyWaitingPollsOnceIntoTheSlot) {
    ConsoleInput none("k");
    EXPECT_FALSE(none.console.key_waiting());  // a poll never takes a script step
    ConsoleInput typed("[k j]");
    // The poll moves only k into the slot; j stays in the keyboard for the second read.
    EXPECT_TRUE(typed.console.key_waiting());
    EXPECT_EQ(typed.state.type_ahead, 'k');
    EXPECT_EQ(typed.console.read_key(), 'k');
    EXPECT_EQ(typed.console.read_key(), 'j');
}

TEST(ConsoleLines, EchoesAndEndsWithACarriageReturnOnly) {
    ConsoleInput in("\"ab\" ^A RET");
    // Starting at column 5 tells a bare carriage return, which goes to column 0 of the same row,
    // from a new line.
    in.machine.screen.set_cursor({0, 5});
    EXPECT_EQ(in.console.line_input(14), 3);
    EXPECT_EQ(in.machine.row(0), "     ab^A");
    EXPECT_EQ(in.machine.screen.cursor().row, 0);
    EXPECT_EQ(in.machine.screen.cursor().column, 0);
    const LineBuffer& line = in.console.line();
    // The stored limit counts the closing RETURN: 14 + 1 = 15.
    EXPECT_EQ(line.bytes[0], 15);
    EXPECT_EQ(line.text()[0], 'a');
    EXPECT_EQ(line.text()[2], 0x01);
    EXPECT_EQ(line.text()[3], 0x0D);
    EXPECT_EQ(in.state.output_column, 0);  // the echo does not pass through character output
}

TEST(ConsoleLines, BackspaceErasesCharactersAndCaretPairs) {
    // The first BS finds an empty line and does nothing. The next removes c, then one BS removes
    // both cells of ^B, and the last removes b, leaving a for x to follow.
    ConsoleInput in("BS \"abc\" BS ^B BS BS x RET");
    EXPECT_EQ(in.console.line_input(10), 2);
    EXPECT_EQ(in.machine.row(0), "ax");
    EXPECT_EQ(in.console.line().text()[1], 'x');
}

TEST(ConsoleLines, TheMaximumIsEnforcedWithABell) {
    ConsoleInput in("\"12345\" RET");
    EXPECT_EQ(in.console.line_input(3), 3);
    EXPECT_EQ(in.machine.row(0), "123");
    // The 4 and the 5 are refused with one bell apiece, while RETURN is still accepted on the full
    // line.
    EXPECT_EQ(in.machine.screen.bells(), 2u);
}

TEST(ConsoleLines, AtMostEightyCharacters) {
    std::string keys = "\"";
    for (int i = 0; i < 90; ++i) keys += static_cast<char>('a' + i % 26);
    keys += "\" RET";
    ConsoleInput in(keys);
    // The requested 200 is cut to 80, so the last ten of the 90 letters are dropped.
    EXPECT_EQ(in.console.line_input(200), 80);
    EXPECT_EQ(in.console.line().bytes[0], 81);
    EXPECT_EQ(in.console.line().text()[80], 0x0D);
}

TEST(ConsoleLines, ControlXIsAnOrdinaryCharacterAndControlCBreaks) {
    ConsoleInput in("^X RET \"ab\" ^C");
    EXPECT_EQ(in.console.line_input(5), 1);
    EXPECT_EQ(in.console.line().text()[0], 0x18);
    try {
        in.console.line_input(5);
        // Reached only if the break did not throw.
        FAIL() << "^C must end the program";
    } catch (const platform::ProgramTermination& end) {
        EXPECT_EQ(end.status, 0);
    }
    // RETURN echoed a carriage return only, so the second line overwrote the
    // first; the break then ends its line.
    EXPECT_EQ(in.machine.row(0), "ab^C");
    EXPECT_EQ(in.machine.screen.cursor().row, 1);
    EXPECT_EQ(in.machine.screen.cursor().column, 0);
}

struct DecimalCase {
    const char* typed;
    DecimalStatus status;
    std::uint16_t value;
};

TEST(ConsoleLines, DecimalNumbers) {
    // Leading blanks are skipped but a trailing one is refused. A bad character outranks size:
    // 99999x is not_a_number although its digits alone exceed 65535. The value is 0 on each
    // failure.
    const std::vector<DecimalCase> cases = {
        {"42", DecimalStatus::number, 42},
        {"  42", DecimalStatus::number, 42},
        {"0", DecimalStatus::number, 0},
        {"007", DecimalStatus::number, 7},
        {"65535", DecimalStatus::number, 65535},
        {"65536", DecimalStatus::too_large, 0},
        {"99999999999", DecimalStatus::too_large, 0},
        {"42 ", DecimalStatus::not_a_number, 0},
        {"", DecimalStatus::not_a_number, 0},
        {"   ", DecimalStatus::not_a_number, 0},
        {"-1", DecimalStatus::not_a_number, 0},
        {"1F", DecimalStatus::not_a_number, 0},
        {"99999x", DecimalStatus::not_a_number, 0},
    };
    for (const DecimalCase& c : cases) {
        ConsoleInput in("");
        LineBuffer& line = in.console.line();
        const std::string typed = c.typed;
        // The typed length goes in bytes[1], and no RETURN is stored after the digits.
        line.bytes[1] = static_cast<std::uint8_t>(typed.size());
        for (std::size_t i = 0; i < typed.size(); ++i) line.text()[i] = static_cast<std::uint8_t>(typed[i]);
        const DecimalResult result = in.console.decimal_number();
        EXPECT_EQ(result.status, c.status) << '"' << c.typed << '"';
        EXPECT_EQ(result.value, c.value) << '"' << c.typed << '"';
    }
}

}  // namespace
}  // namespace qx::console
