// The data-space assembler, run as the build runs it, on small sources.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/data_space.h"
#include "tests/qxasm_run.h"
#include "tests/refusal_check.h"
#include "tests/temp_folder.h"
#include "tests/tool_process.h"

namespace {

using qx::testing::assemble;
using qx::testing::Assembly;
using qx::testing::Bytes;
using qx::testing::bytes;
using qx::testing::refused_at;
using qx::testing::Source;
using qx::testing::TempFolder;
using qx::testing::text_of;
using qx::testing::ToolRun;

// The 128 slot positions of the generated kWordSlots.
std::vector<unsigned> word_slots_of(const std::string& source) {
    // Cutting the table out first keeps other hexadecimal numbers of the generated source from
    // being counted as slots. If the opening mark is absent, find gives npos and substr throws, so
    // the test fails instead of reading some other table.
    const std::size_t start = source.find("kWordSlots{{");
    const std::size_t end = source.find("}};", start);
    const std::string table = source.substr(start, end - start);
    std::vector<unsigned> slots;
    // Matches numbers of exactly four upper-case digits: 0x000F gives 15, while 0xF or 0x0000F
    // gives nothing. A change in how the generator prints slots therefore shows as a wrong count,
    // which the callers check against 128.
    const std::regex number("0x([0-9A-F]{4})\\b");
    for (auto it = std::sregex_iterator(table.begin(), table.end(), number); it != std::sregex_iterator(); ++it)
        slots.push_back(static_cast<unsigned>(std::stoul((*it)[1].str(), nullptr, 16)));
    return slots;
}

// A `bytes` directive of `count` bytes, in lines of strings.
std::string bytes_directive(const std::string& label, std::size_t count) {
    std::string text = "bytes " + label + "\n";
    // The last line takes what is left: 65535 bytes are 255 full lines and one of 255 bytes. A
    // count of 0 leaves the bare directive.
    for (std::size_t done = 0; done < count; done += 256)
        text += "  \"" + std::string(std::min<std::size_t>(256, count - done), 'x') + "\"\n";
    return text;
}

// The fragments w0, w1, w2 and so on are all different, printable and at least two characters
// long. They break none of the word table's other rules, so a refusal can come from their number
// alone.
std::string word_lines(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += "  \"w" + std::to_string(i) + "\"\n";
    return text;
}

// --- sources that assemble ---------------------------------------------------

struct GoodCase {
    // This also becomes the last part of the googletest name, so it must be unique within the list
    // and made of letters and digits.
    std::string name;
    std::vector<Source> sources;
    Bytes expected;  // the whole data space, the word table's fragments at its end
};
// Shows a failed case by its name in place of a dump of its sources and bytes.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }

class AssemblerOutput : public ::testing::TestWithParam<GoodCase> {};

TEST_P(AssemblerOutput, GivesTheExpectedDataSpace) {
    const TempFolder folder;
    const Assembly assembly = assemble(folder, GetParam().sources);
    // The bytes mean nothing after a refused run, so the test stops here and shows the assembler's
    // own message.
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.errors;
    EXPECT_EQ(assembly.space, GetParam().expected);
}

// Addresses and words are stored low byte first, so 0x01E6 becomes E6 01. A fragment prints as
// 0x80 plus its slot. In "abcd abc d" the slots hold "ab", "abc" and "c d": "abc" beats "ab" at
// the start and gives 0x81, "d " stays as it is, "abc" gives 0x81 again, and " d" is left because
// the c of "c d" is already taken. Where a text prints 0x80 and 0x81 themselves, those bytes keep
// their slots and "ab" and "cd" move on to 0x82 and 0x83.
INSTANTIATE_TEST_SUITE_P(
    Sources, AssemblerOutput,
    ::testing::Values(
        GoodCase{"LayoutCodesWithTheirOperands",
                 {{"t.qxm",
                   "text T PADTO 40 DOTSTO 0x3C HEXNUM 0x01E6 CHARVAL 0x0E7F ONOFF 0x0100\n"
                   "  ONOFF90 0x0101 ONOFF0C 0x0102 ONOFF01 0x0103 BYTEVAL 0x01E6 WORDVAL 0x0326\n"
                   "  FNAMEVAL 0x06A2 FTYPEVAL 0x0700 BITVAL 0x20 0x01E4 SKIPIFKEY RESUME\n"}},
                 bytes({0x01, 40,   0x04, 0x3C, 0x03, 0xE6, 0x01, 0x05, 0x7F, 0x0E, 0x06, 0x00, 0x01, 0x0F,
                        0x01, 0x01, 0x10, 0x02, 0x01, 0x16, 0x03, 0x01, 0x0B, 0xE6, 0x01, 0x0E, 0x26, 0x03,
                        0x12, 0xA2, 0x06, 0x14, 0x00, 0x07, 0x15, 0x20, 0xE4, 0x01, 0x13, 0x11, 0x00, 0x00})},
        GoodCase{"CharacterCodesByName",
                 {{"t.qxm", "text T NEWLINE CLS CR LF TAB BELL ESC \"x\"\n"}},
                 bytes({0x02, 0x1A, 0x0D, 0x0A, 0x09, 0x07, 0x1B, "x", 0x00, 0x00})},
        GoodCase{"StringEscapes",
                 {{"t.qxm", R"(text T "\"\\\t\r\n\x7F\x02")"
                            "\n"}},
                 bytes({0x22, 0x5C, 0x09, 0x0D, 0x0A, 0x7F, 0x02, 0x00, 0x00})},
        GoodCase{"LongestFragmentWinsAtEachPosition",
                 {{"t.qxm", "words\n  \"ab\"\n  \"abc\"\n  \"c d\"\ntext T \"abcd abc d\"\n"}},
                 bytes({0x81, "d ", 0x81, " d", 0x00, "ab", 0, "abc", 0, "c d", 0, 0})},
        GoodCase{"FragmentsMatchAcrossAdjacentStringsButNotAcrossCodes",
                 {{"t.qxm", "words\n  \"hello\"\ntext T \"hel\" \"lo\" NEWLINE \"hel\" TAB \"lo\"\n"}},
                 bytes({0x80, 0x02, "hel", 0x09, "lo", 0x00, "hello", 0, 0})},
        GoodCase{"TextsSeeTheWordsOfALaterFile",
                 {{"a.qxm", "text T \"Quillex file\"\n"}, {"z.qxm", "words\n  \"Quillex\"\n  \" file\"\n"}},
                 bytes({0x80, 0x81, 0x00, "Quillex", 0, " file", 0, 0})},
        GoodCase{"BytesOfEightBitPrintThroughTheirOwnSlots",
                 {{"t.qxm", "words\n  \"ab\"\n  \"cd\"\ntext T \"\\x80ab\\x81cd\"\n"}},
                 bytes({0x80, 0x82, 0x81, 0x83, 0x00, 0x80, 0, 0x81, 0, "ab", 0, "cd", 0, 0})},
        GoodCase{
            "RawBytesAndCountedStringsAreNotTokenised",
            {{"t.qxm", "words\n  \"ab\"\nbytes B \"ab\\x00\\xFF\\x13\" 0 255 0x7F NEWLINE\ncounted C \"ab\" CR\n"}},
            bytes({"ab", 0x00, 0xFF, 0x13, 0, 255, 0x7F, 0x02, 3, "ab", 0x0D, "ab", 0, 0})},
        GoodCase{"WordItemsTakeNumbersAndLabelsBeforeOrAfter",
                 {{"t.qxm", "bytes A word C word 0x1234 word A\ntext B \"x\"\ncounted C \"hi\" word B\n"}},
                 bytes({0x08, 0x00, 0x34, 0x12, 0x00, 0x00, "x", 0, 4, "hi", 0x06, 0x00, 0})},
        GoodCase{"CommentsAndContinuationLines",
                 {{"t.qxm", "# heading\n\ntext T \"a#b\"   # after the items\n    \"c\"\t# more\n\tNEWLINE\n"}},
                 bytes({"a#bc", 0x02, 0x00, 0x00})},
        GoodCase{"EmptyTextAndEmptyBytes", {{"t.qxm", "text T\nbytes B\ncounted C\n"}}, bytes({0x00, 0x00, 0x00})},
        GoodCase{"BlocksCarryASixteenBitLength",
                 {{"t.qxm", "block B \"xyz\" word B\nblock E\n"}},
                 bytes({5, 0, "xyz", 0, 0, 0, 0, 0})},
        GoodCase{"SingleQuoteEscapeInAString", {{"t.qxm", "bytes B \"\\'\"\n"}}, bytes({"'", 0})},
        GoodCase{"NoSourcesGiveTheEmptyFragmentAlone", {}, bytes({0x00})},
        GoodCase{"ALongestCountedString",
                 {{"t.qxm", "counted C \"" + std::string(255, 'x') + "\"\n"}},
                 bytes({0xFF, std::string(255, 'x'), 0x00})}),
    [](const ::testing::TestParamInfo<GoodCase>& case_info) { return case_info.param.name; });

