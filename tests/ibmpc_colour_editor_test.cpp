// The colour editor over the built-in copy of the user area: its first
// screen, the colour table that keys leave after X, and ESC, X and ^C
// keeping the bytes they must keep.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "data/user_area_data.h"
#include "natives/native_routines.h"
#include "tests/ibmpc_editor_fixture.h"

namespace qx::ibmpc {
namespace {

using qx::testing::Bytes;
using qx::testing::EditorEnd;
using qx::testing::ScreenCell;

constexpr std::uint16_t kVcolor = userarea::label::VCOLOR;
// Nine pairs of an AND byte and an OR byte, then six more bytes. Pair 0 gives normal text, 0x07.
// Another row's attribute is that value ANDed with the row's first byte and ORed with its second:
// underline, bytes 8 and 9, gives 0x07 & 0xF8 | 0x01 = 0x01, and strike-out gives 0x07 & 0xFF |
// 0x08 = 0x0F.
const Bytes kDefaults{0x00, 0x07, 0xFF, 0x08, 0xFF, 0x80, 0xFF, 0x00, 0xF8, 0x01, 0xFF, 0x08,
                      0xFF, 0x08, 0xFF, 0x08, 0xFF, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Screen rows 14 to 21 show kinds 0 to 7. Kinds 0 to 2 use pairs 0 to 2 of the table, but kinds 3
// to 7 use pairs 4 to 8, because the pair at bytes 6 and 7 has no row. Underline is therefore kind
// 3 on the screen and bytes 8 and 9 in the table.
class ColourEditor : public qx::testing::IbmEditorTest {
protected:
    EditorEnd edit(const std::string& keys) {
        load(keys);
        return run(colour_editor);
    }
    Bytes table() const { return peek(kVcolor, 24); }
    // The row of a kind of text: its character field, background field and example.
    std::string character_field(int kind) const { return text_at(14 + kind, 18, 18); }
    std::string background_field(int kind) const { return text_at(14 + kind, 37, 18); }
    int example_attribute(int kind) const { return attribute_at(14 + kind, 56, 11); }
};

// Takes at most 18 characters, the width of a field; with a longer text the unsigned subtraction
// would wrap round. Comparing the blanks too shows that a short name leaves no letters of a longer
// one behind.
std::string padded(const std::string& text) { return text + std::string(18 - text.size(), ' '); }

TEST_F(ColourEditor, FirstScreenShowsEveryTextAndTheDefaultColours) {
    // With no keys the run ends while the editor waits for one, which leaves the screen as drawn.
    // A run that returns has cleared it.
    EXPECT_EQ(edit(""), EditorEnd::out_of_keys);
    const std::vector<ScreenCell> cells{
        {0, 0, "Use the arrow keys to move the cursor to the color you wish to change", 0x07},
        {1, 0, "and type a function key to select a color as follows:", 0x07},
        {3, 8, "F1 black", 0x07},
        {3, 22, "F2 blue", 0x07},
        {3, 37, "F3 green", 0x07},
        {3, 52, "F4 cyan", 0x07},
        {4, 8, "F5 red", 0x07},
        {4, 22, "F6 magenta", 0x07},
        {4, 37, "F7 yellow", 0x07},
        {4, 52, "F8 white", 0x07},
        {6, 0, "After picking a color you may also toggle it as bold or blinking", 0x07},
        {7, 0, "with two additional function keys:", 0x07},
        {9, 8, "F9 bold", 0x07},
        {9, 22, "F10 blink", 0x07},
        {11, 0, "Note that you may see interdependencies as you make changes.", 0x07},
        {13, 18, "Character", 0x07},
        {13, 37, "Background", 0x07},
        {13, 56, "Example", 0x07},
        {14, 3, "Normal text", 0x07},
        {15, 3, "Strike-out", 0x07},
        {16, 3, "Errors", 0x07},
        {17, 3, "Underline", 0x07},
        {18, 3, "Subscript", 0x07},
        {19, 3, "Superscript", 0x07},
        {20, 3, "Bold & double", 0x07},
        {21, 3, "Italics/color", 0x07},
        {23, 0, "Type the ESC key to quit without making changes, or X when done.", 0x07},
    };
    for (const ScreenCell& cell : cells) {
        const int width = static_cast<int>(cell.text.size());
        EXPECT_EQ(text_at(cell.row, cell.column, width), cell.text) << cell.row << "," << cell.column;
        EXPECT_EQ(attribute_at(cell.row, cell.column, width), cell.attribute) << cell.row << "," << cell.column;
    }
    struct Kind {
        const char* character;
        int attribute;
    };
    const std::vector<Kind> kinds{{"white", 0x07},      {"white+bold", 0x0F}, {"white+blink", 0x87},
                                  {"blue", 0x01},       {"white+bold", 0x0F}, {"white+bold", 0x0F},
                                  {"white+bold", 0x0F}, {"white+bold", 0x0F}};
    for (int kind = 0; kind < 8; ++kind) {
        EXPECT_EQ(character_field(kind), padded(kinds[kind].character)) << kind;
        EXPECT_EQ(attribute_at(14 + kind, 18, 18), 0x07) << kind;
        EXPECT_EQ(background_field(kind), padded("black")) << kind;
        EXPECT_EQ(text_at(14 + kind, 56, 11), "Abcde 12345") << kind;
        EXPECT_EQ(example_attribute(kind), kinds[kind].attribute) << kind;
    }
    EXPECT_EQ(cursor().row, 14);
    EXPECT_EQ(cursor().column, 18);
}

struct ColourCase {
    const char* name;
    const char* keys;  // ended by X
    Bytes table;       // VCOLOR afterwards
};
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class ColourChanges : public ColourEditor, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourChanges, LeaveTheColourTable) {
    EXPECT_EQ(edit(GetParam().keys), EditorEnd::returned);
    EXPECT_EQ(table(), GetParam().table);
}

// Indexes are not checked and must lie inside bytes. A change may restate a default, which spells
// out that the byte must not move.
Bytes with(Bytes bytes, std::initializer_list<std::pair<int, std::uint8_t>> changes) {
    for (const auto& [index, value] : changes) bytes[static_cast<std::size_t>(index)] = value;
    return bytes;
}

// F2, F4, F5 and F8 store the colours 1, 3, 4 and 7. In MovesStopAtTheEdges normal text turns
// blue, 0x01, so underline, blue already, comes to the pair FF 00, which changes nothing. F9
// pressed twice leaves 0x08 in the AND byte of pair 0 until a colour is picked. The names become
// test names, so they must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Keys, ColourChanges,
    ::testing::Values(
        ColourCase{"XAloneKeepsTheDefaults", "X", kDefaults},
        ColourCase{"LowerCaseXLeavesToo", "UP LEFT F3 F4 RIGHT RIGHT x", with(kDefaults, {{1, 0x03}})},
        ColourCase{"RedUnderline", "DOWN DOWN DOWN F5 X", with(kDefaults, {{8, 0xF8}, {9, 0x04}})},
        ColourCase{"BlueBackgroundOfNormalText", "RIGHT F2 X",
                   with(kDefaults, {{1, 0x17}, {2, 0xFF}, {3, 0x08}, {4, 0xFF}, {5, 0x80}, {8, 0xF8}, {9, 0x01}})},
        ColourCase{"BoldNormalText", "F9 X", with(kDefaults, {{1, 0x0F}})},
        ColourCase{"BoldOffAgainKeepsItsAndBit", "F9 F9 X", with(kDefaults, {{0, 0x08}, {1, 0x07}})},
        ColourCase{"NextColourChoiceClearsTheAndBit", "F9 F9 F8 X", kDefaults},
        ColourCase{"BoldAndBlinkIgnoredInABackgroundField", "RIGHT F9 F10 X", kDefaults},
        ColourCase{"BlinkOnStrikeOut", "DOWN F10 X", with(kDefaults, {{3, 0x88}})},
        ColourCase{"ACharacterColourRemovesTheRowsOwnBold", "DOWN F8 X", with(kDefaults, {{2, 0xFF}, {3, 0x00}})},
        ColourCase{"ControlLettersMoveLikeArrows", "^X ^X ^X ^D ^S F5 X", with(kDefaults, {{8, 0xF8}, {9, 0x04}})},
        ColourCase{"MovesStopAtTheEdges", "UP LEFT F2 X", with(kDefaults, {{1, 0x01}, {8, 0xFF}, {9, 0x00}})},
        ColourCase{"OtherKeysAreIgnored", "a RET TAB S-F1 0x5400 ^A X", kDefaults}),
    [](const ::testing::TestParamInfo<ColourCase>& colour) { return std::string(colour.param.name); });

TEST_F(ColourEditor, BlueBackgroundMakesUnderlineBlueOnBlue) {
    // X is left out because leaving by it clears the screen that these checks read. The other rows
    // turn blue without a change to their pairs, as their AND bytes keep the background bits of
    // normal text.
    edit("RIGHT F2");
    for (int kind = 0; kind < 8; ++kind) EXPECT_EQ(background_field(kind), padded("blue")) << kind;
    EXPECT_EQ(character_field(3), padded("blue"));
    // Normal text is now 0x17, so underline gives 0x17 & 0xF8 | 0x01 = 0x11.
    EXPECT_EQ(example_attribute(3), 0x11);
}

TEST_F(ColourEditor, BoldBaseShowsThroughEveryRow) {
    edit("F9");
    EXPECT_EQ(character_field(0), padded("white+bold"));
    EXPECT_EQ(character_field(1), padded("white+bold"));
    // Normal text is now 0x0F. Underline's AND byte 0xF8 drops the colour but keeps the bold bit,
    // 0x08, and its OR byte adds blue: 0x09.
    EXPECT_EQ(character_field(3), padded("blue+bold"));
    EXPECT_EQ(example_attribute(3), 0x09);
}

TEST_F(ColourEditor, EscAndCancelLeaveAllBytesAndXKeepsTheUnshownOnes) {
    // The marked bytes have no row on the screen. Their values differ from the defaults, so a byte
    // that was kept can be told from one written back as its default.
    const Bytes marked = with(kDefaults, {{6, 0x5A}, {7, 0xA5}, {18, 1}, {19, 2}, {20, 3}, {21, 4}, {22, 5}, {23, 6}});
    const std::string changes = "RIGHT F2 F3 LEFT F5 F9 F10 DOWN DOWN DOWN F4 RIGHT F7 DOWN F9 F10 F1 ";
    struct Case {
        const char* name;
        std::string keys;
        EditorEnd end;
    };
    for (const Case& c :
         {Case{"Esc", changes + "ESC", EditorEnd::returned}, Case{"CtrlC", changes + "^C", EditorEnd::cancelled},
          Case{"X", changes + "X", EditorEnd::returned}}) {
        load(c.keys);
        // Has to follow load, which fills a new image from the default copy.
        poke(kVcolor, marked);
        EXPECT_EQ(run(colour_editor), c.end) << c.name;
        const Bytes after = table();
        // Esc and X both end as returned, so the name tells them apart. After X the table must
        // differ, or the check of the kept bytes would also pass for an editor that stored
        // nothing.
        if (c.end == EditorEnd::returned && std::string(c.name) == "X") {
            EXPECT_NE(after, marked) << c.name;
            for (const int kept : {6, 7, 18, 19, 20, 21, 22, 23})
                EXPECT_EQ(after[static_cast<std::size_t>(kept)], marked[static_cast<std::size_t>(kept)]) << kept;
        } else {
            EXPECT_EQ(after, marked) << c.name;
        }
        if (c.end == EditorEnd::returned) {
            EXPECT_EQ(screen().find("Abcde"), std::string::npos) << "cleared on leaving";
        }
    }
}

TEST_F(ColourEditor, EveryStartTakesAFreshCopy) {
    load("F5 ESC");
    run(colour_editor);
    // load makes a new run state, so the image that ESC left is saved and put back. If the red of
    // the abandoned F5 outlived the first run, X would store it as 0x04 in byte 1.
    const auto image = state->image;
    load("X");
    state->image = image;
    run(colour_editor);
    EXPECT_EQ(table(), kDefaults);
}

// Any keys, ended by X: only the shown pairs of VCOLOR change, and nothing
// else of the image buffer.
TEST_F(ColourEditor, AnyKeysChangeOnlyTheShownPairs) {
    // X, x, ESC and ^C are left out, as each would end a round early; ^X only moves the cursor.
    const std::vector<std::string> alphabet{"UP", "DOWN", "LEFT", "RIGHT", "F1", "F2", "F3", "F4", "F5",  "F6", "F7",
                                            "F8", "F9",   "F10",  "S-F9",  "^E", "^X", "^S", "^D", "RET", "^@", "a"};
    // The fixed seed gives the same keys each time, so a failure can be repeated. The draw takes
    // the upper bits because the low ones of such a generator repeat in short cycles.
    std::uint32_t seed = 777;
    for (int round = 0; round < 20; ++round) {
        std::string keys;
        for (int k = 0; k < 500; ++k) {
            seed = seed * 1103515245u + 12345u;
            keys += alphabet[(seed >> 16) % alphabet.size()] + " ";
        }
        load(keys + "X");
        poke(kVcolor + 6, {0x5A, 0xA5});
        poke(kVcolor + 18, {1, 2, 3, 4, 5, 6});
        const auto before = state->image;
        ASSERT_EQ(run(colour_editor), EditorEnd::returned);
        for (std::size_t i = 0; i < before.size(); ++i) {
            // Unsigned, so a byte before the table wraps to a huge offset and is not taken for a
            // shown pair. Offsets 0 to 17 without 6 and 7 leave sixteen bytes that may change.
            const std::size_t offset = i - (kVcolor + 0x200u);
            const bool shown_pair = i >= kVcolor + 0x200u && offset < 18 && offset != 6 && offset != 7;
            if (!shown_pair) {
                ASSERT_EQ(state->image[i], before[i]) << "byte " << std::hex << i;
            }
        }
    }
}

}  // namespace
}  // namespace qx::ibmpc
