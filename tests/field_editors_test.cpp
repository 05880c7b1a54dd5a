// The field opcodes: the patch writers, the number, character, flag and
// string editors and PRINTCNT, each run as one instruction of a small script
// over a run state of its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/abort_keys.h"
#include "data/user_area_data.h"
#include "platform/termination.h"
#include "run/machine_host.h"
#include "run/run_state.h"
#include "script/machine.h"
#include "script/opcodes.h"
#include "test_machine.h"
#include "userarea/image.h"

namespace qx::script {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A script built byte by byte.
struct Script {
    // Code and data share this vector, so the script operands of PUTSTR, PUTBLK and PATCHLIST are
    // offsets from its first byte. Adding an instruction in front of a string moves the string and
    // makes its hard-coded offset wrong.
    Bytes bytes;
    Script& op(Opcode opcode) { return b(static_cast<std::uint8_t>(opcode)); }
    Script& b(std::uint8_t value) {
        bytes.push_back(value);
        return *this;
    }
    // Appends the low byte first: 300 is 0x012C and goes in as 2C 01.
    Script& w(std::uint16_t value) {
        return b(static_cast<std::uint8_t>(value)).b(static_cast<std::uint8_t>(value >> 8));
    }
    // Appends a count byte and then the text, with no terminator. The count is one byte, so the
    // text must not be longer than 255 characters; "AB" becomes 02 41 42.
    Script& counted(const std::string& text) {
        b(static_cast<std::uint8_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // The offset at which the next byte will land. Tests that place strings at fixed offsets check
    // it before they add padding.
    std::uint16_t here() const { return static_cast<std::uint16_t>(bytes.size()); }
};

// Each test loads a script, sets the item in the image buffer, steps the machine and then looks at
// the image, the screen and the script position. The items must be set after load(), because
// load() builds a new run state with a new image.
class FieldOpcodes : public ::testing::Test {
protected:
    // A fresh run over `script`, with the keys given; the image buffer is all 0.
    void load(const Script& script, const std::string& keys = "") {
        // The parts are built from the bottom up: the run state needs the test machine, the host
        // needs the run state, and the script machine needs the host's environment and the script
        // data. A second call within a test starts everything afresh.
        space = script.bytes;
        data.space = space;
        pc = std::make_unique<qx::testing::TestMachine>(keys);
        run = std::make_unique<run::RunState>(pc->pc);
        host = std::make_unique<run::MachineHost>(*run);
        machine = std::make_unique<Machine>(host->environment(), data);
    }

    // Scripts name items by address, while the buffer is indexed by file offset, which lies 0x200
    // higher: address 0x0300 is image[0x500]. An address past the last one would index outside the
    // buffer.
    std::uint8_t& at(std::uint16_t address) { return run->image[address + 0x200u]; }
    void poke(std::uint16_t address, const Bytes& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) at(static_cast<std::uint16_t>(address + i)) = bytes[i];
    }
    Bytes peek(std::uint16_t address, std::size_t length) {
        Bytes bytes;
        for (std::size_t i = 0; i < length; ++i) bytes.push_back(at(static_cast<std::uint16_t>(address + i)));
        return bytes;
    }

    void step() { machine->step(); }

    // Runs one instruction that must end the program; returns the status.
    int step_to_end() {
        // Only a termination is caught. The cancel and closing requests that a yes/no question
        // throws pass through, so this helper suits instructions that end the program by
        // themselves.
        try {
            step();
        } catch (const platform::ProgramTermination& end) {
            return end.status;
        }
        // The failure is recorded without stopping the test, and -1 then also differs from the
        // status 0 that the callers expect.
        ADD_FAILURE() << "the instruction went on";
        return -1;
    }

    // The rows of the screen joined by newlines, up to the last one that is not blank.
    std::string screen() const {
        // Only the blank rows at the bottom are dropped. Blank rows at the top stay, which is why
        // many expected screens begin with two newlines.
        std::vector<std::string> rows;
        for (int r = 0; r < platform::kScreenRows; ++r) rows.push_back(pc->row(r));
        while (!rows.empty() && rows.back().empty()) rows.pop_back();
        std::string text;
        for (std::size_t r = 0; r < rows.size(); ++r) text += (r == 0 ? "" : "\n") + rows[r];
        return text;
    }

    // The search goes on one character after each match, so overlapping matches count too. An
    // empty part would match at every position, giving the text's length plus one, so callers must
    // not pass one.
    static int occurrences(const std::string& text, const std::string& part) {
        int count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }

    // Members are destroyed in reverse order, so at the end of a test the machine goes before the
    // host, the host before the run state and the run state before the test machine. Keep this
    // order when adding a member.
    Bytes space;
    ScriptData data;
    std::unique_ptr<qx::testing::TestMachine> pc;
    std::unique_ptr<run::RunState> run;
    std::unique_ptr<run::MachineHost> host;
    std::unique_ptr<Machine> machine;
};

namespace label = userarea::label;

// The image buffer's last byte.
constexpr std::uint16_t kLastAddress = userarea::kImageSize - userarea::kImageOffset - 1;
// The cancel exit and ^C during line input both end with status 0. Only this text on the screen
// tells the two apart.
const std::string kCancelled = "QXINSTAL cancelled";

// --- EDITBYTE and EDITWORD ---------------------------------------------------

struct NumberCase {
    const char* typed;  // the first line; the keys end with an empty line when it is asked again
    bool asked_again;
    const char* message;  // shown after the first line, or "" for none
    std::uint8_t stored;
};

// The limits themselves are allowed: 8 and 254 are stored, while 7 and 255 are refused. A refused
// line brings the value and the prompt again, and the empty line that follows keeps 24. Leading
// blanks are passed over, but a sign or a trailing letter makes the entry no number.
TEST_F(FieldOpcodes, EditByteStoresOnlyANumberWithinItsLimits) {
    const std::vector<NumberCase> cases = {
        {"300", true, "Out of range...must be 8-254", 24},
        {"7", true, "Out of range...must be 8-254", 24},
        {"255", true, "Out of range...must be 8-254", 24},
        {"12x", true, "Not a number", 24},
        {"-1", true, "Not a number", 24},
        {"8", false, "", 8},
        {"254", false, "", 254},
        {"  42", false, "", 42},
        {"", false, "", 24},
    };
    for (const NumberCase& c : cases) {
        load(Script{}.op(Opcode::EDITBYTE).w(label::HITE).b(8).b(254),
             std::string("\"") + c.typed + "\" RET" + (c.asked_again ? " RET" : ""));
        at(label::HITE) = 24;
        step();
        const std::string shown = screen();
        EXPECT_EQ(at(label::HITE), c.stored) << c.typed;
        EXPECT_EQ(occurrences(shown, "Currently:  24"), c.asked_again ? 2 : 1) << c.typed << "\n" << shown;
        // The search text must not be empty, so cases without a message leave this check out.
        if (*c.message != '\0') {
            EXPECT_EQ(occurrences(shown, c.message), 1) << c.typed << "\n" << shown;
        }
        // The expected count is taken from the message itself: 1 when it has this wording,
        // otherwise 0. A case that expects one message thereby also proves that the other did not
        // appear.
        EXPECT_EQ(occurrences(shown, "Out of range"), occurrences(c.message, "Out of range")) << c.typed;
        EXPECT_EQ(occurrences(shown, "Not a number"), occurrences(c.message, "Not a number")) << c.typed;
        // One opcode byte, a two-byte address and two one-byte limits make 5. The position moves
        // on even when the value was kept.
        EXPECT_EQ(machine->state().position, 5) << c.typed;
    }
}

// Compares the whole screen, so a change in the blank rows, the two blanks after the colon or the
// wording fails here. The second prompt stands last because its answer is an empty line.
TEST_F(FieldOpcodes, EditByteLaysOutTheValueThePromptAndTheMessage) {
    load(Script{}.op(Opcode::EDITBYTE).w(label::HITE).b(8).b(254), "\"300\" RET RET");
    at(label::HITE) = 24;
    step();
    EXPECT_EQ(screen(),
              "\n"
              "\n"
              "Currently:  24\n"
              "Enter new value (RETURN for no change): 300\n"
              "Out of range...must be 8-254\n"
              "\n"
              "Currently:  24\n"
              "Enter new value (RETURN for no change):");
}

// The fifth 9 is not taken into the line, so the number tested is 9999. It is still above 255, and
// the item keeps 24.
TEST_F(FieldOpcodes, EditByteTakesAtMostFourCharactersSo9999IsTheLargest) {
    load(Script{}.op(Opcode::EDITBYTE).w(label::HITE).b(0).b(255), "\"99999\" RET RET");
    at(label::HITE) = 24;
    step();
    const std::string shown = screen();
    EXPECT_NE(shown.find("change): 9999\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Out of range...must be 0-255"), std::string::npos) << shown;
    EXPECT_EQ(at(label::HITE), 24);
}

// 65536 and 70000 do not fit in sixteen bits. Cut down to a word they would become 0 and 4464,
// both within the limits, so the range test has to see the full number.
TEST_F(FieldOpcodes, EditWordTakesTheWholeSixteenBitsButNothingLarger) {
    const std::vector<NumberCase> cases = {
        {"65535", false, "", 0},
        {"70000", true, "Out of range...must be 0-65535", 0},
        {"65536", true, "Out of range...must be 0-65535", 0},
    };
    for (const NumberCase& c : cases) {
        load(Script{}.op(Opcode::EDITWORD).w(label::HITE).w(0).w(65535),
             std::string("\"") + c.typed + "\" RET" + (c.asked_again ? " RET" : ""));
        // The bytes 34 12 are the word 0x1234, shown as 4660. The AA behind them must survive,
        // since the editor may write two bytes only.
        poke(label::HITE, {0x34, 0x12, 0xAA});
        step();
        const std::string shown = screen();
        EXPECT_EQ(occurrences(shown, "Currently:  4660"), c.asked_again ? 2 : 1) << c.typed;
        if (c.asked_again) {
            EXPECT_EQ(occurrences(shown, c.message), 1) << c.typed << "\n" << shown;
            EXPECT_EQ(peek(label::HITE, 3), (Bytes{0x34, 0x12, 0xAA})) << c.typed;
        } else {
            EXPECT_EQ(peek(label::HITE, 3), (Bytes{0xFF, 0xFF, 0xAA})) << c.typed;
        }
        EXPECT_EQ(machine->state().position, 7) << c.typed;
    }
}

// 299 and 40001 each lie one outside the limits. The limit 300 is stored as 2C 01; read in the
// wrong order it would be 11265 and the message would show that number. The accepted 1000 is
// 0x03E8 and is stored as E8 03.
TEST_F(FieldOpcodes, EditWordReadsItsLimitsLittleEndianAndStoresLittleEndian) {
    load(Script{}.op(Opcode::EDITWORD).w(label::HITE).w(300).w(40000), "\"299\" RET \"40001\" RET \"1000\" RET");
    step();
    const std::string shown = screen();
    EXPECT_EQ(occurrences(shown, "Out of range...must be 300-40000"), 2) << shown;
    EXPECT_EQ(peek(label::HITE, 2), (Bytes{0xE8, 0x03}));
}

// The item's high byte would lie behind the buffer. It counts as 0 when the value is shown, so the
// screen says 7. The entry 258 is 0x0102; writing just its low byte would leave 2 in place of 7,
// so the write is dropped as a whole.
TEST_F(FieldOpcodes, AWordItemThatTheBufferHoldsOnlyHalfOfIsNotWritten) {
    load(Script{}.op(Opcode::EDITWORD).w(kLastAddress).w(0).w(65535), "\"258\" RET");
    at(kLastAddress) = 7;
    step();
    EXPECT_NE(screen().find("Currently:  7\n"), std::string::npos) << screen();
    EXPECT_EQ(at(kLastAddress), 7);
}

// ^C in a line ends the program straight from the instruction, without the request that a yes/no
// question throws. The characters typed so far are discarded and the item keeps 24.
TEST_F(FieldOpcodes, ControlCDuringLineInputEndsTheProgramWithoutTheCancelMessage) {
    load(Script{}.op(Opcode::EDITBYTE).w(label::HITE).b(8).b(254), "\"1\" ^C");
    at(label::HITE) = 24;
    EXPECT_EQ(step_to_end(), 0);
    EXPECT_EQ(at(label::HITE), 24);
    EXPECT_EQ(screen().find(kCancelled), std::string::npos);
}

// --- EDITCHAR ----------------------------------------------------------------

TEST_F(FieldOpcodes, EditCharShowsTheCharacterAndStoresItAsTyped) {
    // A control character is shown with a caret and the character 0x40 above it, so 1B gives ^[. A
    // printable one stands in quotes, and C4 appears as two hex digits. An empty line keeps the
    // item, and the byte after it, 55, must not change.
    struct Case {
        std::uint8_t current;
        const char* keys;
        const char* shown;
        std::uint8_t stored;
    };
    const std::vector<Case> cases = {
        {0x1B, "\"a\" RET", "Currently:  ^[\n", 'a'},  {'A', "\"z\" RET", "Currently:  \"A\"", 'z'},
        {0xC4, "\"Q\" RET", "Currently:  C4\n", 'Q'},  {'A', "RET", "Currently:  \"A\"", 'A'},
        {'A', "\"xy\" RET", "Currently:  \"A\"", 'x'},  // a line of one character
    };
    for (const Case& c : cases) {
        load(Script{}.op(Opcode::EDITCHAR).w(label::HITE), c.keys);
        poke(label::HITE, {c.current, 0x55});
        step();
        const std::string shown = screen();
        EXPECT_NE(shown.find(c.shown), std::string::npos) << c.keys << "\n" << shown;
        EXPECT_NE(shown.find("Enter new value (RETURN for no change):"), std::string::npos) << c.keys;
        EXPECT_EQ(peek(label::HITE, 2), (Bytes{c.stored, 0x55})) << c.keys;
        EXPECT_EQ(machine->state().position, 3);
    }
}

// --- TOGGLE and TOGGLEBIT ----------------------------------------------------

struct FlagCase {
    std::uint8_t current;
    const char* answer;
    const char* question;  // with the echoed answer
    std::uint8_t stored;
};

// Any value other than 0 counts as ON, so 01 and 7F ask the same question. Yes stores exactly 00
// or FF, but No leaves the byte as it was: 01 stays 01 and is not turned into FF. RETURN counts as
// No, and the answer is echoed in upper case.
TEST_F(FieldOpcodes, ToggleAsksByTheFlagsStateAndStoresOnlyZeroOrFF) {
    const std::vector<FlagCase> cases = {
        {0x01, "\"Y\"", "Change ON to OFF? Y", 0x00}, {0x7F, "\"y\"", "Change ON to OFF? Y", 0x00},
        {0x00, "\"Y\"", "Change OFF to ON? Y", 0xFF}, {0x01, "\"n\"", "Change ON to OFF? N", 0x01},
        {0x00, "RET", "Change OFF to ON? N", 0x00},
    };
    for (const FlagCase& c : cases) {
        load(Script{}.op(Opcode::TOGGLE).w(label::HITE), c.answer);
        at(label::HITE) = c.current;
        step();
        EXPECT_EQ(screen(), std::string("\n\n") + c.question) << c.answer;
        EXPECT_EQ(at(label::HITE), c.stored) << int{c.current} << " " << c.answer;
        EXPECT_EQ(machine->state().position, 3);
    }
}

// The state comes from the masked bit and not from the whole byte: 01 is nonzero, yet with mask 04
// it is OFF. Yes flips that bit alone, so 05 becomes 01 and FB becomes FF. The mask byte makes the
// instruction 4 bytes long.
TEST_F(FieldOpcodes, ToggleBitFlipsOnlyTheBitsOfItsMask) {
    const std::vector<FlagCase> cases = {
        {0x05, "\"Y\"", "Change ON to OFF? Y", 0x01},
        {0x01, "\"Y\"", "Change OFF to ON? Y", 0x05},
        {0xFB, "\"Y\"", "Change OFF to ON? Y", 0xFF},
        {0x05, "\"N\"", "Change ON to OFF? N", 0x05},
    };
    for (const FlagCase& c : cases) {
        load(Script{}.op(Opcode::TOGGLEBIT).w(label::HITE).b(0x04), c.answer);
        at(label::HITE) = c.current;
        step();
        EXPECT_EQ(screen(), std::string("\n\n") + c.question) << int{c.current};
        EXPECT_EQ(at(label::HITE), c.stored) << int{c.current};
        EXPECT_EQ(machine->state().position, 4);
    }
}

// At a question the two keys throw different requests, ^C to cancel and ^X to close. With step()
// they reach the caller, so the test can tell them apart before anything turns them into an exit.
TEST_F(FieldOpcodes, TheAbortKeysAtAYesNoQuestionLeaveTheItemAlone) {
    load(Script{}.op(Opcode::TOGGLE).w(label::HITE), "^C");
    at(label::HITE) = 0x01;
    EXPECT_THROW(step(), console::CancelRequested);
    EXPECT_EQ(at(label::HITE), 0x01);

    load(Script{}.op(Opcode::EDITSTR).w(label::HITE).b(10).b(1), "^X");
    poke(label::HITE, {2, 'H', 'P'});
    EXPECT_THROW(step(), console::ClosingRequested);
    EXPECT_EQ(peek(label::HITE, 3), (Bytes{2, 'H', 'P'}));
}

// Here run() drives the script instead of step(), and the cancel request leads to the exit with
// its message. The flag byte still holds 05 afterwards.
TEST_F(FieldOpcodes, ControlCAtAYesNoQuestionOfARunningMachineTakesTheCancelExit) {
    load(Script{}.op(Opcode::TOGGLEBIT).w(label::HITE).b(0x04), "^C");
    at(label::HITE) = 0x05;
    try {
        machine->run();
    } catch (const platform::ProgramTermination& end) {
        EXPECT_EQ(end.status, 0);
    }
    EXPECT_NE(screen().find(kCancelled), std::string::npos) << screen();
    EXPECT_EQ(at(label::HITE), 0x05);
}

// --- INPUTSTR ----------------------------------------------------------------

struct StringCase {
    // The storage form: 0 is the text and a zero byte, 1 is a count and the text, 2 is a count,
    // the text and a zero byte, and 3 is the text, 0D 0A and a zero byte.
    std::uint8_t mode;
    const char* typed;
    Bytes stored;
};

// An empty line is stored too, with whatever its mode puts around the text: one zero byte in modes
// 0 and 1, two in mode 2, and 0D 0A 00 in mode 3.
TEST_F(FieldOpcodes, InputStrStoresTheLineInItsModeAndNothingAfterIt) {
    const std::vector<StringCase> cases = {
        {0, "HP", {'H', 'P', 0x00}},
        {1, "HP", {0x02, 'H', 'P'}},
        {2, "HP", {0x02, 'H', 'P', 0x00}},
        {3, "HP", {'H', 'P', 0x0D, 0x0A, 0x00}},
        {0, "", {0x00}},
        {1, "", {0x00}},
        {2, "", {0x00, 0x00}},
        {3, "", {0x0D, 0x0A, 0x00}},
    };
    for (const StringCase& c : cases) {
        load(Script{}.op(Opcode::INPUTSTR).w(label::HITE).b(10).b(c.mode), std::string("\"") + c.typed + "\" RET");
        poke(label::HITE, Bytes(12, 0xEE));
        step();
        Bytes expected = c.stored;
        // The item is filled with EE beforehand, so one EE right behind the stored bytes shows
        // that the write stopped there.
        expected.push_back(0xEE);
        EXPECT_EQ(peek(label::HITE, expected.size()), expected) << int{c.mode} << " \"" << c.typed << "\"";
        EXPECT_EQ(machine->state().position, 5);
    }
}

// With a maximum of 3, D and E are neither echoed nor stored, and the count byte is 3. The screen
// holds the echo alone, since this opcode shows no prompt or old value.
TEST_F(FieldOpcodes, InputStrPrintsNothingAndIsBoundedByItsMaximum) {
    load(Script{}.op(Opcode::INPUTSTR).w(label::HITE).b(3).b(1), "\"ABCDE\" RET");
    poke(label::HITE, Bytes(6, 0xEE));
    step();
    EXPECT_EQ(screen(), "ABC");
    EXPECT_EQ(peek(label::HITE, 5), (Bytes{3, 'A', 'B', 'C', 0xEE}));
}

// In mode 3 "HP" takes five bytes, and only two are left in the buffer. The string is not cut to
// fit: neither of the last two bytes changes.
TEST_F(FieldOpcodes, AStringThatWouldRunPastTheImageBufferIsNotStored) {
    load(Script{}.op(Opcode::INPUTSTR).w(kLastAddress - 1).b(10).b(3), "\"HP\" RET");
    poke(kLastAddress - 1, {0x11, 0x22});
    step();
    EXPECT_EQ(peek(kLastAddress - 1, 2), (Bytes{0x11, 0x22}));
}

// The bad mode ends the program from within step() itself, so no run() is needed to see the cancel
// message. The item keeps the 0 of the fresh image.
TEST_F(FieldOpcodes, AStringModeAboveThreeTakesTheCancelExit) {
    for (const Opcode opcode : {Opcode::INPUTSTR, Opcode::EDITSTR}) {
        load(Script{}.op(opcode).w(label::HITE).b(10).b(4), "\"HP\" RET");
        EXPECT_EQ(step_to_end(), 0);
        EXPECT_NE(screen().find(kCancelled), std::string::npos);
        EXPECT_EQ(at(label::HITE), 0);
    }
}

// --- EDITSTR -----------------------------------------------------------------

TEST_F(FieldOpcodes, EditStrShowsTheValueOfEachModeWithTheQuestionOnTheSameRow) {
    struct Case {
        std::uint8_t mode;
        Bytes current;
        const char* shown;
    };
    // The mode decides where the value ends. In mode 1 the count 2 keeps the x off the screen, and
    // a count of 0 means None even with HP behind it. Modes 0 and 3 stop at the zero byte, and the
    // 0D 0A of mode 3 adds no extra row.
    const std::vector<Case> cases = {
        {1, {0x02, 'H', 'P', 'x'}, "Currently:  HP"},  {1, {0x00, 'H', 'P'}, "Currently:  None"},
        {2, {0x02, 'H', 'P', 0x00}, "Currently:  HP"}, {0, {'H', 'P', 0x00, 'x'}, "Currently:  HP"},
        {0, {0x00, 'x'}, "Currently:  None"},          {3, {'H', 'P', 0x0D, 0x0A, 0x00}, "Currently:  HP"},
        {3, {0x00, 'x'}, "Currently:  None"},
    };
    for (const Case& c : cases) {
        load(Script{}.op(Opcode::EDITSTR).w(label::HITE).b(10).b(c.mode), "\"N\"");
        poke(label::HITE, c.current);
        step();
        EXPECT_EQ(screen(), std::string("\n\n") + c.shown + "\n\nDo you want to change this? N") << int{c.mode};
        EXPECT_EQ(peek(label::HITE, c.current.size()), c.current) << int{c.mode};
        EXPECT_EQ(machine->state().position, 5);
    }
}

// After Yes an empty line is a new value, unlike in the number and character editors, where it
// means no change. In mode 1 it stores the count 0 and leaves the EE behind it alone.
TEST_F(FieldOpcodes, EditStrYesThenAnEmptyLineEmptiesTheItem) {
    load(Script{}.op(Opcode::EDITSTR).w(label::HITE).b(10).b(1), "\"y\" RET");
    poke(label::HITE, {0x00, 0xEE});
    step();
    const std::string shown = screen();
    EXPECT_NE(shown.find("Currently:  None"), std::string::npos) << shown;
    EXPECT_NE(shown.find("this? Y\nEnter new value:"), std::string::npos) << shown;
    EXPECT_EQ(peek(label::HITE, 2), (Bytes{0x00, 0xEE}));

    // The new value is just 0D 0A 00 and covers the first three bytes. The 0A 00 after it is the
    // tail of the old "HP" value, which is not cleared.
    load(Script{}.op(Opcode::EDITSTR).w(label::HITE).b(10).b(3), "\"Y\" RET");
    poke(label::HITE, {'H', 'P', 0x0D, 0x0A, 0x00, 0xEE});
    step();
    EXPECT_EQ(peek(label::HITE, 6), (Bytes{0x0D, 0x0A, 0x00, 0x0A, 0x00, 0xEE}));
}

// The maximum of 4 limits the typed text and not the stored size: "LQ1500" is cut to "LQ15", and
// the 0D 0A 00 of mode 3 brings the item to seven bytes.
TEST_F(FieldOpcodes, EditStrYesStoresTheNewLineInTheItemsMode) {
    load(Script{}.op(Opcode::EDITSTR).w(label::HITE).b(4).b(3), "\"Y\" \"LQ1500\" RET");
    poke(label::HITE, {'H', 'P', 0x0D, 0x0A, 0x00, 0xEE, 0xEE, 0xEE, 0xEE});
    step();
    EXPECT_EQ(peek(label::HITE, 9), (Bytes{'L', 'Q', '1', '5', 0x0D, 0x0A, 0x00, 0xEE, 0xEE}));
}

// --- PRINTCNT ----------------------------------------------------------------

TEST_F(FieldOpcodes, PrintCntFollowsReferencesAndEndsOnALoop) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint16_t, Bytes>> image;
        const char* shown;
    };
    // A count of FF is no length but marks a reference: the next two bytes, low byte first, are
    // the address of another counted string, so FF 00 04 leads to 0x0400. References may follow
    // one another, and a loop ends with nothing printed. The count 5 near the buffer's end prints
    // only the two characters that exist.
    const std::vector<Case> cases = {
        {"direct", {{0x0300, {3, 'a', 'b', 'c', 'd'}}}, "abc"},
        {"through character output", {{0x0300, {3, 'a', 0x02, 'b'}}}, "a\nb"},
        {"empty", {{0x0300, {0, 'a'}}}, ""},
        {"one reference", {{0x0300, {0xFF, 0x00, 0x04}}, {0x0400, {2, 'H', 'P'}}}, "HP"},
        {"two references", {{0x0300, {0xFF, 0x00, 0x04}}, {0x0400, {0xFF, 0x00, 0x05}}, {0x0500, {2, 'L', 'Q'}}}, "LQ"},
        {"a reference to itself", {{0x0300, {0xFF, 0x00, 0x03}}}, ""},
        {"a loop of two", {{0x0300, {0xFF, 0x00, 0x04}}, {0x0400, {0xFF, 0x00, 0x03}}}, ""},
        {"a count past the buffer's end", {{kLastAddress - 2, {5, 'x', 'y'}}}, "xy"},
    };
    for (const Case& c : cases) {
        // The first entry is where the instruction starts; the others are reached only through
        // references.
        const std::uint16_t first = c.image.front().first;
        load(Script{}.op(Opcode::PRINTCNT).w(first));
        for (const auto& [address, bytes] : c.image) poke(address, bytes);
        step();
        EXPECT_EQ(screen(), c.shown) << c.what;
        EXPECT_EQ(machine->state().position, 3) << c.what;
    }
}

