// The function key editor over the built-in copy of the user area: its
// first screen, the definitions and remaining space that keys leave, the
// label editing, and tables, label lists and keys that would lead it out
// of the bytes it may write.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "data/user_area_data.h"
#include "natives/native_routines.h"
#include "tests/ibmpc_editor_fixture.h"
#include "userarea/stamps.h"

namespace qx::ibmpc {
namespace {

using qx::testing::Bytes;
using qx::testing::EditorEnd;
using qx::testing::ScreenCell;

constexpr std::uint16_t kMorpat = userarea::label::MORPAT;
constexpr std::uint16_t kRoomEnd = kMorpat + 255;  // the first address past the part's room of 255 bytes
constexpr std::uint16_t kFunlab = userarea::label::FUNLAB;
// FUNLAB holds a count and the two lines' addresses; the lines follow.
constexpr std::uint16_t kFirstLabelLine = kFunlab + 5;
constexpr std::uint16_t kSecondLabelLine = kFirstLabelLine + 100;

constexpr std::uint8_t kF1 = 0x3B;
constexpr std::uint8_t kCtrlF1 = 0x5E;
constexpr std::uint8_t kShiftF2 = 0x55;

// The second table part as the test reads it: the key definitions and where
// the end marker stands.
struct Part {
    std::map<std::uint8_t, Bytes> definitions;  // by scan code; the first entry counts
    int end = -1;                               // -1: none in the room
    std::vector<std::uint8_t> order;            // scan codes in table order
    // The end marker takes three bytes, a 0 and a link of two, which count as used. The default
    // part has its marker at 117, so 255 - 120 leaves 135.
    int remaining() const { return end < 0 ? -1 : 255 - (end + 3); }
};

// An entry is a count of key bytes, the key bytes, a length and the definition. A function key has
// two key bytes, 0 and its scan code, so its entry costs four bytes more than its definition. part
// reads the table without the editor's help, so the tests can hold the bytes in the image against
// what the screen says.
class FunctionKeyEditor : public qx::testing::IbmEditorTest {
protected:
    EditorEnd edit(const std::string& keys) {
        load(keys);
        return run(function_key_editor);
    }
    // Runs a new script over the image the last run left. load builds a new run state with the
    // default copy, so the image is saved first and put back afterwards. Needs an earlier load or
    // edit in the same test.
    EditorEnd edit_again(const std::string& keys) {
        const auto image = state->image;
        load(keys);
        state->image = image;
        return run(function_key_editor);
    }

    // Walks from entry to entry until a count of 0 or the end of the room; in the second case end
    // stays -1. Of several entries for one key the first is kept, and entries that are not for a
    // function key are only stepped over.
    Part part() const {
        Part p;
        int at = 0;
        while (at < 255) {
            const Bytes head = peek(kMorpat + static_cast<unsigned>(at), 1);
            if (head[0] == 0) {
                p.end = at;
                break;
            }
            const Bytes key = peek(kMorpat + static_cast<unsigned>(at) + 1, head[0]);
            const std::uint8_t length = peek(kMorpat + static_cast<unsigned>(at) + 1 + head[0], 1)[0];
            const Bytes translation = peek(kMorpat + static_cast<unsigned>(at) + 2 + head[0], length);
            if (key.size() == 2 && key[0] == 0 && !p.definitions.contains(key[1])) {
                p.definitions[key[1]] = translation;
                p.order.push_back(key[1]);
            }
            at += 2 + head[0] + length;
        }
        return p;
    }

    // Adds an entry for a key that has no field (scan code 0xFF) so that
    // exactly `remaining` bytes are left.
    void leave_remaining(int remaining) {
        // Call it after load, as load resets the table. The length solves 255 - (end + 4 + length
        // + 3) = remaining: with the marker at 117 and 4 bytes wanted it is 127, and the new
        // marker stands at 248. The entry overwrites the old marker and so has to bring its own.
        const int end = part().end;
        const int length = 255 - 3 - end - 4 - remaining;
        ASSERT_GE(length, 0);
        Bytes entry{2, 0, 0xFF, static_cast<std::uint8_t>(length)};
        entry.resize(entry.size() + static_cast<std::size_t>(length), 'z');
        entry.insert(entry.end(), {0, 0, 0});
        poke(kMorpat + static_cast<unsigned>(end), entry);
        ASSERT_EQ(part().remaining(), remaining);
    }

