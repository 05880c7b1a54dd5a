/*
 * Tests the host options at two levels. The first part hands word lists straight to
 * parse_host_options and checks the fields it fills in or the message of its error. The second
 * part runs the built qxinstal through the shell, in a folder made anew for each test, and judges
 * it by its exit status and the files it leaves there. Those runs expect 0 for help and version, 2
 * for a host error and 3 when the key script is used up. Each run replaces out.txt and err.txt, so
 * a test reads them before it runs the program again.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/host_options.h"
#include "tests/whole_file.h"

namespace qx::platform {
namespace {

// --- Parsing the host options ---

struct GoodCase {
    // The words after the program's name, as the parser gets them.
    std::vector<std::string> words;
    std::function<void(const HostOptions&)> check;
};

TEST(HostOptionsParse, GoodCommandLines) {
    using Words = std::vector<std::string>;
    // The cases also fix where host options end. A "--" ends them and is dropped; any other word
    // that ends them stays as the first DOS word.
    const std::vector<GoodCase> cases = {
        {{},
         [](const HostOptions& o) {
             EXPECT_TRUE(o.dos_words.empty());
             EXPECT_FALSE(o.key_file);
             EXPECT_FALSE(o.current_drive);
         }},
        {{"QX.EXE", "-LX"},
         [](const HostOptions& o) {
             EXPECT_EQ(o.dos_words, (Words{"QX.EXE", "-LX"}));
         }},
        {{"--", "-L"}, [](const HostOptions& o) { EXPECT_EQ(o.dos_words, (Words{"-L"})); }},
        {{"--", "--help"},
         [](const HostOptions& o) {
             EXPECT_FALSE(o.help);
             EXPECT_EQ(o.dos_words, (Words{"--help"}));
         }},
        // The first word that is no host option ends them, even before more.
        {{"-x", "--keys", "k"},
         [](const HostOptions& o) {
             EXPECT_FALSE(o.key_file);
             EXPECT_EQ(o.dos_words, (Words{"-x", "--keys", "k"}));
         }},
        {{"--5", "qx"},
         [](const HostOptions& o) {
             // Two dashes with a digit or a third dash after them make a DOS word, while two
             // dashes and an unknown name, such as --bogus, are an error.
             EXPECT_EQ(o.dos_words, (Words{"--5", "qx"}));
         }},
        {{"---x"}, [](const HostOptions& o) { EXPECT_EQ(o.dos_words, (Words{"---x"})); }},
        {{"--keys", "k.txt", "--screen", "s.txt", "--trace", "t.txt", "--attrs", "QX", "--attrs"},
         [](const HostOptions& o) {
             EXPECT_EQ(o.key_file, "k.txt");
             EXPECT_EQ(o.screen_file, "s.txt");
             EXPECT_EQ(o.trace_file, "t.txt");
             EXPECT_TRUE(o.attributes);
             // The second --attrs comes after QX, so it belongs to the DOS program.
             EXPECT_EQ(o.dos_words, (Words{"QX", "--attrs"}));
         }},
        {{"--keys=k", "--screen=s=1"},
         [](const HostOptions& o) {
             EXPECT_EQ(o.key_file, "k");
             // Only the first = parts the option from its value; later ones belong to the value.
             EXPECT_EQ(o.screen_file, "s=1");
         }},
        {{"--keys", "-"}, [](const HostOptions& o) { EXPECT_EQ(o.key_file, "-"); }},
        {{"--keys", "a", "--keys", "b"}, [](const HostOptions& o) { EXPECT_EQ(o.key_file, "b"); }},
        {{"--drive", "a=/tmp", "--drive", "P=x y", "--drive=c=dir=2", "--current-drive", "b"},
         [](const HostOptions& o) {
             // Drives are indexed from A = 0 to P = 15, in either case of letter. In
             // --drive=c=dir=2 the first = ends the option, the second ends the drive letter, and
             // the folder is dir=2.
             EXPECT_EQ(o.drive_folders[0], "/tmp");
             EXPECT_EQ(o.drive_folders[2], "dir=2");
             EXPECT_EQ(o.drive_folders[15], "x y");
             // Making B the current drive gives it no folder.
             EXPECT_FALSE(o.drive_folders[1]);
             EXPECT_EQ(o.current_drive, 1);
         }},
        {{"--current-drive", "D:"}, [](const HostOptions& o) { EXPECT_EQ(o.current_drive, 3); }},
        {{"--current-drive=p"}, [](const HostOptions& o) { EXPECT_EQ(o.current_drive, 15); }},
        {{"--help"}, [](const HostOptions& o) { EXPECT_TRUE(o.help); }},
        {{"--version"}, [](const HostOptions& o) { EXPECT_TRUE(o.version); }},
        // --help wins over what a run would need.
        {{"--screen", "s", "--help"}, [](const HostOptions& o) { EXPECT_TRUE(o.help); }},
    };
    for (const GoodCase& c : cases) {
        const Result<HostOptions> options = parse_host_options(c.words);
        std::string line;
        // Brackets around each word keep empty words and words with blanks apart in a failure
        // message, as in [--drive][P=x y].
        for (const std::string& word : c.words) line += "[" + word + "]";
        // Has to come before *options below, which is there only when parsing succeeded. A failure
        // here ends the whole test, so later cases are not tried.
        ASSERT_TRUE(options) << line << ": " << options.error().message;
        SCOPED_TRACE(line);
        c.check(*options);
    }
}

// A command line to refuse, and a part of the message that must tell the user which word or option
// was at fault.
struct BadCase {
    std::vector<std::string> words;
    const char* message_part;
};

TEST(HostOptionsParse, BadCommandLines) {
    // Beyond unknown names and bad values, these hold some less obvious rules: names are
    // case-sensitive, an option is not taken as the value of the one before it, --help does not
    // excuse an unknown option, and --screen, --trace and --attrs need --keys. The key, screen and
    // trace files must all differ.
    const std::vector<BadCase> cases = {
        {{"--bogus"}, "--bogus"},
        {{"--Keys", "k"}, "--Keys"},
        {{"--help", "--bogus"}, "--bogus"},
        {{"--keys"}, "--keys"},
        {{"--keys", "--attrs"}, "--keys"},
        {{"--keys="}, "--keys"},
        {{"--keys", ""}, "--keys"},
        {{"--screen"}, "--screen"},
        {{"--drive"}, "--drive"},
        {{"--drive", "Q=x"}, "Q"},
        {{"--drive", "q=x"}, "q"},
        {{"--drive", "C="}, "C="},
        {{"--drive", "C"}, "C"},
        {{"--drive", "CC=x"}, "CC=x"},
        {{"--drive", "1=x"}, "1=x"},
        {{"--drive", "=x"}, "=x"},
        {{"--current-drive"}, "--current-drive"},
        {{"--current-drive", "Q"}, "Q"},
        {{"--current-drive", "CD"}, "CD"},
        {{"--current-drive", ""}, "--current-drive"},
        {{"--attrs=yes"}, "--attrs"},
        {{"--help=1"}, "--help"},
        {{"--screen", "s"}, "--keys"},
        {{"--trace", "t"}, "--keys"},
        {{"--attrs"}, "--keys"},
        {{"--keys", "k", "--screen", "x", "--trace", "x"}, "same file"},
        {{"--keys", "k", "--trace", "k"}, "same file"},
        {{"--keys=k", "--screen=k"}, "same file"},
    };
    for (const BadCase& c : cases) {
        std::string line;
        for (const std::string& word : c.words) line += "[" + word + "]";
        const Result<HostOptions> options = parse_host_options(c.words);
        EXPECT_FALSE(options) << line;
        // The error is read only when there is one. A line accepted by mistake leaves an empty
        // message, so the next check fails too and the loop goes on to the other cases.
        const std::string message = options ? std::string() : options.error().message;
        EXPECT_NE(message.find(c.message_part), std::string::npos) << line << " -> " << message;
    }
}

// --- The installer's command line, end to end through the real program ---

bool has_line(const std::string& text, const std::string& line) {
    // Compares whole lines, so a longer line that merely contains `line` does not count. The last
    // line needs no newline: in "a\nb" the second round starts at 2, finds no newline and compares
    // up to the end, 3. Empty text has no lines at all.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t found = text.find('\n', start);
        const std::size_t end = found == std::string::npos ? text.size() : found;
        if (text.compare(start, end - start, line) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Gives each test a folder of its own with an empty drive_c in it, and the means to fill it, run
// the installer there and read the results.
class HostCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test's name keep tests that run at the same time out of each
        // other's folders.
        folder_ =
            std::filesystem::temp_directory_path() / ("qx_host_test_" + std::to_string(getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process numbers come round again, so a folder left by a run that was cut short may have
        // this very name.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "drive_c");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a following run() starts. Existing content is replaced.
    void write_file(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }

    std::string read_file(const std::string& name) const {
        const std::vector<std::uint8_t> bytes = qx::testing::read_whole_file(path(name));
        return {bytes.begin(), bytes.end()};
    }

    // Runs the installer with its standard input from `input` (a file), in
    // the test's folder; returns the exit status. stdout and stderr land in
    // out.txt and err.txt.
    int run(const std::string& arguments, const std::string& input = "/dev/null",
            const std::string& environment = "") const {
        // The cd makes relative names in the arguments, the input and the output files refer to
        // the test's folder. The arguments are not quoted, so the shell splits them at blanks.
        // `environment` stands before the program as an assignment, NAME=value, and so applies to
        // this run alone.
        const std::string command = "cd '" + folder_.string() + "' && " + environment +
                                    " '" QX_BUILD_DIR "/qxinstal' " + arguments + " <" + input + " >out.txt 2>err.txt";
        const int result = std::system(command.c_str());
        // If the shell did not exit normally the result is -1, which no test expects.
        return WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    }

    // Ends in a blank so that further arguments can be appended directly; the folder is relative
    // to the one run() changes to.
    std::string drive_c() const { return "--drive C=drive_c "; }

    std::filesystem::path folder_;
};

TEST_F(HostCommandLine, HelpAndVersionGoToStandardOutput) {
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(read_file("out.txt").find("--keys"), std::string::npos);
    EXPECT_EQ(run("--version"), 0);
    EXPECT_NE(read_file("out.txt").find("qxinstal"), std::string::npos);
}

TEST_F(HostCommandLine, HostErrorsEndWithStatusTwoAndAMessage) {
    // A file where a drive needs a folder; one case below does the reverse and names the folder
    // drive_c as the key script.
    write_file("plain_file", "x");
    write_file("keys.txt", "# no keys\n");
    // QX.EXE, a blank and 120 L's make 127 characters, and the message must name 126. In the last
    // case ./keys.txt and keys.txt are spelled differently but are one file, which has to be
    // noticed before the trace is opened for writing.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--bogus", "--bogus"},
        {"--keys", "--keys"},
        {"--drive Q=drive_c --keys keys.txt", "Q"},
        {"--drive C=no_such_folder --keys keys.txt", "no_such_folder"},
        {"--drive C=plain_file --keys keys.txt", "plain_file"},
        {"--drive C=drive_c --keys no_such_keys.txt", "no_such_keys.txt"},
        {"--drive C=drive_c --keys drive_c", "drive_c"},
        {"--drive C=drive_c --screen s.txt", "--keys"},
        {"--drive C=drive_c --keys keys.txt --screen no_such_folder/s.txt", "no_such_folder/s.txt"},
        {"--drive C=drive_c --keys keys.txt -- QX.EXE " + std::string(120, 'L'), "126"},
        {"--drive C=drive_c --keys keys.txt --trace ./keys.txt", "same file"},
    };
    for (const auto& [arguments, message_part] : cases) {
        EXPECT_EQ(run(arguments), 2) << arguments;
        const std::string errors = read_file("err.txt");
        EXPECT_NE(errors.find(message_part), std::string::npos) << arguments << " -> " << errors;
    }
    // The case that gives --screen without --keys must be refused before its screen file is
    // created.
    EXPECT_FALSE(std::filesystem::exists(path("s.txt")));
    EXPECT_EQ(read_file("keys.txt"), "# no keys\n") << "the key script is never overwritten";
}

TEST_F(HostCommandLine, SnapshotThatCannotBeWrittenIsToldWhenTheRunEnds) {
    // On Linux /dev/full can be opened, but every write to it fails for want of space. This
    // reaches the failure that a check at opening time cannot see; other systems may lack the
    // device, so the test is skipped there.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    write_file("keys.txt", "# no keys\n");
    for (const std::string what : {"screen", "trace"}) {
        // The script holds no keys, which alone would end the run with 3; the file that cannot be
        // written must turn that into 2.
        EXPECT_EQ(run(drive_c() + "--keys keys.txt --" + what + " /dev/full"), 2) << what;
        const std::string errors = read_file("err.txt");
        EXPECT_NE(errors.find("qxinstal: cannot write the " + what + " file /dev/full"), std::string::npos)
            << what << " -> " << errors;
    }
}

TEST_F(HostCommandLine, BadKeyScriptTokenNamesItsLine) {
    write_file("keys.txt", "RET\n# fine\n  ESCAPE\n");
    EXPECT_EQ(run(drive_c() + "--keys keys.txt --screen s.txt"), 2);
    EXPECT_NE(read_file("err.txt").find("line 3"), std::string::npos) << read_file("err.txt");
}

TEST_F(HostCommandLine, MalformedFaultPlanIsAHostError) {
    write_file("keys.txt", "");
    // An empty key script is valid and would lead to status 3, so 2 shows that the bad fault plan
    // stopped the run.
    EXPECT_EQ(run(drive_c() + "--keys keys.txt", "/dev/null", "QXINSTAL_FAULTS=write=x"), 2);
    EXPECT_NE(read_file("err.txt").find("QXINSTAL_FAULTS"), std::string::npos) << read_file("err.txt");
}

TEST_F(HostCommandLine, WithoutKeysAndWithoutATerminalItSuggestsKeys) {
    // Standard input is /dev/null here, run()'s default, and so no terminal to read keys from.
    EXPECT_EQ(run(drive_c()), 2);
    EXPECT_NE(read_file("err.txt").find("--keys"), std::string::npos) << read_file("err.txt");
}

TEST_F(HostCommandLine, ScriptUsedUpAtTheFirstWaitEndsWithStatusThree) {
    write_file("keys.txt", "# no keys at all\n");
    EXPECT_EQ(run(drive_c() + "--keys keys.txt --screen screen.txt --trace trace.txt"), 3) << read_file("err.txt");
    const std::string screen = read_file("screen.txt");
    EXPECT_TRUE(has_line(screen, "QXINSTAL  14 Mar 86")) << screen;
    const std::string trace = read_file("trace.txt");
    // rfind with position 0 can match only at the very start, so the trace must open with the
    // first wait.
    EXPECT_EQ(trace.rfind("--- wait 1 row ", 0), 0u) << trace;
    // The trace closes with the same screen, character for character, as the one written to the
    // screen file.
    EXPECT_NE(trace.find("\n--- end\n" + screen), std::string::npos) << trace;
    // The run ends at the first wait that finds no key, so a second one must never be recorded.
    EXPECT_EQ(trace.find("--- wait 2"), std::string::npos) << trace;
}

TEST_F(HostCommandLine, KeysFromStandardInput) {
    write_file("keys.txt", "");
    // The "-" makes the installer read the script from its standard input, which run() connects to
    // the empty keys.txt.
    EXPECT_EQ(run(drive_c() + "--keys - --screen screen.txt --attrs", path("keys.txt")), 3) << read_file("err.txt");
    std::size_t lines = 0;
    for (const char c : read_file("screen.txt")) lines += c == '\n' ? 1 : 0;
    // With --attrs the 25 rows of text are followed by 25 rows of attributes.
    EXPECT_EQ(lines, 50u);
}

}  // namespace
}  // namespace qx::platform