// --- SETPTR, PUTSTR, PUTBLK ----------------------------------------------------

TEST_F(FieldOpcodes, SetPtrAcceptsOnlyTheWriteWindow) {
    // The window runs from LGLDRV to the buffer's last byte, both included. Any address outside it
    // takes the cancel exit before the pointer is set, so the pointer keeps its initial 0. An
    // accepted address is kept as a buffer offset.
    struct Case {
        std::uint16_t address;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {0x0000, false},       {label::UDATE, false}, {label::LGLDRV - 1, false},
        {label::LGLDRV, true}, {kLastAddress, true},  {kLastAddress + 1, false},
        {0xFFFF, false},
    };
    for (const Case& c : cases) {
        load(Script{}.op(Opcode::SETPTR).w(c.address));
        if (c.accepted) {
            step();
            EXPECT_EQ(run->patch_pointer.value, c.address + userarea::kImageOffset) << c.address;
            EXPECT_EQ(machine->state().position, 3);
        } else {
            EXPECT_EQ(step_to_end(), 0) << c.address;
            EXPECT_NE(screen().find(kCancelled), std::string::npos) << c.address;
            EXPECT_EQ(run->patch_pointer.value, 0) << c.address;
        }
    }
}

// PUTSTR writes the text without its count byte and moves the pointer past it. After "AB" and "C"
// the pointer has moved by 3, and the EE in the fourth byte is untouched.
TEST_F(FieldOpcodes, TwoPutStrsAfterOneSetPtrWriteOneBehindTheOther) {
    Script script;
    // The three instructions take 3 bytes each, so the strings start at 9. "AB" with its count
    // fills 9 to 11, which puts "C" at 12.
    script.op(Opcode::SETPTR).w(0x0200).op(Opcode::PUTSTR).w(9).op(Opcode::PUTSTR).w(12);
    script.counted("AB").counted("C");
    load(script);
    poke(0x0200, Bytes(4, 0xEE));
    step();
    step();
    EXPECT_EQ(machine->state().position, 6);
    step();
    EXPECT_EQ(machine->state().position, 9);
    EXPECT_EQ(peek(0x0200, 4), (Bytes{'A', 'B', 'C', 0xEE}));
    EXPECT_EQ(run->patch_pointer.value, 0x0200 + userarea::kImageOffset + 3);
}

