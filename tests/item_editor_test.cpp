// The item editor and the address patcher, run as native routines over a run
// state of their own: the rows they show, the bytes they change, the row
// check at both ends of the image buffer, and the prompt that repeats.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "console/abort_keys.h"
#include "natives/native_routines.h"
#include "platform/termination.h"
#include "run/machine_host.h"
#include "run/run_state.h"
#include "script/machine.h"
#include "test_machine.h"

namespace qx::editors {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kImageOffset = 0x200;
const std::string kCancelled = "QXINSTAL cancelled";
const std::string kNotValidCharacter = "Not a valid character.";
const std::string kNoControlAfterQuote = "No control characters may follow a quote.";
const std::string kNotValidAddress = "Not a valid address.";

class ItemEditor : public ::testing::Test {
protected:
    // A fresh run with the keys given; the image buffer is all 0.
    void load(const std::string& keys) {
        pc = std::make_unique<qx::testing::TestMachine>(keys);
        run = std::make_unique<run::RunState>(pc->pc);
        data.space = space;
        host = std::make_unique<run::MachineHost>(*run);
        machine = std::make_unique<script::Machine>(host->environment(), data);
    }

    std::uint8_t& at(std::uint16_t address) { return run->image[static_cast<std::uint16_t>(address + kImageOffset)]; }
    void poke(std::uint16_t address, const Bytes& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) at(static_cast<std::uint16_t>(address + i)) = bytes[i];
    }
    Bytes peek(std::uint16_t address, std::size_t length) {
        Bytes bytes;
        for (std::size_t i = 0; i < length; ++i) bytes.push_back(at(static_cast<std::uint16_t>(address + i)));
        return bytes;
    }

    void edit_at(std::uint16_t address) {
        run->patch_pointer = userarea::ImageOffset{static_cast<std::uint16_t>(address + kImageOffset)};
        item_editor(*machine);
    }

    // Runs `routine` to the end of the program; returns the status.
    template <typename Routine>
    int run_to_end(Routine routine) {
        try {
            routine();
        } catch (const platform::ProgramTermination& end) {
            return end.status;
        }
        ADD_FAILURE() << "the routine returned";
        return -1;
    }

    std::vector<std::string> rows() const {
        std::vector<std::string> all;
        for (int r = 0; r < platform::kScreenRows; ++r) all.push_back(pc->row(r));
        return all;
    }

    std::string screen() const {
        std::string text;
        for (const std::string& row : rows()) text += row + "\n";
        return text;
    }

    // The screen rows that start with `prefix`.
    std::vector<std::string> rows_starting(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& row : rows())
            if (row.rfind(prefix, 0) == 0) found.push_back(row);
        return found;
    }

    // The row after the first one that starts with `prefix`: the entry line
    // under a row line.
    std::string row_after(const std::string& prefix) const {
        const std::vector<std::string> all = rows();
        for (std::size_t r = 0; r + 1 < all.size(); ++r)
            if (all[r].rfind(prefix, 0) == 0) return all[r + 1];
        ADD_FAILURE() << "no row starts with " << prefix << "\n" << screen();
        return {};
    }

    static int occurrences(const std::string& text, const std::string& part) {
        int count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }

    // Every key has been used: the next read would end the scripted run.
    void expect_no_keys_left() {
        try {
            machine->console().read_key();
            ADD_FAILURE() << "a key was left over";
        } catch (const platform::ProgramTermination& end) {
            EXPECT_EQ(end.status, 3);
        }
    }

    std::array<std::uint8_t, 4> space{};
    script::ScriptData data;
    std::unique_ptr<qx::testing::TestMachine> pc;
    std::unique_ptr<run::RunState> run;
    std::unique_ptr<run::MachineHost> host;
    std::unique_ptr<script::Machine> machine;
};

// --- rows and the row check ---------------------------------------------------

TEST_F(ItemEditor, ShowsTheHeaderAndARowOfHexValuesAndCharacters) {
    load("X");
    poke(0x0100, {'H', 'e', 'l', 'l', 'o', 0x00, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xFF, 0x0D, 'z', '.', '0'});
    edit_at(0x0100);
    const std::vector<std::string> shown = rows();
    EXPECT_EQ(shown[0], "Patch the user area byte by byte");
    EXPECT_EQ(shown[1], "");
    EXPECT_NE(shown[2].find("X"), std::string::npos);
    EXPECT_EQ(shown[7], "");
    EXPECT_EQ(shown[8], "0100 48 65 6C 6C 6F 00 1F 20 7E 7F 80 FF 0D 7A 2E 30 Hello.. ~....z.0");
    EXPECT_EQ(peek(0x0100, 5), (Bytes{'H', 'e', 'l', 'l', 'o'}));
}

