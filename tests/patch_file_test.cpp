// The auto patcher's reading and applying of patch files, away from the
// screen: which bytes each line leaves in the image buffer, where the patch
// pointer ends, which lines are refused, and how the text is cut into lines.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "natives/filetools/patch_file.h"
#include "tests/patch_memory.h"

namespace qx::filetools {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Fill for the whole image before a run. It differs from zero on purpose: several cases write
// 0x00, and on a zeroed image such a write could not be told from no write at all.
constexpr std::uint8_t kUntouched = 0xEE;
// The image covers user addresses FE00 to 0E7F: 0E7F + 0x200 is 0x107F, or 4223, the last index.
constexpr std::size_t kImageSize = 4224;

// Turns a user-area address into an image index. The sum is cut to 16 bits, so the header
// addresses wrap round to the front: FE00 becomes 0, FFFF becomes 0x1FF, and 0000 becomes 0x200.
std::size_t position(std::uint16_t address) { return static_cast<std::uint16_t>(address + 0x200); }

// All that one run leaves behind, so that a test can look at the status, the image and the pointer
// together. The pointer starts at 0, yet even an empty text must end with it at 0117, so the run
// itself has to set it.
struct Applied {
    PatchRun run;
    std::array<std::uint8_t, kImageSize> image{};
    std::uint16_t pointer = 0;