// The pointer starts two bytes before the buffer's end. "ABC" needs three and is left out whole,
// and a refused string leaves the pointer in place, so the later "AB" still fits exactly.
TEST_F(FieldOpcodes, PutStrWritesNothingThatWouldPassTheBufferEnd) {
    Script script;
    const std::uint16_t abc = 20;
    const std::uint16_t ab = 24;
    const std::uint16_t empty = 27;
    const std::uint16_t cut_off = 28;  // a count of 9 with only 2 bytes behind it
    script.op(Opcode::SETPTR).w(kLastAddress - 1);
    script.op(Opcode::PUTSTR).w(abc).op(Opcode::PUTSTR).w(empty).op(Opcode::PUTSTR).w(cut_off);
    script.op(Opcode::PUTSTR).w(ab).op(Opcode::PUTSTR).w(ab);
    // Six instructions of 3 bytes end at 18. The two padding bytes below bring the strings to the
    // offsets declared above.
    ASSERT_EQ(script.here(), abc - 2);
    script.b(0).b(0).counted("ABC").counted("AB").counted("").b(9).b('x').b('y');
    load(script);
    poke(kLastAddress - 1, {0x11, 0x22});
    const std::uint16_t pointer = kLastAddress - 1 + userarea::kImageOffset;
    // These four steps are the SETPTR, the string that is too long, the empty one and the one
    // whose count exceeds its bytes. None of the three strings may move the pointer or write
    // anything.
    for (int i = 0; i < 4; ++i) {
        step();
        EXPECT_EQ(run->patch_pointer.value, pointer) << i;
    }
    EXPECT_EQ(peek(kLastAddress - 1, 2), (Bytes{0x11, 0x22}));
    step();
    EXPECT_EQ(peek(kLastAddress - 1, 2), (Bytes{'A', 'B'}));
    EXPECT_EQ(run->patch_pointer.value, run->image.size());
    step();  // at the very end, nothing more fits
    EXPECT_EQ(run->patch_pointer.value, run->image.size());
    EXPECT_EQ(machine->state().position, 18);
}

