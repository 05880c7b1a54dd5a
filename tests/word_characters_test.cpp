// The word-character editor, run through a test script: the table it shows,
// the bits it flips in both halves of LGLCHR, and the codes it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/editor_script_run.h"

namespace qx::editors {
namespace {

using qx::testing::Bytes;
using qx::testing::EditorOutcome;
namespace label = userarea::label;
namespace pos = test_data::pos;

const std::string kNotValid = "Not a valid code: enter 00 through 7F.";
const std::string kPartOf = "Part of a word now. Change it? ";
const std::string kNotPartOf = "Not part of a word. Change it? ";
// One bit stands for each code from 00 to 7F, highest bit first: code c is in byte c / 8 under the
// mask 0x80 >> (c % 8). Byte 3 covers 0x18 to 0x1F, so 0x03 marks 0x1E and 0x1F; 0xFF and 0xC0 in
// bytes 6 and 7 mark the ten digits.
const Bytes kDefaultHalf = {0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0xFF, 0xC0,
                            0x7F, 0xFF, 0xFF, 0xE0, 0x7F, 0xFF, 0xFF, 0xE0};

class WordCharacters : public qx::testing::EditorScriptRun {
protected:
    EditorOutcome edit(const std::string& keys) { return run(pos::case_edit_word_characters, keys); }
    Bytes first_half() { return peek(label::LGLCHR, 16); }
    Bytes second_half() { return peek(label::LGLCHR + 16, 16); }
};

TEST_F(WordCharacters, TheTableMarksTheDefaultSet) {
    const EditorOutcome o = edit("RET");
    ASSERT_TRUE(o.returned()) << o.screen;
    EXPECT_EQ(machine->row(0), "Characters that are currently considered part of a word are marked with \"*\"");
    // Row 2 + n holds the codes whose low digit is n, one for each high digit from 0 to 7. A star
    // takes the place of the blank before a marked code.
    EXPECT_EQ(machine->row(2), " 00 ^@     10 ^P     20      *30 0     40 @    *50 P     60 `    *70 p");
    EXPECT_EQ(machine->row(2 + 0x0E), " 0E ^N    *1E ^^     2E .     3E >    *4E N     5E ^    *6E n     7E ~");
    EXPECT_EQ(machine->row(2 + 0x0F), " 0F ^O    *1F ^_     2F /     3F ?    *4F O     5F _    *6F o     7F");
    // 0x1E, 0x1F, ten digits and 52 letters; then the title's and 2A's own.
    EXPECT_EQ(occurrences(o.screen, "*"), 64 + 2) << o.screen;
}

TEST_F(WordCharacters, ThePromptHoldsItsPlainPartsAsTheyStand) {
    const EditorOutcome o = edit("RET");
    ASSERT_TRUE(o.returned()) << o.screen;
    // Each search starts where the part before it ended, so the parts must come in this order;
    // what stands between them is not checked.
    std::size_t at = 0;
    for (const std::string part : {"Enter", "2-digit c", " code (", "RETURN when done)"}) {
        at = o.screen.find(part, at);
        ASSERT_NE(at, std::string::npos) << part << " not in order in:\n" << o.screen;
        at += part.size();
    }
}

struct CodeCase {
    const char* name;
    const char* keys;
    Bytes first_half;  // and the second, which follows it
    std::string question;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CodeCase.
void PrintTo(const CodeCase& c, std::ostream* out) { *out << c.name; }
std::string case_name(const ::testing::TestParamInfo<CodeCase>& info) { return info.param.name; }

// The byte is replaced whole, so the value must repeat the bits that stay set: adding 0x7F to byte
// 15 takes 0xE0 | 0x01 = 0xE1.
Bytes with_byte(std::size_t index, std::uint8_t value) {
    Bytes half = kDefaultHalf;
    half[index] = value;
    return half;
}

class WordCharacterChange : public WordCharacters, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(WordCharacterChange, FlipsTheBitInBothHalves) {
    const CodeCase& c = GetParam();
    const EditorOutcome o = edit(c.keys);
    ASSERT_TRUE(o.returned()) << o.screen;
    EXPECT_EQ(first_half(), c.first_half);
    EXPECT_EQ(second_half(), c.first_half);
    EXPECT_TRUE(o.shows(c.question)) << o.screen;
    EXPECT_FALSE(o.shows(kNotValid)) << o.screen;
}

// Adding a code sets its bit and removing it clears the bit: 0x2D is byte 5 under 0x80 >> 5 =
// 0x04, and 0x30 is the top bit of byte 6, so 0xFF becomes 0x7F. CR is 0x0D and LF is 0x0A, both
// in byte 1. A question that ends in Y or N checks the echoed answer too.
INSTANTIATE_TEST_SUITE_P(
    Codes, WordCharacterChange,
    ::testing::Values(
        CodeCase{"HyphenAdded", R"("2d" RET Y RET)", with_byte(5, 0x04), "Not part of a word. Change it? Y"},
        CodeCase{"DigitRemoved", R"("30" RET Y RET)", with_byte(6, 0x7F), "Part of a word now. Change it? Y"},
        CodeCase{"NoChangesNothing", R"("41" RET N RET)", kDefaultHalf, "Part of a word now. Change it? N"},
        CodeCase{"CrIsALabel", R"("CR" RET Y RET)", with_byte(1, 0x04), kNotPartOf},
        CodeCase{"LfIsALabel", R"("lf" RET Y RET)", with_byte(1, 0x20), kNotPartOf},
        CodeCase{"TheFirstCode", R"("0" RET Y RET)", with_byte(0, 0x80), kNotPartOf},
        CodeCase{"TheLastCode", R"("7F" RET Y RET)", with_byte(15, 0xE1), kNotPartOf},
        CodeCase{"AThirdDigitIsRefusedByTheLine", R"("7F0" RET Y RET)", with_byte(15, 0xE1), kNotPartOf},
        CodeCase{"AnExtendedKeyAnswersNo", R"("2d" RET UP RET)", kDefaultHalf, kNotPartOf}),
    case_name);

TEST_F(WordCharacters, RefusedCodesAskAgain) {
    const EditorOutcome o = edit(R"("80" RET "-1" RET "ZZ" RET "1G" RET "FF" RET ^A RET "1 " RET N "1e" RET Y RET)");
    ASSERT_TRUE(o.returned()) << o.screen;
    EXPECT_EQ(occurrences(o.screen, kNotValid), 6) << o.screen;
    // "1 " loses its blank and asks about 0x01; "1e" removes 0x1E.
    EXPECT_TRUE(o.shows(kNotPartOf + "N")) << o.screen;
    // 0x1E is the bit 0x02 of byte 3, so 0x03 becomes 0x01; the N given for 0x01 leaves byte 0 at
    // zero.
    EXPECT_EQ(first_half(), with_byte(3, 0x01));
}

TEST_F(WordCharacters, TheTableKeepsItsMarksAndTheQuestionFollowsTheChange) {
    const EditorOutcome o = edit(R"("2d" RET Y "2d" RET N RET)");
    ASSERT_TRUE(o.returned()) << o.screen;
    EXPECT_TRUE(o.shows(kNotPartOf + "Y")) << o.screen;
    EXPECT_TRUE(o.shows(kPartOf + "N")) << o.screen;
    // The blank before 2D shows that the table on the screen is not redrawn after the change; a
    // fresh mark would read *2D.
    EXPECT_NE(machine->row(2 + 0x0D).find(" 2D -"), std::string::npos) << o.screen;
}

// The halves differ: the screen and the questions follow the first half, and
// a change makes the second half's byte equal to the first's. Bytes not
// changed stay as they were.
TEST_F(WordCharacters, AChangeCopiesItsWholeByteIntoTheSecondHalf) {
    // 0xAA tells a copy from a flip: flipping 0x04 in it would give 0xAE, while the copy gives
    // 0x04. The 0x55 goes into byte 6, which this change must leave alone.
    poke(label::LGLCHR + 16 + 5, {0xAA, 0x55});
    const EditorOutcome o = edit(R"("2d" RET Y RET)");
    ASSERT_TRUE(o.returned()) << o.screen;
    EXPECT_EQ(first_half(), with_byte(5, 0x04));
    Bytes second = with_byte(5, 0x04);
    second[6] = 0x55;
    EXPECT_EQ(second_half(), second);
}

TEST_F(WordCharacters, AbortKeysAtTheQuestion) {
    // Both runs end at the question, before any answer, so neither half may have changed.
    EXPECT_TRUE(edit(R"("2d" RET ^X)").shows("closing screen"));
    EXPECT_TRUE(qx::testing::cancelled(edit(R"("2d" RET ^C)")));
    EXPECT_EQ(first_half(), kDefaultHalf);
    EXPECT_EQ(second_half(), kDefaultHalf);
}

}  // namespace
}  // namespace qx::editors