    // Copies bytes out by user address, not by image index. The range is not checked, so address
    // and length must stay inside the image.
    Bytes at(std::uint16_t address, std::size_t length) const {
        const std::size_t from = position(address);
        return Bytes(image.begin() + static_cast<std::ptrdiff_t>(from),
                     image.begin() + static_cast<std::ptrdiff_t>(from + length));
    }
    // How many bytes of the image differ from the untouched fill.
    std::size_t changed() const {
        // A byte written with the fill value itself does not count as changed, which is why
        // callers count their expected bytes by the same test.
        return static_cast<std::size_t>(
            std::count_if(image.begin(), image.end(), [](std::uint8_t b) { return b != kUntouched; }));
    }
};

// Takes the patcher's line reports without a screen behind them.
class NoDots final : public PatchProgress {
public:
    void next_line() override { ++lines; }
    int lines = 0;
};

// Runs one text through the patcher with a new image, work block, scratch buffer and source, so no
// call sees anything of the one before. With failing_record at -1 no record fails; from 0 up it is
// the index of the first record that cannot be read.
Applied apply(const std::string& text, int failing_record = -1) {
    Applied result;
    result.image.fill(kUntouched);
    qx::testing::MemorySource source(text, failing_record);
    std::array<std::uint8_t, kPatchBlockSize> work{};
    console::LineBuffer scratch;
    NoDots dots;
    result.run = apply_patch_text(source, work, result.image, result.pointer, scratch, dots);
    return result;
}

// --- lines and the bytes they leave -------------------------------------------

struct LineCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores. The test also compares it to pick out one case.
    std::string name;
    std::string text;
    PatchRunStatus status;
    std::uint16_t address;  // where the bytes below must stand
    // For a refused line this holds the fill value, which says that the byte at the address was
    // not written.
    Bytes bytes;
    // Turned into an image index before the comparison, so 0x0001 here stands for index 0x201.
    std::uint16_t pointer;  // the user-area address the patch pointer ends at
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// The parentheses matter: with braces the count and the character would be taken as a list of two
// characters.
std::string repeated(char c, std::size_t n) { return std::string(n, c); }

const std::vector<LineCase> kLineCases = {
    {"FirstContinuationWritesAtUdate", "=41\r\n", PatchRunStatus::complete, 0x0117, {0x41}, 0x0118},
    {"AddressAloneMovesThePointer", "FUNDLY=\r\n=FE\r\n", PatchRunStatus::complete, 0x0137, {0xFE}, 0x0138},
    {"StringAndValueNames",
     "CRTID=\"XYZ Console\",CR,LF,0\r\n",
     PatchRunStatus::complete,
     0x01EC,
     {'X', 'Y', 'Z', ' ', 'C', 'o', 'n', 's', 'o', 'l', 'e', 0x0D, 0x0A, 0x00},
     0x01FA},
    {"CaseAndBlanksDoNotMatter", "crtid+2 = 0d\r\n", PatchRunStatus::complete, 0x01EE, {0x0D}, 0x01EF},
    {"EmptyItemWritesNothing", "CRTID=1,,2\r\n", PatchRunStatus::complete, 0x01EC, {0x01, 0x02}, 0x01EE},
    {"CommaAtTheEnd", "CRTID=1,2,\r\n", PatchRunStatus::complete, 0x01EC, {0x01, 0x02}, 0x01EE},
    {"UnterminatedStringEndsWithTheLine", "CRTID=\"AB\r\n", PatchRunStatus::complete, 0x01EC, {'A', 'B'}, 0x01EE},
    {"DoubleQuotesHoldASingleQuote",
     "CRTID=\"it's\"\r\n",
     PatchRunStatus::complete,
     0x01EC,
     {'i', 't', '\'', 's'},
     0x01F0},
    {"SingleQuotesHoldADoubleQuote",
     "CRTID='a\"b'  ,7\r\n",
     PatchRunStatus::complete,
     0x01EC,
     {'a', '"', 'b', 0x07},
     0x01F0},
    {"StringKeepsTabsAndHighBytes",
     "CRTID=\"\t\x80\xFF \"\r\n",
     PatchRunStatus::complete,
     0x01EC,
     {0x09, 0x80, 0xFF, ' '},
     0x01F0},
    {"BlanksInsideAnEquationAreDropped", "CRTID=1 2\r\n", PatchRunStatus::complete, 0x01EC, {0x12}, 0x01ED},
    {"OnlyTheLowByteIsWritten",
     "CRTID=100,-1,10/3,2+3*4,41h\r\n",
     PatchRunStatus::complete,
     0x01EC,
     {0x00, 0xFF, 0x05, 0x14, 0x41},
     0x01F1},
    {"ZerosAreIgnored",
     std::string("HI\0TE=\0"
                 "5\r\n",
                 10),
     PatchRunStatus::complete,
     0x01E6,
     {0x05},
     0x01E7},
    {"ALineFeedAfterACarriageReturnIsPartOfIt",
     "HITE=5\r\n\r\nWID=50\r\n",
     PatchRunStatus::complete,
     0x01E6,
     {0x05, 0x50},
     0x01E8},
    {"ALineFeedAloneEndsALine", "HITE=5\nWID=50\n", PatchRunStatus::complete, 0x01E6, {0x05, 0x50}, 0x01E8},
    {"CarriageReturnsAlone", "HITE=5\rWID=50\r", PatchRunStatus::complete, 0x01E6, {0x05, 0x50}, 0x01E8},
    {"LastLineWithoutCarriageReturn", "HITE=7", PatchRunStatus::complete, 0x01E6, {0x07}, 0x01E7},
    {"NothingAfterCtrlZIsRead", "HITE=5\r\n\x1AWID=QQ\r\n", PatchRunStatus::complete, 0x01E6, {0x05}, 0x01E7},
    {"EmptyLinesAreSkipped", "\r\n\r\n\n\r\nHITE=9\r\n\r\n", PatchRunStatus::complete, 0x01E6, {0x09}, 0x01E7},
    {"HeaderAddressesLieInTheBuffer", "FE00=4D\r\nFFFF=1,2\r\n", PatchRunStatus::complete, 0xFE00, {0x4D}, 0x0001},
    {"LastByteOfTheBuffer", "0E7F=1\r\n", PatchRunStatus::complete, 0x0E7F, {0x01}, 0x0E80},
    {"UserAddressOf79Characters", repeated('0', 78) + "1=2\r\n", PatchRunStatus::complete, 0x0001, {0x02}, 0x0002},
    {"EquationItemOf79Characters",
     "CRTID=" + repeated('0', 77) + "41\r\n",
     PatchRunStatus::complete,
     0x01EC,
     {0x41},
     0x01ED},
    {"LineOf126Characters", "CRTID='" + repeated('A', 119) + "\r\n", PatchRunStatus::complete, 0x01EC, Bytes(119, 'A'),
     0x01EC + 119},
    // Faults: what the line wrote before its fault stays, the pointer stays put.
    {"InvalidItemAfterValidOnes", "CRTID=1,2,QQ\r\n", PatchRunStatus::syntax_error, 0x01EC, {0x01, 0x02}, 0x0117},
    {"JunkAfterAString", "CRTID=\"AB\" X\r\n", PatchRunStatus::syntax_error, 0x01EC, {'A', 'B'}, 0x0117},
    {"BlankBeforeTheEquals", " =01\r\n", PatchRunStatus::syntax_error, 0x0117, {kUntouched}, 0x0117},
    {"RemarkWithoutEquals", "; set the height\r\n", PatchRunStatus::syntax_error, 0x0117, {kUntouched}, 0x0117},
    {"UnknownLabel", "NOSUCH=1\r\n", PatchRunStatus::syntax_error, 0x0117, {kUntouched}, 0x0117},
    {"UserAddressOf80Characters",
     repeated('0', 79) + "1=2\r\n",
     PatchRunStatus::syntax_error,
     0x0001,
     {kUntouched},
     0x0117},
    {"EquationItemOf80Characters",
     "CRTID=" + repeated('0', 78) + "41\r\n",
     PatchRunStatus::syntax_error,
     0x01EC,
     {kUntouched},
     0x0117},
    {"LineOf127Characters",
     "CRTID='" + repeated('A', 120) + "\r\n",
     PatchRunStatus::syntax_error,
     0x01EC,
     {kUntouched},
     0x0117},
    {"LineOf5000Characters",
     "CRTID='" + repeated('A', 4993) + "\r\n",
     PatchRunStatus::syntax_error,
     0x01EC,
     {kUntouched},
     0x0117},
    // Lines that would leave the buffer write nothing at all.
    {"RunPastTheEndOfTheBuffer", "0E7F=1,2,3\r\n", PatchRunStatus::outside_image, 0x0E7F, {kUntouched}, 0x0117},
    {"AddressPastTheBuffer", "0E80=\r\n", PatchRunStatus::outside_image, 0x0E7F, {kUntouched}, 0x0117},
    {"AddressFarPastTheBuffer", "F000=5\r\n", PatchRunStatus::outside_image, 0x0E7F, {kUntouched}, 0x0117},
    {"ContinuationPastTheBuffer", "0E7F=1\r\n=2\r\n", PatchRunStatus::outside_image, 0x0E7F, {0x01}, 0x0E80},
};

class PatchLines : public ::testing::TestWithParam<LineCase> {};

// Checks the named bytes first and then the count of changed bytes in the whole image, so a stray
// write elsewhere fails too. For a refused line that wrote nothing the expected count is 0; for
// "CRTID=1,2,QQ" it is 2, because the items before the fault stay.
TEST_P(PatchLines, LeaveTheirBytesAndThePointer) {
    const LineCase& c = GetParam();
    const Applied result = apply(c.text);
    EXPECT_EQ(result.run.status, c.status);
    EXPECT_EQ(result.at(c.address, c.bytes.size()), c.bytes);
    EXPECT_EQ(result.pointer, position(c.pointer));
    // Nothing but the bytes named is changed (a case's bytes may be the fill).
    const std::size_t named = static_cast<std::size_t>(
        std::count_if(c.bytes.begin(), c.bytes.end(), [](std::uint8_t b) { return b != kUntouched; }));
    // This case writes 4D at FE00 and then 1 and 2 from FFFF on. Its entry lists just the first
    // byte, so the count would be 3 against 1; the bytes from FFFF have a test of their own below.
    if (c.name != "HeaderAddressesLieInTheBuffer") {
        EXPECT_EQ(result.changed(), named);
    }
}

// The cases are defined above in this same file, so they are initialized before they are read
// here.
INSTANTIATE_TEST_SUITE_P(Cases, PatchLines, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& param_info) { return param_info.param.name; });