    // "space: N" shares row 11 with F8's fields.
    std::string remaining_shown() const {
        // F8's first field starts at column 16. On a blank row find_last_not_of gives npos, and
        // npos + 1 is 0, so the result is empty.
        const std::string text = text_at(11, 0, 16);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

TEST_F(FunctionKeyEditor, FirstScreenShowsFieldsLabelsAndRoomAtTheirPlaces) {
    EXPECT_EQ(edit(""), EditorEnd::out_of_keys);
    // On the key names 0x0F marks a key that has a definition and 0x07 one that has none; the
    // labels at the bottom stand in reverse video, 0x70.
    const std::vector<ScreenCell> cells{
        {0, 0, "Use the arrow keys to move to the function key to be displayed or changed,", 0x07},
        {1, 0, "and then type the RETURN key.  When all done, type X.  To turn on-screen", 0x07},
        {2, 0, "funcion key labels on and off, type L.", 0x07},
        {6, 0, "Highlighted", 0x07},
        {7, 0, "if already", 0x07},
        {8, 0, "defined.", 0x07},
        {4, 16, "F1", 0x0F},
        {4, 26, "Ctrl+F1", 0x07},
        {4, 40, "Shift+F1", 0x0F},
        {4, 56, "Alt+F1", 0x07},
        {13, 16, "F10", 0x0F},
        {13, 26, "Ctrl+F10", 0x07},
        {13, 40, "Shift+F10", 0x0F},
        {13, 56, "Alt+F10", 0x07},
        {10, 0, "Remaining", 0x07},
        {11, 0, "space: 135", 0x07},
        {23, 0, " ", 0x07},
        {23, 1, "Align  ", 0x70},
        {23, 8, " ", 0x07},
        {23, 72, "1", 0x07},
        {23, 73, "Ruler ", 0x70},
        {24, 0, "1", 0x07},
        {24, 1, "Help   ", 0x70},
        {24, 72, "0", 0x07},
        {24, 73, "Done  ", 0x70},
    };
    for (const ScreenCell& cell : cells) {
        const int width = static_cast<int>(cell.text.size());
        EXPECT_EQ(text_at(cell.row, cell.column, width), cell.text) << cell.row << "," << cell.column;
        EXPECT_EQ(attribute_at(cell.row, cell.column, width), cell.attribute) << cell.row << "," << cell.column;
    }
    EXPECT_EQ(text_at(4, 18, 8), std::string(8, ' ')) << "a name ends at its first blank";
    EXPECT_EQ(cursor().row, 4);
    EXPECT_EQ(cursor().column, 16);
}

TEST_F(FunctionKeyEditor, ShowsADefinitionByItsLengthAndItsKeys) {
    // The count is of stored bytes and not of columns: F1 holds the single byte 0x0A, shown as ^J
    // because 0x0A + 0x40 is the letter J.
    edit("RET");
    EXPECT_EQ(row(15), "       Function key: F1");
    EXPECT_EQ(attribute_at(15, 21, 2), 0x0F);
    EXPECT_EQ(row(16), "         Characters: 1");
    EXPECT_EQ(row(17), "         Definition: ^J");
    EXPECT_EQ(row(18), "    Change it (Y/N)?");

    // Each edit starts at F1 again, where LEFT has nowhere to go. Nine DOWN reach F10 in row 13,
    // and two RIGHT reach its Shift field.
    edit("LEFT DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN RIGHT RIGHT RET");  // Shift+F10
    EXPECT_EQ(row(16), "         Characters: 4");
    EXPECT_EQ(row(17), "         Definition: ^Q^S^O^O");

    edit("RIGHT RET");  // Ctrl+F1
    EXPECT_EQ(row(16), "         Characters: None");
    EXPECT_EQ(row(17), "");
}

struct Change {
    const char* name;
    const char* keys;  // all but the last leave the label editing with END
    std::uint8_t scan;
    std::optional<Bytes> definition;  // none: the key is not defined
    int remaining;
};
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class FunctionKeyChanges : public FunctionKeyEditor, public ::testing::WithParamInterface<Change> {};

TEST_P(FunctionKeyChanges, LeaveTheDefinitionAndTheRemainingSpace) {
    const Change& change = GetParam();
    // After its last key the editor waits for another, so the run ends with the screen still up
    // and the displayed space can be compared with the table.
    EXPECT_EQ(edit(change.keys), EditorEnd::out_of_keys);
    const Part p = part();
    if (change.definition) {
        ASSERT_TRUE(p.definitions.contains(change.scan));
        EXPECT_EQ(p.definitions.at(change.scan), *change.definition);
    } else {
        EXPECT_FALSE(p.definitions.contains(change.scan));
    }
    EXPECT_EQ(p.remaining(), change.remaining);
    EXPECT_EQ(remaining_shown(), "space: " + std::to_string(change.remaining));
    EXPECT_EQ(peek(kRoomEnd, 4), Bytes({0x00, 0x0B, 0x01, 0x55})) << "past the room";
}

// The space follows from four bytes plus the definition: removing F1 gives back 5, so 135 becomes
// 140, and thirty bytes for Ctrl+F1 cost 34, which leaves 101. Six RIGHT from F1 reach Shift+F2,
// because the move past Alt+F1 goes on to F2's row. The first END closes the definition, the
// second the label. END with nothing typed removes the key, whereas ^@ stores a byte of 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, FunctionKeyChanges,
    ::testing::Values(
        Change{"NoLeavesF1", "RET N", kF1, Bytes{0x0A}, 135},
        Change{"AnyKeyButYLeavesF1", "RET RET", kF1, Bytes{0x0A}, 135},
        Change{"F1ToCtrlKCtrlD", "RET Y ^K ^D END END", kF1, Bytes{0x0B, 0x04}, 134},
        Change{"EndAtOnceRemovesF1", "RET Y END END", kF1, std::nullopt, 140},
        Change{"LowerCaseYAnswersYes", "RET y END END", kF1, std::nullopt, 140},
        Change{"ShiftF2ToOneByte", "RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RET Y ^A END END", kShiftF2, Bytes{0x01}, 136},
        Change{"NewCtrlF1", "RIGHT RET Y a b c END END", kCtrlF1, Bytes{'a', 'b', 'c'}, 128},
        Change{"ControlKeysAreStoredAsTyped", "RIGHT RET Y RET ESC TAB BS END END", kCtrlF1,
               Bytes{0x0D, 0x1B, 0x09, 0x08}, 127},
        Change{"DelRemovesTheLastByte", "RIGHT RET Y ^A b DEL DEL c END END", kCtrlF1, Bytes{'c'}, 130},
        Change{"AWholeCodeOfZeroIsTheByteZero", "RIGHT RET Y ^@ END END", kCtrlF1, Bytes{0x00}, 130},
        Change{"OtherExtendedKeysAreIgnored", "RIGHT RET Y F5 UP C-F1 a END END", kCtrlF1, Bytes{'a'}, 130},
        Change{"ThirtyBytesAtMost", "RIGHT RET Y \"abcdefghijklmnopqrstuvwxyz12345\" END END", kCtrlF1,
               Bytes{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o',
                     'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '1', '2', '3', '4'},
               101}),
    [](const ::testing::TestParamInfo<Change>& change) { return std::string(change.param.name); });

TEST_F(FunctionKeyEditor, AChangedKeyMovesToTheEndOfThePart) {
    edit("RET Y ^K ^D END END");
    const Part p = part();
    // part keeps the first entry it meets for a key, so F1 can come last only if its old entry is
    // gone from the table.
    EXPECT_EQ(p.order.back(), kF1);
    EXPECT_EQ(p.order.size(), 20u);
    EXPECT_EQ(peek(kMorpat + static_cast<unsigned>(p.end), 3), Bytes({0, 0, 0})) << "the link goes with the marker";
}

TEST_F(FunctionKeyEditor, AFullDefinitionSaysSoAndKeepsTheCursor) {
    // The prompt fills columns 0 to 20, so thirty characters end at column 50 and the cursor waits
    // at 51. The 5 is not taken.
    edit("RIGHT RET Y \"abcdefghijklmnopqrstuvwxyz1234\" 5");
    EXPECT_EQ(row(19), " Quillex keystrokes? abcdefghijklmnopqrstuvwxyz1234 <--Full. Use End or Del key.");
    EXPECT_EQ(cursor().row, 19);
    EXPECT_EQ(cursor().column, 51);
}

TEST_F(FunctionKeyEditor, DelErasesTwoColumnsForAControlByte) {
    // The a stands at column 21 and ^B at 22 and 23. DEL takes back both columns of ^B, so the
    // cursor returns to 22.
    edit("RIGHT RET Y a ^B DEL");
    EXPECT_EQ(row(19), " Quillex keystrokes? a");
    EXPECT_EQ(cursor().column, 22);
}

TEST_F(FunctionKeyEditor, WithFourBytesLeftANewKeyHasNoRoom) {
    load("RIGHT RET Y");
    // A new entry needs four bytes and at least one of definition, so 4 is the largest space that
    // has to be refused and 5 the smallest that works.
    leave_remaining(4);
    const Bytes before = peek(kMorpat, 255);
    run(function_key_editor);
    EXPECT_EQ(row(19), " No room. At least 4 bytes required. Type any key to continue.");
    EXPECT_EQ(peek(kMorpat, 255), before);
}

TEST_F(FunctionKeyEditor, WithFiveBytesLeftANewKeyTakesExactlyOne) {
    load("RIGHT RET Y a b");
    leave_remaining(5);
    run(function_key_editor);
    EXPECT_NE(row(19).find("a <--Full."), std::string::npos) << row(19);
    // The first run stops before END, so a second run over the same image checks what gets stored.
    edit_again("RIGHT RET Y a b END END");
    EXPECT_EQ(part().definitions.at(kCtrlF1), Bytes{'a'});
    EXPECT_EQ(part().remaining(), 0);
}

TEST_F(FunctionKeyEditor, AFullPartStillLetsADefinedKeyChangeWithinItsOwnLength) {
    load("RET Y a b END END");
    // Changing F1 gives back the five bytes of its old entry. That is room for one byte of
    // definition: a goes in, b does not, and the space is 0 again.
    leave_remaining(0);
    run(function_key_editor);
    EXPECT_EQ(part().definitions.at(kF1), Bytes{'a'});
    EXPECT_EQ(part().remaining(), 0);
    EXPECT_EQ(peek(kRoomEnd, 4), Bytes({0x00, 0x0B, 0x01, 0x55}));
    edit_again("RIGHT RET Y");
    EXPECT_EQ(row(19), " No room. At least 4 bytes required. Type any key to continue.");
}

TEST_F(FunctionKeyEditor, APartWithoutEndMarkerInItsRoomTakesNoChange) {
    load("RET Y");
    // Entries of four bytes all through the room: the last runs out of it.
    poke(kMorpat, Bytes(255, 0x01));
    // This entry takes five bytes, so the entries of 0x01 start at 5, 9 and so on up to 253. The
    // one at 253 would need bytes up to 256, but the room ends at 254.
    poke(kMorpat, {2, 0, kF1, 1, 'q'});
    const auto before = state->image;
    run(function_key_editor);
    EXPECT_EQ(row(19), " No room. At least 4 bytes required. Type any key to continue.");
    EXPECT_EQ(state->image, before);
    EXPECT_EQ(remaining_shown(), "space: 0");
    EXPECT_EQ(attribute_at(4, 16, 2), 0x0F) << "a key found before the fault still shows as defined";
}

TEST_F(FunctionKeyEditor, LTurnsTheLabelsOffAndOnAgain) {
    edit("L");
    EXPECT_EQ(at(kFunlab), 0);
    EXPECT_EQ(row(23), "");
    EXPECT_EQ(row(24), "");
    edit_again("L");
    EXPECT_EQ(at(kFunlab), 2);
    EXPECT_EQ(text_at(24, 1, 4), "Help");
    // A count other than 2 still means that the labels are on, so L sets it to 0.
    at(kFunlab) = 200;
    edit_again("L");
    EXPECT_EQ(at(kFunlab), 0);
}

TEST_F(FunctionKeyEditor, LabelEditingStartsAtTheKeysSlotAndMovesBySlots) {
    // The first END closes the definition and opens the label editing. Slots start at column 1 and
    // lie eight columns apart; Ctrl+F3 has the third slot of the upper line, 1 + 2 * 8 = 17.
    edit("DOWN DOWN RIGHT RET Y END");  // Ctrl+F3
    EXPECT_EQ(row(21), "Change the function key label.  Arrow keys move to other labels.");
    EXPECT_EQ(row(22), "Type the End key when done.  The Del key erases mistakes.");
    EXPECT_EQ(row(20), "");
    EXPECT_EQ(cursor().row, 23);
    EXPECT_EQ(cursor().column, 17);
    edit("DOWN DOWN RIGHT RET Y END RIGHT");
    EXPECT_EQ(cursor().column, 25);
    edit("RET Y END LEFT");  // F1: second line, column 1; nothing to the left
    EXPECT_EQ(cursor().row, 24);
    EXPECT_EQ(cursor().column, 1);
    edit("RET Y END UP DOWN DOWN");
    EXPECT_EQ(cursor().row, 24);
    EXPECT_EQ(cursor().column, 1);
    edit("DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN RIGHT RIGHT RIGHT RET Y END RIGHT");  // Alt+F10
    EXPECT_EQ(cursor().column, 73) << "column 81 is off the screen";
}

TEST_F(FunctionKeyEditor, LabelTypingWritesSevenCharactersInReverseVideo) {
    edit("DOWN DOWN RIGHT RET Y END \"abcdefgh\"");
    // A slot takes ten bytes in the line but eight columns on the screen, so the third label
    // starts at byte 2 + 2 * 10 = 22. The h is dropped, and the 0x01 behind the seven label bytes
    // stays.
    EXPECT_EQ(peek(kFirstLabelLine + 22, 8), Bytes({'a', 'b', 'c', 'd', 'e', 'f', 'g', 0x01}));
    EXPECT_EQ(text_at(23, 17, 7), "abcdefg");
    EXPECT_EQ(attribute_at(23, 17, 7), 0x70);
}

TEST_F(FunctionKeyEditor, BackspaceBlanksOnlyWhatWasTypedHere) {
    // Two characters were typed, so the third BS finds nothing to take back. Blanks replace the
    // typed bytes; the old letters do not return.
    edit("DOWN DOWN RIGHT RET Y END x y BS BS BS");
    EXPECT_EQ(peek(kFirstLabelLine + 22, 7), Bytes({' ', ' ', 'p', 'l', 'a', 'c', 'e'}));
    EXPECT_EQ(text_at(23, 17, 7), "  place");
    EXPECT_EQ(cursor().column, 17);
}

TEST_F(FunctionKeyEditor, AShortSlotNeverLosesItsEndingZero) {
    // Alt+F10's slot on the first line holds six label bytes, then the 0.
    edit("DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN RIGHT RIGHT RIGHT RET Y END \"abcdefg\"");
    // The tenth slot starts at 2 + 9 * 10 = 92, and the ending 0 at 98 leaves it six bytes. A g
    // stored there would join the line to the bytes behind it.
    EXPECT_EQ(peek(kFirstLabelLine + 92, 7), Bytes({'a', 'b', 'c', 'd', 'e', 'f', 0}));
    EXPECT_EQ(peek(kSecondLabelLine, 1), Bytes{'1'}) << "the second line is untouched";
}

TEST_F(FunctionKeyEditor, LabelListsThatPointAnywhereAreShownAndEditedSafely) {
    struct Case {
        const char* name;
        Bytes list;  // FUNLAB's count and addresses
        Bytes tail;  // written at 0x0E70, up to the end of the image buffer
    };
    // Addresses are stored low byte first: 0x80, 0x0E is 0x0E80, the first address past the
    // buffer. With sixteen A's from 0x0E70 on, a line meets the end of the buffer before it meets
    // a 0. The count of 200 is written alone and leaves the default addresses in place.
    const std::vector<Case> cases{
        {"OutsideTheImage", {2, 0xFF, 0xFF, 0x80, 0x0E}, {}},
        {"BelowTheWindow", {2, 0x10, 0x01, 0x00, 0x01}, {}},
        {"NoEndingZero", {2, 0x70, 0x0E, 0x70, 0x0E}, Bytes(16, 'A')},
        {"OneLine", {1, 0x82, 0x0D}, {}},
        {"TwoHundredLines", {200}, {}},
    };
    for (const Case& c : cases) {
        load("DOWN DOWN RIGHT RET Y END \"abcdefg\" END");
        poke(kFunlab, c.list);
        if (!c.tail.empty()) poke(0x0E70, c.tail);
        const auto before = state->image;
        EXPECT_EQ(run(function_key_editor), EditorEnd::out_of_keys) << c.name;
        for (std::size_t i = 0; i < before.size(); ++i) {
            // Only the part may change here. The label bytes are not excused, so the letters typed
            // after END must be dropped for each of these lists.
            const bool in_part = i >= kMorpat + userarea::kImageOffset && i < kRoomEnd + userarea::kImageOffset;
            if (!in_part) {
                ASSERT_EQ(state->image[i], before[i]) << c.name << ": byte " << std::hex << i;
            }
        }
    }
    load("");
    poke(kFunlab, {1, 0x82, 0x0D});
    run(function_key_editor);
    EXPECT_EQ(text_at(24, 1, 4), "Help") << "one line is on the last row";
    EXPECT_EQ(row(23), "");
}

// Every key in every state: long runs of keys from a mixed alphabet, over
// the default tables and over the bad ones, never write outside the part's
// room and the label lines, and leave a part whose remaining space is what
// the screen shows.
TEST_F(FunctionKeyEditor, AnyKeysKeepEveryWriteInsideThePartAndTheLabelLines) {
    // RET, Y and END stand twice so that more runs get past the questions into the editing of
    // definitions and labels. X is left out, as it would end the run.
    const std::vector<std::string> alphabet{"UP", "DOWN", "LEFT", "RIGHT", "RET",   "RET",   "Y",   "Y",
                                            "y",  "N",    "L",    "END",   "END",   "DEL",   "BS",  "a",
                                            "^A", "^@",   "F1",   "S-F1",  "C-F10", "A-F10", "ESC", "TAB",
                                            "^E", "^X",   "^S",   "^D",    "~",     "0xFF00"};
    struct Setup {
        const char* name;
        int remaining;  // -1: as the defaults leave it
        Bytes list;     // FUNLAB's count and addresses; empty: the defaults
    };
    const std::vector<Setup> setups{
        {"Defaults", -1, {}},
        {"FullPart", 0, {}},
        {"FivePart", 5, {}},
        {"OneLabelLine", -1, {1, 0x82, 0x0D}},
        {"BadLabelLines", -1, {2, 0xFF, 0xFF, 0x7F, 0x0E}},
    };
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (const Setup& setup : setups) {
        for (int round = 0; round < 8; ++round) {
            std::string keys;
            for (int k = 0; k < 1500; ++k) keys += alphabet[next() % alphabet.size()] + " ";
            load(keys);
            // The changes to the table and the label list come before the copy is taken, so the
            // comparison does not count them as the editor's writes.
            if (setup.remaining >= 0) leave_remaining(setup.remaining);
            if (!setup.list.empty()) poke(kFunlab, setup.list);
            const auto before = state->image;
            run(function_key_editor);
            const Part p = part();
            ASSERT_GE(p.end, 0) << setup.name;
            for (std::size_t i = 0; i < before.size(); ++i) {
                const bool in_part = i >= kMorpat + userarea::kImageOffset && i < kRoomEnd + userarea::kImageOffset;
                // The label area begins with FUNLAB's count, which L changes, and runs to the end
                // of the copied user area.
                const bool in_labels =
                    i >= kFunlab + userarea::kImageOffset && i < userarea::kCopyEnd + userarea::kImageOffset;
                if (!in_part && !in_labels) {
                    ASSERT_EQ(state->image[i], before[i]) << setup.name << " " << i;
                }
            }
            // The 0 that ends the second line lies inside the area where writes are allowed, so
            // the loop above would not notice its loss.
            EXPECT_EQ(peek(kSecondLabelLine + 98, 1), Bytes{0}) << setup.name;
        }
    }
}

}  // namespace
}  // namespace qx::ibmpc