TEST(AssemblerLabels, TheHeaderGivesEveryLabelItsPosition) {
    const TempFolder folder;
    // A uses C two directives before C is placed, so positions have to be settled before words are
    // filled in. A takes three words, 6 bytes, which puts B at 6. B is "x" and its 0, which puts C
    // at 8.
    const Assembly assembly =
        assemble(folder, {{"t.qxm", "bytes A word C word 0x1234 word A\ntext B \"x\"\ncounted C \"hi\"\n"}});
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.errors;
    // The chunks take 6, 2 and 3 bytes, and the 0 of the empty fragment makes 12.
    EXPECT_NE(assembly.header.find("kDataSpaceSize = 12;"), std::string::npos) << assembly.header;
    for (const char* line : {"std::uint16_t A = 0x0000;", "std::uint16_t B = 0x0006;", "std::uint16_t C = 0x0008;"})
        EXPECT_NE(assembly.header.find(line), std::string::npos) << line << "\n" << assembly.header;
}

// A byte of 0x80 or more in a text is read as a fragment's number. To print such a byte as itself,
// its slot has to hold that same byte, so these slots are given out before the words get theirs.
TEST(AssemblerWordSlots, SelfPrintingSlotsAreClaimedAndWordsFillTheRest) {
    const TempFolder folder;
    const Assembly assembly = assemble(folder, {{"t.qxm", "words\n  \"ab\"\n  \"cd\"\ntext T \"\\x80ab\\x81cd\"\n"}});
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.errors;
    const std::vector<unsigned> slots = word_slots_of(assembly.source);
    // A fatal check, because the lines below index up to slot 127.
    ASSERT_EQ(slots.size(), 128u) << assembly.source;
    // The text takes 0 to 4; then 0x80 0 | 0x81 0 | "ab" 0 | "cd" 0 | the empty fragment.
    EXPECT_EQ(slots[0x00], 5u);
    // Slot numbers are the byte less 0x80, so this is the slot of 0x81. Each start is the one
    // before plus the fragment and its 0: 5 + 2 = 7, 7 + 2 = 9, 9 + 3 = 12, 12 + 3 = 15.
    EXPECT_EQ(slots[0x01], 7u);
    EXPECT_EQ(slots[0x02], 9u);
    EXPECT_EQ(slots[0x03], 12u);
    // The 124 slots without a fragment all share the one 0 byte at 15, so printing any of them
    // gives nothing.
    for (std::size_t slot = 4; slot < 128; ++slot) EXPECT_EQ(slots[slot], 15u) << "slot " << slot;
}