// The block at offset 6 starts with a two-byte length. Taken as one byte, 300 would be 44 and the
// byte at 255 would stay 0. The last byte written is 299 % 256, which is 43, and the one after it
// must still be 0.
TEST_F(FieldOpcodes, PutBlkWritesItsWholeSixteenBitLength) {
    Script script;
    script.op(Opcode::SETPTR).w(0x0300).op(Opcode::PUTBLK).w(6).w(300);
    for (int i = 0; i < 300; ++i) script.b(static_cast<std::uint8_t>(i));
    load(script);
    step();
    step();
    EXPECT_EQ(run->patch_pointer.value, 0x0300 + userarea::kImageOffset + 300);
    EXPECT_EQ(at(0x0300 + 255), 255);
    EXPECT_EQ(at(0x0300 + 299), 299 % 256);
    EXPECT_EQ(at(0x0300 + 300), 0);
    EXPECT_EQ(machine->state().position, 6);
}

// One byte of room and a block of two: even the A that would fit is not written, and the pointer
// stays where SETPTR put it.
TEST_F(FieldOpcodes, PutBlkPastTheBufferEndWritesNothing) {
    Script script;
    script.op(Opcode::SETPTR).w(kLastAddress).op(Opcode::PUTBLK).w(6).w(2).b('A').b('B');
    load(script);
    step();
    step();
    EXPECT_EQ(at(kLastAddress), 0);
    EXPECT_EQ(run->patch_pointer.value, kLastAddress + userarea::kImageOffset);
}

