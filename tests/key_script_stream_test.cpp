// Key scripts read as the run goes, from pipes and devices: a very long
// script runs to its end in flat memory, an endless stream of NUL bytes ends
// at once with its line named, and a script that turns bad part way ends the
// run without writing a byte.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/sanitized_build.h"
#include "tests/temp_folder.h"
#include "tests/tool_process.h"

namespace qx::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Under AddressSanitizer a key costs thirty times as much: the long script
// has fewer keys there, each line padded with a comment, so that it is still
// megabytes long, a thousand times the reader's buffer.
// A menu opened and left: two keys a line.
constexpr const char* kRoundTrip =
    kSanitized ? "A X # a comment that makes the script long in bytes but not in keys" : "A X";
constexpr long kLongScriptLines = kSanitized ? 100'000 : 5'000'000;
constexpr long kShortScriptLines = 500;
// What a long script may add to the peak resident memory of a short one.
constexpr long kMemoryMarginKib = 2048;

struct ShellRun {
    int status = -1;     // the exit status; -1 when the shell did not exit normally
    long peak_kib = 0;   // the largest peak resident memory of the shell and what it ran
    std::string errors;  // the installer's standard error
    std::string screen;  // the final screen
};

class PipedKeyScript : public ::testing::Test {
protected:
    void SetUp() override {
        const ToolRun made = run_tool("qxsample", {"program", disk.file("QX.EXE")}, scratch);
        ASSERT_EQ(made.status, 0) << made.errors;
        program = disk.read("QX.EXE");
    }

    // Runs `source | qxinstal --keys - ...` (or with --keys `keys` when the
    // source is empty) on the sample program file, in a shell of its own.
    ShellRun run(const std::string& source, const std::string& keys = "-") const {
        std::string command =
            (source.empty() ? "" : source + " | ") + "exec " + shell_quoted(std::string(QX_BUILD_DIR) + "/qxinstal") +
            " --drive " + shell_quoted("C=" + disk.path().string()) + " --keys " + shell_quoted(keys) + " --screen " +
            shell_quoted(scratch.file("screen.txt")) + " QX.EXE 2>" + shell_quoted(scratch.file("errors.txt"));
        // A run that does not end in time fails instead of holding the tests up.
        command = "exec timeout 300 sh -c " + shell_quoted(command);
        ShellRun outcome;
        const pid_t child = ::fork();
        if (child == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        rusage usage{};
        if (child > 0 && ::wait4(child, &status, 0, &usage) == child) {
            if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
            outcome.peak_kib = usage.ru_maxrss;
        }
        const Bytes errors = scratch.read("errors.txt");
        const Bytes screen = scratch.read("screen.txt");
        outcome.errors.assign(errors.begin(), errors.end());
        outcome.screen.assign(screen.begin(), screen.end());
        return outcome;
    }

    static std::string menu_round_trips(long lines) {
        return "yes " + shell_quoted(kRoundTrip) + " | head -n " + std::to_string(lines);
    }

    TempFolder disk;
    TempFolder scratch;
    Bytes program;
};

TEST_F(PipedKeyScript, ALongScriptRunsToItsEndInFlatMemory) {
    const ShellRun short_run = run(menu_round_trips(kShortScriptLines));
    const ShellRun long_run = run(menu_round_trips(kLongScriptLines));
    for (const ShellRun* r : {&short_run, &long_run}) {
        EXPECT_EQ(r->status, 3) << "the script is used up at the main menu: " << r->errors;
        EXPECT_EQ(r->errors, "");
        EXPECT_NE(r->screen.find("Installation Menu"), std::string::npos) << r->screen;
    }
    EXPECT_LE(long_run.peak_kib, short_run.peak_kib + kMemoryMarginKib)
        << kLongScriptLines * 2 << " keys: " << long_run.peak_kib << " KiB; " << kShortScriptLines * 2
        << " keys: " << short_run.peak_kib << " KiB";
    EXPECT_EQ(disk.read("QX.EXE"), program);
}

TEST_F(PipedKeyScript, AnEndlessStreamOfNulBytesEndsAtOnceWithItsLineNamed) {
    for (const std::string& source : {std::string(), std::string("cat /dev/zero")}) {
        const ShellRun r = run(source, source.empty() ? "/dev/zero" : "-");
        EXPECT_EQ(r.status, 2) << source << ": " << r.errors;
        const std::string name = source.empty() ? "key script /dev/zero" : "key script on standard input";
        EXPECT_EQ(r.errors.rfind("qxinstal: " + name + ", line 1: unknown token \"\\x00\\x00", 0), 0u) << r.errors;
        EXPECT_EQ(disk.read("QX.EXE"), program);
    }
}

// After ten thousand lines of menu keys, a change of the screen height
// that would be written by the X that closes the run; the script turns bad
// before that X is given, so nothing is written.
TEST_F(PipedKeyScript, AScriptThatTurnsBadWhileRunningEndsItWithItsLineNamedAndWritesNothing) {
    const std::string change = "echo 'A A C A \"30\" RET X X X'";
    struct Case {
        std::string last_lines;  // a shell command that prints the script's end
        std::string message;     // what the message says after "line N: "
    };
    const std::vector<Case> cases = {
        {"echo BOGUS", "line 10002: unknown token \"BOGUS\""},
        {"echo '[ X N'", "line 10002: the burst opened here is not closed by \"]\""},
        {"echo '[ X [ N ] ]'", "line 10002: a burst cannot hold another burst"},
        {"head -c 100 /dev/zero", "line 10002: unknown token \"\\x00"},
    };
    for (const Case& c : cases) {
        const ShellRun r = run("{ " + menu_round_trips(10'000) + "; " + change + "; " + c.last_lines + "; }");
        EXPECT_EQ(r.status, 2) << c.last_lines << ": " << r.errors;
        EXPECT_NE(r.errors.find("key script on standard input, " + c.message), std::string::npos)
            << c.last_lines << ": " << r.errors;
        EXPECT_EQ(disk.read("QX.EXE"), program) << c.last_lines;
    }
    // The same keys with the closing X and its answer do write the change.
    const ShellRun finished = run("{ " + menu_round_trips(10'000) + "; " + change + "; echo X N; }");
    EXPECT_EQ(finished.status, 0) << finished.errors;
    EXPECT_EQ(disk.read("QX.EXE").at(0x01E6 + 0x200), 30);
}

}  // namespace
}  // namespace qx::testing
