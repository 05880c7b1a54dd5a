/*
 * Checks how a command line becomes the two things a DOS program finds at its start: a command
 * tail and a file name in fixed fields. A table of single words goes straight to the name parser,
 * and the later tests hand whole word lists to the loader and look at both results together. Names
 * are compared as printable text, so that a failure shows every blank.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/program_loader.h"

namespace qx::platform {
namespace {

// Takes the fields at their full width, blanks included: a name shorter than its field makes at()
// throw, and characters past the field are ignored.
FcbFileName fcb_name(std::uint8_t drive, std::string_view name, std::string_view type) {
    FcbFileName out;
    out.drive = drive;
    for (std::size_t i = 0; i < out.name.size(); ++i) out.name[i] = static_cast<std::uint8_t>(name.at(i));
    for (std::size_t i = 0; i < out.type.size(); ++i) out.type[i] = static_cast<std::uint8_t>(type.at(i));
    return out;
}

// The brackets make the padding visible: drive 2 with name QX and no type reads "2:[QX      ][
// ]".
std::string shown(const FcbFileName& name) {
    return std::to_string(name.drive) + ":[" + std::string(name.name.begin(), name.name.end()) + "][" +
           std::string(name.type.begin(), name.type.end()) + "]";
}

struct ParseCase {
    const char* word;
    FcbFileName expected;
};

TEST(DosFileNameParse, FirstWordAsTheLoaderParsesIt) {
    // Drive 0 stands for a word without a drive letter; a letter gives its place in the alphabet,
    // so b is 2 and z is 26. "*" fills the rest of its field with "?".
    const std::vector<ParseCase> cases = {
        {"QX.EXE", fcb_name(0, "QX      ", "EXE")},
        {"qx.exe", fcb_name(0, "QX      ", "EXE")},
        {"b:qx", fcb_name(2, "QX      ", "   ")},
        {"P:QX", fcb_name(16, "QX      ", "   ")},
        {"z:qx", fcb_name(26, "QX      ", "   ")},  // no such drive, still its number
        {"c:", fcb_name(3, "        ", "   ")},
        {"*.*", fcb_name(0, "????????", "???")},
        {"qx.e*", fcb_name(0, "QX      ", "E??")},
        {"a*b.c", fcb_name(0, "A???????", "C  ")},  // after "*" the field is full
        {"Qx?.e?e", fcb_name(0, "QX?     ", "E?E")},
        {"-LX", fcb_name(0, "-LX     ", "   ")},
        {"longername12.exec", fcb_name(0, "LONGERNA", "EXE")},
        {"qx.exe.bak", fcb_name(0, "QX      ", "EXE")},
        {"qx.", fcb_name(0, "QX      ", "   ")},
        {".EXE", fcb_name(0, "        ", "EXE")},
        {"", fcb_name(0, "        ", "   ")},
        {"  \tqx", fcb_name(0, "QX      ", "   ")},
        {"qx exe", fcb_name(0, "QX      ", "   ")},
        // Separators end the name; a type follows only a point.
        {"ab/cd", fcb_name(0, "AB      ", "   ")},
        {"ab+cd.x", fcb_name(0, "AB      ", "   ")},
        {"ab;c", fcb_name(0, "AB      ", "   ")},
        {"a[b", fcb_name(0, "A       ", "   ")},
        {"qx.e\"x", fcb_name(0, "QX      ", "E  ")},
        {"1:qx", fcb_name(0, "1       ", "   ")},  // only a letter names a drive
        {"b:\\qx", fcb_name(2, "        ", "   ")},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(shown(parse_dos_file_name(c.word)), shown(c.expected)) << '"' << c.word << '"';
    }
}

// The first byte counts the characters that follow it, without the closing carriage return.
std::string tail_text(const ProgramPrefix& prefix) {
    return std::string(prefix.tail.begin() + 1, prefix.tail.begin() + 1 + prefix.tail[0]);
}

TEST(ProgramPrefixLoad, WordsFormTheTailAfterOneBlank) {
    const std::vector<std::string> words = {"QX.EXE", "-LX"};
    const Result<ProgramPrefix> prefix = load_program_prefix(words);
    ASSERT_TRUE(prefix) << prefix.error().message;
    EXPECT_EQ(tail_text(*prefix), " QX.EXE -LX");
    // A blank and six characters, then a blank and three, make 11; they fill places 1 to 11, so
    // the carriage return is at 12.
    EXPECT_EQ(prefix->tail[12], '\r');
    EXPECT_EQ(shown(prefix->first_word), shown(fcb_name(0, "QX      ", "EXE")));
}

// Without words there is not even the leading blank, so the carriage return directly follows the
// zero count.
TEST(ProgramPrefixLoad, NoWordsGiveAnEmptyTailAndNoName) {
    const Result<ProgramPrefix> prefix = load_program_prefix({});
    ASSERT_TRUE(prefix) << prefix.error().message;
    EXPECT_EQ(prefix->tail[0], 0);
    EXPECT_EQ(prefix->tail[1], '\r');
    EXPECT_EQ(shown(prefix->first_word), shown(FcbFileName{}));
}

TEST(ProgramPrefixLoad, OptionAsFirstWordIsParsedLikeAName) {
    const std::vector<std::string> words = {"-L"};
    const Result<ProgramPrefix> prefix = load_program_prefix(words);
    ASSERT_TRUE(prefix) << prefix.error().message;
    EXPECT_EQ(tail_text(*prefix), " -L");
    EXPECT_EQ(prefix->first_word.name[0], '-');
}

// Each word brings its own blank, so the empty one leaves two blanks before "qx". The name parse
// passes over both; parsing the first word alone would give a blank name.
TEST(ProgramPrefixLoad, EmptyFirstWordLeavesTheNextAsTheName) {
    const std::vector<std::string> words = {"", "qx"};
    const Result<ProgramPrefix> prefix = load_program_prefix(words);
    ASSERT_TRUE(prefix) << prefix.error().message;
    EXPECT_EQ(tail_text(*prefix), "  qx");
    EXPECT_EQ(shown(prefix->first_word), shown(fcb_name(0, "QX      ", "   ")));
}

// The 8 taken off are two blanks and the six characters of "qx.exe": 8 + 118 = 126, which puts the
// carriage return at place 127. One more L makes 127.
TEST(ProgramPrefixLoad, TailOf126CharactersFitsAndOneMoreDoesNot) {
    const std::vector<std::string> longest = {"qx.exe", std::string(126 - 8, 'L')};
    const Result<ProgramPrefix> prefix = load_program_prefix(longest);
    ASSERT_TRUE(prefix) << prefix.error().message;
    EXPECT_EQ(prefix->tail[0], 126);
    EXPECT_EQ(prefix->tail[127], '\r');

    const std::vector<std::string> too_long = {"qx.exe", std::string(126 - 7, 'L')};
    const Result<ProgramPrefix> refused = load_program_prefix(too_long);
    ASSERT_FALSE(refused);
    const std::string& message = refused.error().message;
    // The message has to give both the length found and the limit.
    EXPECT_NE(message.find("127"), std::string::npos) << message;
    EXPECT_NE(message.find("126"), std::string::npos) << message;
}

// A carriage return ends the tail, so one inside a word would cut the tail short.
TEST(ProgramPrefixLoad, CarriageReturnInAWordIsRefused) {
    const std::vector<std::string> words = {"qx\r.exe"};
    const Result<ProgramPrefix> refused = load_program_prefix(words);
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().message.empty());
}

}  // namespace
}  // namespace qx::platform