// --- PATCHLIST -----------------------------------------------------------------

TEST_F(FieldOpcodes, PatchListWritesEachStringAtItsAddressAndPassesOverEmptyOnes) {
    Script script;
    script.op(Opcode::PATCHLIST);
    // Each pair is an address and the offset of a counted string, and an address of 0 ends the
    // list. Four pairs and the final word take 18 bytes after the opcode, which gives 19. RETURN
    // and ten zero bytes then fill up to 30, where "AB" begins.
    script.w(0x0200).w(30).w(0x0050).w(33).w(kLastAddress - 1).w(34).w(0x0300).w(38).w(0);
    ASSERT_EQ(script.here(), 19);
    script.op(Opcode::RETURN).b(0).b(0).b(0).b(0).b(0).b(0).b(0).b(0).b(0).b(0);
    script.counted("AB").counted("").counted("XYZ").counted("C");
    load(script);
    // The list carries its own addresses. A pointer set beforehand must come through unchanged, so
    // that PUTSTR can go on from it.
    run->patch_pointer = userarea::ImageOffset{0x0400};
    step();
    EXPECT_EQ(peek(0x0200, 3), (Bytes{'A', 'B', 0}));
    EXPECT_EQ(peek(0x0300, 2), (Bytes{'C', 0}));
    EXPECT_EQ(peek(kLastAddress - 1, 2), (Bytes{0, 0}));  // would run past the buffer: left out
    EXPECT_EQ(run->patch_pointer.value, 0x0400);
    EXPECT_EQ(machine->state().position, 19);
}

// A bad address is treated more strictly than a string that does not fit: it ends the program
// instead of being passed over. The pairs are written one by one, so "AB" at 0x0200 stays, and the
// third pair is never reached.
TEST_F(FieldOpcodes, PatchListCancelsAtAnAddressOutsideTheWindowKeepingEarlierPairs) {
    Script script;
    script.op(Opcode::PATCHLIST).w(0x0200).w(15).w(label::UDATE).w(15).w(0x0300).w(15).w(0);
    script.counted("AB");
    load(script);
    EXPECT_EQ(step_to_end(), 0);
    EXPECT_NE(screen().find(kCancelled), std::string::npos);
    EXPECT_EQ(peek(0x0200, 2), (Bytes{'A', 'B'}));
    EXPECT_EQ(peek(label::UDATE, 2), (Bytes{0, 0}));
    EXPECT_EQ(peek(0x0300, 2), (Bytes{0, 0}));
}

}  // namespace
}  // namespace qx::script