// The user address wraps from FFFF to 0000 between the two items while the image index simply goes
// from 0x1FF to 0x200, so one line may run across the border.
TEST(PatchFile, HeaderAddressesRunOnIntoTheUserArea) {
    const Applied result = apply("FFFF=1,2\r\n");
    EXPECT_EQ(result.image[0x1FF], 0x01);
    EXPECT_EQ(result.image[0x200], 0x02);
}

// Four ways to have nothing to apply: no bytes, Ctrl-Z in front of a valid line, line ends alone,
// and a long run of zeros. In each the status is complete and the pointer stands at its starting
// address.
TEST(PatchFile, EmptyTextsApplyNothing) {
    for (const std::string& text : {std::string(),
                                    std::string("\x1A"
                                                "HITE=5\r\n"),
                                    std::string("\r\n\n"), std::string(300, '\0')}) {
        const Applied result = apply(text);
        EXPECT_EQ(result.run.status, PatchRunStatus::complete);
        EXPECT_EQ(result.changed(), 0u);
        EXPECT_EQ(result.pointer, position(0x0117));
    }
}

TEST(PatchFile, FaultyLinesAreHeldWholeUpTo127CharactersWithTheirLineNumber) {
    // The empty second line counts, so the faulty line is number 4.
    const Applied short_line = apply("HITE=5\r\n\r\nWID=50\r\nCRTID=1,2,QQ\r\nHITE=6\r\n");
    EXPECT_EQ(short_line.run.status, PatchRunStatus::syntax_error);
    EXPECT_EQ(short_line.run.line.number, 4u);
    EXPECT_EQ(std::string(short_line.run.line.characters().begin(), short_line.run.line.characters().end()),
              "CRTID=1,2,QQ");
    // HITE and WID lie side by side, so one look covers both. The first byte is still 05, which
    // also shows that HITE=6 behind the fault was not applied.
    EXPECT_EQ(short_line.at(0x01E6, 2), (Bytes{0x05, 0x50}));  // the lines before stay applied

    const Applied long_line = apply("HITE=5\r\nCRTID='" + repeated('A', 4993) + "\r\n");
    EXPECT_EQ(long_line.run.line.number, 2u);
    // Of the 5000 characters the first 127 are kept, with a zero behind them at index 127.
    EXPECT_EQ(long_line.run.line.length, 127);
    EXPECT_EQ(long_line.run.line.text[127], 0);
}