TEST_F(ItemEditor, TheLastRowOfTheBufferIsEditedAndTheNextOneCancelsTheRun) {
    load("\"00112233445566778899aabbccddeeff\"");
    const int status = run_to_end([&] { edit_at(0x0E70); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(peek(0x0E70, 16),
              (Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}));
    EXPECT_EQ(rows_starting("0E70 ").size(), 1u) << screen();
    EXPECT_EQ(row_after("0E70 "), "     00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF ..\"3DUfw........");
    EXPECT_TRUE(rows_starting("0E80").empty()) << screen();
    EXPECT_EQ(occurrences(screen(), kCancelled), 1) << screen();
}

TEST_F(ItemEditor, AnAddressPastTheBufferIsAcceptedAndCancelledAtTheFirstRowCheck) {
    for (const char* typed : {"E71", "E80", "FDFF", "8000", "INIDOC+700"}) {
        load(std::string("\"") + typed + "\" RET");
        address_patcher(*machine);
        const int status = run_to_end([&] { item_editor(*machine); });
        EXPECT_EQ(status, 0) << typed;
        const std::string shown = screen();
        EXPECT_EQ(occurrences(shown, kCancelled), 1) << typed << "\n" << shown;
        EXPECT_EQ(rows()[0], "Patch the user area byte by byte") << typed;
        // No row line: the header's closing blank line is followed by the message.
        EXPECT_EQ(rows()[7], "") << typed;
        EXPECT_EQ(rows()[8], "") << typed;
        EXPECT_EQ(rows()[9], kCancelled) << typed;
    }
}

TEST_F(ItemEditor, TheHeaderAddressesShowTheProgramFilesOwnFirstBytes) {
    load("\"FE00\" RET X");
    for (int i = 0; i < 16; ++i) run->image[i] = static_cast<std::uint8_t>(i == 0 ? 'M' : i == 1 ? 'Z' : i);
    address_patcher(*machine);
    EXPECT_EQ(run->patch_pointer.value, 0);
    item_editor(*machine);
    EXPECT_EQ(rows_starting("FE00 "),
              (std::vector<std::string>{"FE00 4D 5A 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F MZ.............."}));
}

TEST_F(ItemEditor, RowsFollowEachOtherFromThePatchPointerUpward) {
    load("RET RET RET RET RET RET RET RET RET RET RET RET RET RET RET RET X");
    at(0xFFF0) = 0x12;  // position 0x1F0, the last row of the header
    at(0x0000) = 0x34;  // position 0x200, the first byte of the user area
    edit_at(0xFFF0);
    EXPECT_EQ(rows_starting("FFF0 12 00").size(), 1u) << screen();
    EXPECT_EQ(rows_starting("0000 34 00").size(), 1u) << screen();
    EXPECT_EQ(row_after("FFF0 "), "     12 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ................");
    EXPECT_EQ(at(0xFFF0), 0x12);
}

// --- byte entries ----------------------------------------------------------------

// Keys as the key script writes them: DEL there is the extended Del key, the
// erasing character 0x7F is the raw key 0x0E7F (Ctrl-Backspace).
struct EntryCase {
    const char* keys;
    Bytes stored;       // the first bytes of the row afterwards (it starts as 41 42 43 44)
    const char* entry;  // the entry line as shown, trailing blanks removed
};

TEST_F(ItemEditor, ByteEntriesStoreTypedValuesAndKeepOthers) {
    const std::vector<EntryCase> cases = {
        {"\"1f\" X", {0x1F, 0x42, 0x43, 0x44}, "     1F"},
        {"RET \"9\" \"a\" X", {0x41, 0x9A, 0x43, 0x44}, "     41 9A"},
        {"' a X", {0x61, 0x42, 0x43, 0x44}, "     'a"},
        {"' A ' SPACE ' ' ' ~ x", {0x41, 0x20, 0x27, 0x7E}, "     'A '  '' '~"},
        // an erased quote or digit starts the entry again
        {"' BS \"41\" ' 0x0E7F ' z X", {0x41, 0x7A, 0x43, 0x44}, "     41 'z"},
        {"5 BS 6 0x0E7F \"77\" X", {0x77, 0x42, 0x43, 0x44}, "     77"},
        // backspace on the row's first byte does nothing
        {"BS 0x0E7F BS \"12\" X", {0x12, 0x42, 0x43, 0x44}, "     12"},
        // backspace brings back the value the byte had when the row was shown
        {"\"11\" BS \"22\" BS X", {0x41, 0x42, 0x43, 0x44}, ""},
        {"\"11\" \"22\" \"33\" BS BS RET X", {0x11, 0x42, 0x43, 0x44}, "     11 42"},
        {"RET \"EE\" BS BS \"DD\" X", {0xDD, 0x42, 0x43, 0x44}, "     DD"},
    };
    for (const EntryCase& c : cases) {
        load(c.keys);
        poke(0x0200, {0x41, 0x42, 0x43, 0x44});
        edit_at(0x0200);
        EXPECT_EQ(peek(0x0200, 4), c.stored) << c.keys;
        EXPECT_EQ(row_after("0200 "), c.entry) << c.keys << "\n" << screen();
        EXPECT_EQ(occurrences(screen(), kNotValidCharacter), 0) << c.keys;
        expect_no_keys_left();
    }
}

struct InvalidCase {
    const char* keys;  // each ends with the key that answers the press-a-key prompt
    const std::string& message;
};

TEST_F(ItemEditor, AnInvalidKeyLeavesForTheMenuAndTheHalfTypedByteKeepsItsValue) {
    const std::vector<InvalidCase> cases = {
        {"\"12\" G SPACE", kNotValidCharacter},
        {"\"12\" SPACE SPACE", kNotValidCharacter},
        {"\"12\" 4 X SPACE", kNotValidCharacter},
        {"\"12\" 4 x SPACE", kNotValidCharacter},
        {"\"12\" 4 . SPACE", kNotValidCharacter},
        {"\"12\" 4 RET SPACE", kNotValidCharacter},
        {"\"12\" 4 ' SPACE", kNotValidCharacter},
        {"\"12\" ' ^A SPACE", kNoControlAfterQuote},
        {"\"12\" ' RET SPACE", kNoControlAfterQuote},
        {"\"12\" ' 0x00E1 SPACE", kNoControlAfterQuote},
        // an extended key is 0, then its scan code: the 0 is the invalid
        // character and the scan code answers the prompt
        {"\"12\" UP", kNotValidCharacter},
        {"\"12\" 4 F1", kNotValidCharacter},
        {"\"12\" 4 DEL", kNotValidCharacter},  // the extended Del key is not the erasing 0x7F
        {"\"12\" ' LEFT", kNoControlAfterQuote},
    };
    for (const InvalidCase& c : cases) {
        load(c.keys);
        poke(0x0300, {0x41, 0x42, 0x43});
        edit_at(0x0300);
        EXPECT_EQ(peek(0x0300, 3), (Bytes{0x12, 0x42, 0x43})) << c.keys;
        const std::string shown = screen();
        EXPECT_EQ(occurrences(shown, c.message), 1) << c.keys << "\n" << shown;
        EXPECT_EQ(occurrences(shown, kNotValidCharacter) + occurrences(shown, kNoControlAfterQuote), 1) << c.keys;
        EXPECT_EQ(occurrences(shown, "Press any key to continue:"), 1) << c.keys;
        expect_no_keys_left();
    }
}

TEST_F(ItemEditor, AnExtendedKeyAtThePromptLeavesItsScanCodeForTheMenu) {
    // The 0 answers the prompt; the scan code is the next key read, as at
    // every other key wait.
    load("G UP");
    edit_at(0x0300);
    EXPECT_EQ(occurrences(screen(), kNotValidCharacter), 1) << screen();
    EXPECT_EQ(machine->console().read_key(), 0x48);
    expect_no_keys_left();
}

TEST_F(ItemEditor, ADotShowsTheRowsAgainFromThePatchPointer) {
    // The first row is typed and left; on the second a byte is typed and the
    // dot starts again. The rows shown again are taken afresh: backspace
    // then brings back what was typed before the dot.
    load("\"12\" RET RET RET RET RET RET RET RET RET RET RET RET RET RET RET \"55\" . \"66\" BS X");
    edit_at(0x0100);
    EXPECT_EQ(at(0x0100), 0x12);
    EXPECT_EQ(at(0x0110), 0x55);
    EXPECT_EQ(rows()[0], "Patch the user area byte by byte");
    EXPECT_EQ(rows_starting("0100 "),
              (std::vector<std::string>{"0100 12 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ................"}));
    EXPECT_TRUE(rows_starting("0110 ").empty()) << screen();
}

TEST_F(ItemEditor, BackspaceNeverGoesBackIntoThePreviousRow) {
    load("\"41\" RET RET RET RET RET RET RET RET RET RET RET RET RET RET RET BS \"AB\" X");
    edit_at(0x0100);
    EXPECT_EQ(at(0x0100), 0x41);
    EXPECT_EQ(at(0x0110), 0xAB);
    EXPECT_EQ(row_after("0100 "), "     41 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 A...............");
    EXPECT_EQ(row_after("0110 "), "     AB");
}

TEST_F(ItemEditor, TheReprintAfterTheRowShowsTheNewValuesByTheSameRule) {
    load("\"1F\" ' ~ \"7F\" \"80\" \"41\" RET RET RET RET RET RET RET RET RET RET RET X");
    poke(0x0400, {0x41, 0x42, 0x43, 0x44, 0x00, 0x20, 0xFF});
    edit_at(0x0400);
    EXPECT_EQ(rows_starting("0400 "),
              (std::vector<std::string>{"0400 41 42 43 44 00 20 FF 00 00 00 00 00 00 00 00 00 ABCD. .........."}));
    EXPECT_EQ(row_after("0400 "), "     1F '~ 7F 80 41 20 FF 00 00 00 00 00 00 00 00 00 .~..A ..........");
    EXPECT_EQ(peek(0x0400, 5), (Bytes{0x1F, 0x7E, 0x7F, 0x80, 0x41}));
    // The next row follows after a blank line.
    EXPECT_EQ(rows_starting("0410 ").size(), 1u) << screen();
}

TEST_F(ItemEditor, TheAbortKeysLeaveThroughTheirOwnWays) {
    load("\"12\" ^C");
    EXPECT_THROW(edit_at(0x0100), console::CancelRequested);
    EXPECT_EQ(at(0x0100), 0x12);
    load("\"1\" ^X");
    EXPECT_THROW(edit_at(0x0100), console::ClosingRequested);
    load("G ^C");
    EXPECT_THROW(edit_at(0x0100), console::CancelRequested);
}

// --- the address patcher -----------------------------------------------------------

struct PatcherCase {
    const char* typed;
    std::uint16_t position;
};

TEST_F(ItemEditor, ThePatcherPointsThePatchPointerAtThePositionOfTheAddress) {
    const std::vector<PatcherCase> cases = {
        {"INIDOC+9", 0x0A16}, {"80D", 0x0A0D}, {"hite", 0x03E6}, {"fe00", 0x0000},
        {"FFFF", 0x01FF},     {"E7F", 0x107F}, {"FDFF", 0xFFFF}, {"E71", 0x1071},
    };
    for (const PatcherCase& c : cases) {
        load(std::string("\"") + c.typed + "\" RET");
        address_patcher(*machine);
        EXPECT_EQ(run->patch_pointer.value, c.position) << c.typed;
        EXPECT_EQ(occurrences(screen(), kNotValidAddress), 0) << c.typed;
    }
}

TEST_F(ItemEditor, ThePatcherAsksAgainOnAnEmptyLineAndOnAnInvalidEquation) {
    load("RET \"12G\" RET \"  \" RET \"10/0\" RET \"INIDOC+9\" RET");
    run->patch_pointer = userarea::ImageOffset{0x0777};
    address_patcher(*machine);
    EXPECT_EQ(run->patch_pointer.value, 0x0A16);
    const std::string shown = screen();
    EXPECT_EQ(occurrences(shown, kNotValidAddress), 4) << shown;
    EXPECT_EQ(occurrences(shown, "as a label or in hex"), 5) << shown;
    expect_no_keys_left();
}

TEST_F(ItemEditor, ThePatcherTakesAtMost77Characters) {
    // The 78th character is refused; the line is the hex number of 77 digits.
    load("\"" + std::string(76, '0') + "12\" RET");
    address_patcher(*machine);
    EXPECT_EQ(run->patch_pointer.value, 0x0201);
}

}  // namespace
}  // namespace qx::editors