// The 65535 bytes and the empty fragment's 0 fill the space to its last position, 0xFFFF, which a
// 16-bit slot can still hold. One byte more is among the refused sources.
TEST(AssemblerLimits, ADataSpaceOfExactly65536BytesAssembles) {
    const TempFolder folder;
    const Assembly assembly = assemble(folder, {{"t.qxm", bytes_directive("B", 65535)}});
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.errors;
    EXPECT_EQ(assembly.space.size(), 65536u);
    EXPECT_NE(assembly.header.find("kDataSpaceSize = 65536;"), std::string::npos);
}

// 127 words and the slot claimed by 0xFF make 128, so the table is full with no unused slot. The
// words must go round the claimed slot and fill 0x00 to 0x7E.
TEST(AssemblerLimits, AFullWordTableAssembles) {
    const TempFolder folder;
    const Assembly assembly = assemble(folder, {{"t.qxm", "text T \"\\xFF\"\nwords\n" + word_lines(127)}});
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.errors;
    const std::vector<unsigned> slots = word_slots_of(assembly.source);
    ASSERT_EQ(slots.size(), 128u);
    EXPECT_EQ(assembly.space[slots[0x7E]], 'w');
    // 0xFF prints itself through the last slot, and no slot is left for an empty fragment.
    EXPECT_EQ(text_of(Bytes(assembly.space.begin() + slots[0x7F], assembly.space.end())),
              "\xFF" + std::string(1, '\0'));
}

// --- sources that are refused ----------------------------------------------