// Lines end at carriage returns only: a file with line feeds alone is one line.
TEST(PatchFile, LineNumbersCountEveryKindOfLineEnd) {
    const Applied result = apply("HITE=5\r\nWID=50\nSCROLL=1\rBOGUS\r\n");
    EXPECT_EQ(result.run.status, PatchRunStatus::syntax_error);
    EXPECT_EQ(result.run.line.number, 4u);
    EXPECT_EQ(std::string(result.run.line.characters().begin(), result.run.line.characters().end()), "BOGUS");
}

TEST(PatchFile, LinesRunAcrossRecordsAndBlocks) {
    std::string text;
    // Line lengths vary from 11 to 14 bytes, so the ends of records and blocks fall at different
    // places within the lines.
    for (int i = 0; i < 256; ++i) text += "EXTRA+" + std::to_string(i) + "=" + std::to_string(i % 100) + "\r\n";
    // Makes sure that the text needs more than three blocks; a shorter one would not test the
    // refilling enough.
    ASSERT_GT(text.size(), 3u * kPatchBlockSize);
    const Applied result = apply(text);
    // Stops here on a failed run, as the loop below would otherwise report a long row of
    // mismatches with the same cause.
    ASSERT_EQ(result.run.status, PatchRunStatus::complete);
    // The numbers are hex: "EXTRA+10" is EXTRA + 16.
    for (int i = 0; i < 256; ++i) {
        // Reads the decimal digits of i as hex, as the patcher does. For i = 137 the line is
        // "EXTRA+137=37", so 0x37 must stand at 0919 + 0x137 = 0A50. Different i give different
        // addresses, so no line overwrites another.
        const int address = std::stoi(std::to_string(i), nullptr, 16);
        if (address >= 1024) continue;
        EXPECT_EQ(result.image[position(static_cast<std::uint16_t>(0x0919 + address))],
                  static_cast<std::uint8_t>(std::stoi(std::to_string(i % 100), nullptr, 16)))
            << i;
    }
}

TEST(PatchFile, AReadFailureEndsTheTextAndTheLineItCutIsNotApplied) {
    // Record 1 fails: the second line begins in record 0 and is cut there.
    const std::string text = "HITE=5\r\nCRTID='" + repeated('A', 117) + "'\r\nWID=50\r\n";
    // The first line takes bytes 0 to 7 and the second bytes 8 to 134, so its end lies in the
    // record that fails.
    const Applied result = apply(text, 1);
    EXPECT_EQ(result.run.status, PatchRunStatus::read_failed);
    EXPECT_EQ(result.at(0x01E6, 1), (Bytes{0x05}));
    // What is left of the cut line would be valid by itself, since a string without a closing
    // quote ends with its line. The untouched byte shows that the patcher does not take the
    // remainder for a last line.
    EXPECT_EQ(result.at(0x01EC, 1), (Bytes{kUntouched}));
}

// Whatever the bytes, the patcher ends without writing outside the buffer
// (the sanitizer build watches the writes).
TEST(PatchFile, BinaryGarbageNeverEscapesTheBuffer) {
    // A fixed seed, and a generator whose sequence the standard lays down, so a failing trial
    // comes back the same on the next run.
    std::mt19937 random(11);
    for (int trial = 0; trial < 300; ++trial) {
        std::string text(static_cast<std::size_t>(random() % 3000), '\0');
        // Every byte value can occur, zeros and Ctrl-Z among them. Even trials then get a carriage
        // return at 0, 14, 28 and so on, with an equals sign halfway between.
        for (char& c : text) c = static_cast<char>(random() % 256);
        // Some trials with many lines and "=" signs, where items get parsed.
        if (trial % 2 == 0)
            for (std::size_t i = 0; i < text.size(); i += 7) text[i] = i % 14 == 0 ? '\r' : '=';
        const Applied result = apply(text);
        // Equality is allowed: after a write to the last byte, 0E7F, the pointer stands at 0E80,
        // which is index 4224, one past the end.
        EXPECT_LE(result.pointer, kImageSize);
    }
}

}  // namespace
}  // namespace qx::filetools
