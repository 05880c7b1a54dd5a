// The help compiler, run as the build runs it, and the help file it made
// for the installer.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tests/refusal_check.h"
#include "tests/temp_folder.h"
#include "tests/tool_process.h"
#include "tests/whole_file.h"

namespace {

using qx::testing::refused_at;
using qx::testing::TempFolder;
using qx::testing::ToolRun;
using Bytes = std::vector<std::uint8_t>;

// Builds the expected bytes of a help file from a mixed list: a number gives one byte, a string
// gives its characters with no ending 0. Texts and directory entries therefore have to write their
// 0 bytes out. bytes({"y", 2, 0}) is 79 02 00 in hex.
Bytes bytes(std::initializer_list<std::variant<int, std::string_view>> parts) {
    Bytes result;
    for (const auto& part : parts) {
        if (const int* byte = std::get_if<int>(&part))
            result.push_back(static_cast<std::uint8_t>(*byte));
        else
            for (const char c : std::get<std::string_view>(part)) result.push_back(static_cast<std::uint8_t>(c));
    }
    return result;
}

// What one run of the compiler left behind. `written` tells whether the output file exists, so a
// refusal can be checked for leaving none, apart from what `file` holds.
struct Compiled {
    ToolRun run;
    Bytes file;
    bool written = false;
};

// Writes the sources into the folder and passes them to qxhelp in the order given, which is the
// order the screens are expected to have in the output. The output file goes into the same folder,
// so a test that calls this twice with one folder reuses both.
Compiled compile(const TempFolder& folder, const std::vector<std::pair<std::string, std::string>>& sources) {
    std::vector<std::string> arguments{"--output", folder.file("QXINSTAL.OVR")};
    for (const auto& [name, text] : sources) {
        folder.write(name, Bytes(text.begin(), text.end()));
        arguments.push_back(folder.file(name));
    }
    Compiled compiled;
    compiled.run = qx::testing::run_tool("qxhelp", arguments, folder);
    compiled.written = folder.exists("QXINSTAL.OVR");
    compiled.file = folder.read("QXINSTAL.OVR");
    return compiled;
}

// Lines of help text that compile to exactly `size` bytes (each line its
// characters and a NEWLINE); and how many lines that is.
std::pair<std::string, std::size_t> text_of_size(std::size_t size) {
    // A full line is 77 characters plus its NEWLINE, 78 bytes; what remains becomes one shorter
    // line. A size of 79 gives one full line and one empty line, whose NEWLINE is the last byte,
    // so `lines` is 2.
    std::string text;
    std::size_t lines = 0;
    for (; size >= 78; size -= 78, ++lines) text += std::string(77, 'a') + "\n";
    if (size > 0) {
        text += std::string(size - 1, 'a') + "\n";
        ++lines;
    }
    return {text, lines};
}

// Covers the layout and the text rules together: comments and blank lines between screens vanish,
// while a blank line inside a screen stays as a NEWLINE. {{ gives one brace, a single } stands for
// itself, and the blanks at a line's end are dropped. {NONL} leaves out the line's NEWLINE, and {}
// lets a text line begin with "end" without closing the screen.
TEST(HelpCompiler, GivesTheDirectoryThenTheTexts) {
    const TempFolder folder;
    const Compiled compiled = compile(folder, {{"a.qxh",
                                                "# the first screens\n"
                                                "screen MAIN\n"
                                                "{CLS}Hi{COL 10}x\n"
                                                "{TAB}a{{b}c{PAUSE}{NONL}\n"
                                                "trailing blanks   \n"
                                                "\n"
                                                "end\n"
                                                "\n"
                                                "screen CBUSY   # a comment\n"
                                                "{}end\n"
                                                "end\n"}});
    ASSERT_EQ(compiled.run.status, 0) << compiled.run.errors;
    const Bytes main_text =
        bytes({0x1A, "Hi", 0x01, 10, "x", 0x02, 0x09, "a{b}c", 0x13, "trailing blanks", 0x02, 0x02, 0x00});
    const Bytes cbusy_text = bytes({"end", 0x02, 0x00});
    // Each entry is a name padded to 6 characters and a two-byte position, low byte first; a 0
    // byte closes the directory. Two entries take 2 * 8 + 1 = 17 bytes, so MAIN's text begins at
    // 17. It is 32 bytes long with its 0, which puts CBUSY at 49.
    Bytes expected = bytes({"MAIN  ", 17, 0, "CBUSY ", static_cast<int>(17 + main_text.size()), 0, 0x00});
    expected.insert(expected.end(), main_text.begin(), main_text.end());
    expected.insert(expected.end(), cbusy_text.begin(), cbusy_text.end());
    EXPECT_EQ(compiled.file, expected);
}

TEST(HelpCompiler, KeepsTheOrderOfTheFilesAndPadsNames) {
    const TempFolder folder;
    const Compiled compiled =
        compile(folder, {{"b.qxh", "screen PRINT1\nx\nend\n"}, {"a.qxh", "screen IBM\r\ny\r\nend\r\n"}});
    ASSERT_EQ(compiled.run.status, 0) << compiled.run.errors;
    // PRINT1 comes first because b.qxh was named first; nothing is sorted. Its text is x, NEWLINE
    // and 0, three bytes from 17, so IBM begins at 20. The CR of the second file's line ends
    // leaves no byte behind.
    EXPECT_EQ(compiled.file, bytes({"PRINT1", 17, 0, "IBM   ", 20, 0, 0, "x", 2, 0, "y", 2, 0}));
}

// Without screens the directory is only its closing 0 byte, whether no source was named or the
// source holds just comments and blank lines.
TEST(HelpCompiler, NoScreensGiveAnEmptyDirectory) {
    const TempFolder folder;
    EXPECT_EQ(compile(folder, {}).file, bytes({0}));
    EXPECT_EQ(compile(folder, {{"a.qxh", "# nothing yet\n\n"}}).file, bytes({0}));
}

TEST(HelpCompiler, ATextMayBeginAtTheLastReachablePosition) {
    const TempFolder folder;
    // The directory of two screens takes 17 bytes, so A's text fills 17 to 65533 and B begins at
    // 65535, the largest position two bytes can hold.
    const auto [text, lines] = text_of_size(65535 - 17 - 1);  // the 0 byte makes it end at 65534
    const Compiled compiled = compile(folder, {{"a.qxh", "screen A\n" + text + "end\nscreen B\nend\n"}});
    ASSERT_EQ(compiled.run.status, 0) << compiled.run.errors;
    // Bytes 14 and 15 are the position in the second entry, which starts at 8 with its
    // six-character name.
    EXPECT_EQ(compiled.file[14], 0xFF);
    EXPECT_EQ(compiled.file[15], 0xFF);
}

// One source that the compiler must refuse. `name` becomes part of the test's name, so it has to
// be unique and made of letters and digits; `line` counts from 1.
struct BadHelp {
    std::string name;
    std::string source;  // the file bad.qxh
    std::size_t line;
    std::string phrase;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a dump
// of the struct's bytes.
void PrintTo(const BadHelp& c, std::ostream* os) { *os << c.name; }

class HelpCompilerRefusal : public ::testing::TestWithParam<BadHelp> {};

TEST_P(HelpCompilerRefusal, NamesTheLineAndWritesNothing) {
    const TempFolder folder;
    const Compiled compiled = compile(folder, {{"bad.qxh", GetParam().source}});
    EXPECT_TRUE(refused_at(compiled.run, "bad.qxh", GetParam().line, GetParam().phrase));
    EXPECT_FALSE(compiled.written);
}

std::string many_screens(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += "screen S" + std::to_string(i) + "\nend\n";
    return text;
}

BadHelp text_past_64k() {
    // One byte more than the text in ATextMayBeginAtTheLastReachablePosition, so the two tests
    // hold the limit from both sides.
    const auto [text, lines] = text_of_size(65536 - 17 - 1);  // B would begin at 65536
    // B's heading comes after A's heading, the text lines and A's end, hence lines + 3. The error
    // is expected there, at the screen that cannot be reached, and not in the long text before it.
    return {"TextBeginningPast64K", "screen A\n" + text + "end\nscreen B\nend\n", lines + 3, "65536"};
}

INSTANTIATE_TEST_SUITE_P(
    Sources, HelpCompilerRefusal,
    ::testing::Values(BadHelp{"NameTooLong", "screen SEVENCH\nend\n", 1, "1 to 6"},
                      BadHelp{"LowerCaseName", "\nscreen Main\nend\n", 2, "upper-case"},
                      BadHelp{"NameWithASign", "screen MA-N\nend\n", 1, "1 to 6"},
                      BadHelp{"MissingName", "screen\nend\n", 1, "screen NAME"},
                      BadHelp{"DuplicateName", "screen MAIN\nend\nscreen MAIN\nend\n", 3, "duplicate screen MAIN"},
                      BadHelp{"UnknownDirective", "screen A\n{BOLD}x\nend\n", 2, "{BOLD}"},
                      BadHelp{"LowerCaseDirective", "screen A\n{cls}x\nend\n", 2, "{cls}"},
                      BadHelp{"ColumnTooLarge", "screen A\n{COL 256}\nend\n", 2, "0 to 255"},
                      BadHelp{"ColumnNotANumber", "screen A\n{COL x}\nend\n", 2, "0 to 255"},
                      BadHelp{"UnclosedBrace", "screen A\na{CLS\nend\n", 2, "{{"},
                      BadHelp{"NonlNotAtTheEnd", "screen A\n{NONL}x\nend\n", 2, "must end"},
                      BadHelp{"RawTab", "screen A\na\tb\nend\n", 2, "{TAB}"},
                      BadHelp{"EightBitText", "screen A\ncaf\xC3\xA9\nend\n", 2, "printable ASCII"},
                      BadHelp{"ControlByte", "screen A\na\x01z\nend\n", 2, "printable ASCII"},
                      BadHelp{"DeleteByte", "screen A\na\x7F\nend\n", 2, "printable ASCII"},
                      BadHelp{"MissingEnd", "screen A\ntext\n", 1, "no end"},
                      BadHelp{"ScreenInsideAScreen", "screen A\ntext\nscreen B\nend\n", 3, "missing"},
                      BadHelp{"EndOutsideAScreen", "end\n", 1, "outside"},
                      BadHelp{"TextOutsideAScreen", "screen A\nend\nstray text\n", 3, "screen NAME"},
                      BadHelp{"TooManyScreens", many_screens(128), 255, "127"}, text_past_64k()),
    [](const ::testing::TestParamInfo<BadHelp>& case_info) { return case_info.param.name; });

TEST(HelpCompilerRefusal, ADuplicateInAnotherFileNamesBoth) {
    const TempFolder folder;
    const Compiled compiled = compile(folder, {{"a.qxh", "screen MAIN\nend\n"}, {"b.qxh", "\nscreen MAIN\nend\n"}});
    EXPECT_EQ(compiled.run.status, 1);
    EXPECT_NE(compiled.run.errors.find("b.qxh:2: error: duplicate screen MAIN"), std::string::npos)
        << compiled.run.errors;
    EXPECT_NE(compiled.run.errors.find("a.qxh:1"), std::string::npos) << compiled.run.errors;
}

// --- the help file built for the installer -----------------------------------

TEST(ShippedHelpFile, HasAWellFormedDirectoryWithTheMainScreen) {
    const Bytes file = qx::testing::read_whole_file(std::string(QX_BUILD_DIR) + "/QXINSTAL.OVR");
    ASSERT_FALSE(file.empty());
    bool main_found = false;
    std::size_t entry = 0;
    // Walks the entries until a name begins with 0, which marks the directory's end; the size
    // check keeps each entry's eight bytes inside the file.
    for (; entry + 8 <= file.size() && file[entry] != 0; entry += 8) {
        const std::string name(file.begin() + static_cast<std::ptrdiff_t>(entry),
                               file.begin() + static_cast<std::ptrdiff_t>(entry + 6));
        SCOPED_TRACE(name);
        main_found = main_found || name == "MAIN  ";
        // The low byte comes first: 17, 0 is position 17 and 0xFF, 0xFF is 65535.
        const std::size_t position = file[entry + 6] | (file[entry + 7] << 8);
        ASSERT_LT(position, file.size());
        std::size_t end = position;
        while (end < file.size() && file[end] != 0) ++end;
        ASSERT_LT(end, file.size()) << "the text has no ending 0 byte";
        for (std::size_t at = position; at < end; ++at) EXPECT_LT(file[at], 0x80) << "at " << at;
    }
    // The loop also ends when fewer than eight bytes are left, so these two checks make sure that
    // it stopped at a closing 0 byte and not at the end of a cut-off directory.
    ASSERT_LT(entry, file.size());
    EXPECT_EQ(file[entry], 0);
    EXPECT_TRUE(main_found);
}

}  // namespace