struct BadCase {
    std::string name;
    // It is assembled alone, with no layout source beside it, which is why a name such as HITE is
    // unknown in these cases.
    std::string source;  // the file bad.qxm
    int line;            // the line the error must name
    std::string phrase;  // what the message must say
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// Shares its name with the plain AssemblerRefusal tests further down. googletest keeps them apart
// by the prefix Sources/ that the instantiation adds.
class AssemblerRefusal : public ::testing::TestWithParam<BadCase> {};

TEST_P(AssemblerRefusal, NamesTheLineAndWritesNothing) {
    const TempFolder folder;
    const Assembly assembly = assemble(folder, {{"bad.qxm", GetParam().source}});
    // The place and the phrase are checked together, so a source refused for some other reason, or
    // at another line, does not pass.
    EXPECT_TRUE(refused_at(assembly.run, "bad.qxm", GetParam().line, GetParam().phrase));
    EXPECT_FALSE(assembly.any_output);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, AssemblerRefusal,
    ::testing::Values(BadCase{"DuplicateLabel", "text A \"x\"\n\ntext A \"y\"\n", 3, "duplicate label A"},
                      BadCase{"UnknownDirective", "# x\ntxt A \"x\"\n", 2, "unknown directive txt"},
                      BadCase{"IndentedLineWithoutDirective", "\n  \"x\"\n", 2, "indented"},
                      BadCase{"UnknownItemInText", "text A\n  \"x\" BOLD\n", 2, "BOLD"},
                      BadCase{"NumberInText", "text A 65\n", 1, "65"},
                      BadCase{"LayoutCodeByteInTextString", "text A \"a\\x13\"\n", 1, "SKIPIFKEY"},
                      BadCase{"ZeroByteInTextString", "text A \"a\\x00b\"\n", 1, "0 byte"},
                      BadCase{"MissingOperand", "text A \"x\"\n  PADTO\n", 2, "PADTO needs a column"},
                      BadCase{"ColumnOutOfRange", "text A DOTSTO 256\n", 1, "out of range"},
                      BadCase{"AddressPastTheImageBuffer", "text A ONOFF 0x0E80\n", 1, "out of range"},
                      BadCase{"MaskOutOfRange", "text A BITVAL 0x100 0x0117\n", 1, "BITVAL needs a byte"},
                      BadCase{"HexNumberOutOfRange", "text A HEXNUM 0x10000\n", 1, "out of range"},
                      BadCase{"StringAsAddress", "text A CHARVAL \"x\"\n", 1, "CHARVAL needs a user-area address"},
                      BadCase{"UnknownUserAreaName", "text A ONOFF HITE\n", 1, "HITE"},
                      BadCase{"ByteOutOfRange", "bytes B 1 256\n", 1, "256"},
                      BadCase{"WordOutOfRange", "bytes B word 65536\n", 1, "out of range"},
                      BadCase{"UnknownLabel", "bytes B word 1\n\nbytes C word NOWHERE\n", 3, "unknown label NOWHERE"},
                      BadCase{"CountedStringTooLong", "counted C \"" + std::string(256, 'x') + "\"\n", 1, "255"},
                      BadCase{"FragmentTooShort", "words\n  \"ok\"\n  \"a\"\n", 3, "2 to 28"},
                      BadCase{"FragmentTooLong", "words\n  \"" + std::string(29, 'x') + "\"\n", 2, "2 to 28"},
                      BadCase{"DuplicateFragment", "words\n  \"ab\"\n  \"ab\"\n", 3, "duplicate word-table fragment"},
                      BadCase{"FragmentNotPrintable", "words\n  \"a\\x01\"\n", 2, "printable"},
                      BadCase{"FragmentNotAString", "words\n  ab\n", 2, "must be a string"},
                      BadCase{"UnterminatedString", "text A \"abc\n", 1, "closing quote"},
                      BadCase{"UnknownEscape", "text A \"\\q\"\n", 1, "unknown escape"},
                      BadCase{"ShortHexEscape", "text A \"\\x4\"\n", 1, "two hex digits"},
                      BadCase{"RawEightBitCharacter", "text A \"\xC4\"\n", 1, "\\xHH"},
                      BadCase{"UnexpectedCharacter", "text A \"x\" , \"y\"\n", 1, "unexpected character"},
                      BadCase{"CharacterInAText", "text A 'x'\n", 1, "unknown item 'x'"},
                      BadCase{"SignInRawBytes", "bytes B 1 + 2\n", 1, "unknown item +"},
                      BadCase{"CharacterOfTwoCharacters", "bytes B 'ab'\n", 1, "one character"},
                      BadCase{"UnterminatedCharacter", "text A 'x\n", 1, "character without its closing quote"},
                      BadCase{"MalformedNumber", "bytes B 12ab\n", 1, "malformed number"},
                      BadCase{"LabelThatIsACppKeyword", "text class \"x\"\n", 1, "reserved"},
                      BadCase{"MissingLabel", "text \"x\"\n", 1, "needs a label name"},
                      BadCase{"TooManyWords", "words\n" + word_lines(129), 130, "word table is full"},
                      BadCase{"TooManyWordsBesideSelfPrintingBytes", "text T \"\\x80\\xFF\"\nwords\n" + word_lines(127),
                              129, "word table is full"},
                      BadCase{"DataSpaceOverflowsInAChunk", bytes_directive("B", 65536) + "bytes C 1\n", 258, "65536"},
                      BadCase{"DataSpaceOverflowsWithTheWordTable", bytes_directive("B", 65536), 1, "65536"}),
    [](const ::testing::TestParamInfo<BadCase>& case_info) { return case_info.param.name; });

TEST(AssemblerRefusal, AnUnreadableSourceIsAnError) {
    const TempFolder folder;
    // The tool is run directly here, with a source name that was not put in the folder. Status 1
    // means that the command was understood but the work failed.
    const ToolRun run = qx::testing::run_tool(
        "qxasm", {"--header", folder.file("out.h"), "--source", folder.file("out.cpp"), folder.file("missing.qxm")},
        folder);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("missing.qxm"), std::string::npos) << run.errors;
    EXPECT_FALSE(folder.exists("out.h"));
}

TEST(AssemblerRefusal, AnOutputThatCannotBeWrittenLeavesNoOtherOutput) {
    const TempFolder folder;
    folder.write("t.qxm", bytes({"text T \"x\"\n"}));
    // The header could be written and is named first, while the source file's folder does not
    // exist. A header left behind would let a build go on with a header that has no matching
    // source.
    const ToolRun run = qx::testing::run_tool(
        "qxasm",
        {"--header", folder.file("out.h"), "--source", folder.file("no-such-folder/out.cpp"), folder.file("t.qxm")},
        folder);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("out.cpp"), std::string::npos) << run.errors;
    EXPECT_FALSE(folder.exists("out.h"));
}

// Two forms are tried: no --source at all, and --source as the last word with no file after it.
// Both give 2, which keeps a wrong command apart from a refused source, which gives 1.
TEST(AssemblerUsage, MissingOutputsAreAUsageError) {
    const TempFolder folder;
    EXPECT_EQ(qx::testing::run_tool("qxasm", {"--header", folder.file("out.h")}, folder).status, 2);
    EXPECT_EQ(qx::testing::run_tool("qxasm", {"--header", folder.file("out.h"), "--source"}, folder).status, 2);
    EXPECT_FALSE(folder.exists("out.h"));
}

// --- the data space built into the installer ---------------------------------

TEST(ShippedDataSpace, EveryWordSlotHoldsAFragmentThatEndsInside) {
    const auto& space = qx::data::kDataSpace;
    for (std::size_t slot = 0; slot < qx::data::kWordSlots.size(); ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const std::size_t start = qx::data::kWordSlots[slot];
        // Fatal, because start is used as an index just below.
        ASSERT_LT(start, space.size());
        // The scan stops at the fragment's 0 or at the end of the space. Reaching the end means
        // that the 0 is absent, and the next check fails on it.
        std::size_t end = start;
        while (end < space.size() && space[end] != 0) ++end;
        ASSERT_LT(end, space.size()) << "the fragment runs past the data space";
        const std::size_t length = end - start;
        // One byte equal to 0x80 plus the slot is a byte that prints as itself, such as 0xFF in
        // slot 0x7F. It is outside the printable range, so it has to leave before the checks
        // below.
        if (length == 1 && space[start] == 0x80 + slot) continue;  // prints itself
        // Length 0 is an unused slot. A single byte other than the slot's own is refused here, as
        // the assembler refuses a fragment of one character.
        EXPECT_TRUE(length == 0 || (length >= 2 && length <= 28)) << length;
        // Keeping to 0x20 to 0x7E means that no fragment holds a layout code or the number of
        // another fragment.
        for (std::size_t at = start; at < end; ++at) EXPECT_TRUE(space[at] >= 0x20 && space[at] <= 0x7E);
    }
}

}  // namespace
