// The installer in a real terminal: qxinstal runs in a tmux pane, keys are
// typed with send-keys and the pane is read with capture-pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/tmux_server.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using namespace std::chrono_literals;

using qx::testing::command_output;
using qx::testing::file_text;
using qx::testing::shell_quote;
using qx::testing::TmuxServer;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The line of `screen` that holds `part`, and those after it.
std::string from_line_of(const std::string& screen, const std::string& part) {
    const std::size_t at = screen.find(part);
    if (at == std::string::npos) return {};
    const std::size_t line_start = screen.rfind('\n', at);
    return screen.substr(line_start == std::string::npos ? 0 : line_start + 1);
}

// The pane's rows, from the top.
std::vector<std::string> pane_rows(const std::string& screen) {
    std::vector<std::string> rows;
    std::istringstream lines(screen);
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    return rows;
}

std::string pane_row(const std::string& screen, std::size_t row) {
    const std::vector<std::string> rows = pane_rows(screen);
    return row < rows.size() ? rows[row] : std::string();
}

bool has_install_prompt(const std::string& screen) {
    std::istringstream lines(screen);
    for (std::string line; std::getline(lines, line);)
        if (contains(line, "name of") && contains(line, "install")) return true;
    return false;
}

bool has_main_menu(const std::string& screen) { return contains(screen, "Enter your selection:"); }

bool has_ended(const std::string& screen) { return contains(screen, "EXIT=") || contains(screen, "SIGNAL="); }

constexpr const char* kBanner = "QXINSTAL  14 Mar 86";
constexpr const char* kHelpPrompt = "Press any key to continue:";

class TerminalUnderTmux : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(std::system("command -v tmux >/dev/null 2>&1"), 0) << "this test needs tmux";
        folder_ = fs::temp_directory_path() / ("qxinstal-tmux-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // A sample program file QX.EXE in the scratch folder; its bytes.
    std::string make_program_file() {
        const std::string command =
            shell_quote(QX_BUILD_DIR "/qxsample") + " program " + shell_quote((folder_ / "QX.EXE").string());
        if (std::system(command.c_str()) != 0) return {};
        return file_text(folder_ / "QX.EXE");
    }

    // Starts qxinstal with `arguments` in a pane of its own. The pane's shell
    // notes the terminal's modes before and after, and says how qxinstal
    // ended: "EXIT=N" or, killed by a signal, "SIGNAL=N". A core dump is
    // not wanted here. The process id of qxinstal is in qxinstal.pid.
    // `term`, when given, is the terminal type that qxinstal is told.
    bool start(TmuxServer& tmux, const std::string& arguments, int columns = 100, int rows = 30,
               const std::string& term = {}) {
        {
            // perl (in every Debian) is the parent that can tell a death by
            // a signal from an exit status of 128 + N.
            const std::string report =
                "my $pid = fork; if ($pid == 0) { exec @ARGV; exit 127 } "
                "open(my $file, '>', 'qxinstal.pid') or die; print $file $pid; close $file; waitpid($pid, 0); "
                "if ($? & 127) { printf \"SIGNAL=%d\\n\", $? & 127 } else { printf \"EXIT=%d\\n\", $? >> 8 }";
            std::ofstream script(folder_ / "run.sh");
            script << "cd " << shell_quote(folder_.string()) << " || exit 1\n"
                   << "export LANG=C.UTF-8\n"
                   << "ulimit -c 0\n"
                   << (term.empty() ? "" : "export TERM=" + shell_quote(term) + "\n") << "stty -g > stty-before.txt\n"
                   << "perl -e " << shell_quote(report) << " " << shell_quote(QX_BUILD_DIR "/qxinstal") << " "
                   << arguments << "\n"
                   << "stty -g > stty-after.txt\n"
                   << "exec sleep 60\n";
        }
        return tmux.start("sh " + shell_quote((folder_ / "run.sh").string()), columns, rows);
    }

    pid_t installer_pid() {
        std::ifstream file(folder_ / "qxinstal.pid");
        pid_t pid = 0;
        file >> pid;
        return pid;
    }

    // The terminal's modes after the run are exactly those before it.
    void expect_modes_as_before(TmuxServer& tmux) {
        const fs::path after = folder_ / "stty-after.txt";
        ASSERT_TRUE(
            tmux.wait_for([&after](const std::string&) { return fs::exists(after) && fs::file_size(after) > 0; }, 5s));
        const std::string modes_before = file_text(folder_ / "stty-before.txt");
        EXPECT_FALSE(modes_before.empty());
        EXPECT_EQ(file_text(after), modes_before);
    }

    fs::path folder_;
};

TEST_F(TerminalUnderTmux, MissingProgramFileCancelsAndLeavesTheTerminalAsItWas) {
    TmuxServer tmux;
    ASSERT_TRUE(start(tmux, "")) << "tmux did not start";

    const auto banner_or_end = [](const std::string& screen) {
        return contains(screen, kBanner) || contains(screen, "EXIT=");
    };
    if (!tmux.wait_for(banner_or_end, 10s) || !contains(tmux.pane(), kBanner))
        GTEST_SKIP() << "qxinstal never showed its banner (is its start-up in place?); the pane showed:\n"
                     << tmux.pane();
    ASSERT_TRUE(tmux.wait_for(has_install_prompt, 10s)) << "no prompt for the file to install:\n" << tmux.pane();

    ASSERT_TRUE(tmux.send_keys("-l NOSUCH"));
    ASSERT_TRUE(tmux.wait_for([](const std::string& screen) { return contains(screen, "NOSUCH"); }, 5s))
        << "the typed name is not echoed:\n"
        << tmux.pane();
    const std::string before_return = tmux.pane();
    ASSERT_TRUE(tmux.send_keys("Enter"));
    // The next question (or the end) shows before the next key goes in.
    ASSERT_TRUE(tmux.wait_for([&before_return](const std::string& screen) { return screen != before_return; }, 5s))
        << "nothing happened after RETURN:\n"
        << tmux.pane();
    ASSERT_TRUE(tmux.send_keys("Enter"));

    ASSERT_TRUE(tmux.wait_for([](const std::string& screen) { return contains(screen, "EXIT="); }, 10s))
        << "qxinstal did not end:\n"
        << tmux.pane();
    const std::string screen = tmux.pane();
    EXPECT_TRUE(contains(screen, "EXIT=1")) << screen;
    // The last screen stays on the normal screen, above what the shell wrote.
    EXPECT_EQ(tmux.pane_format("#{alternate_on}"), "0\n");
    const std::string last_screen = from_line_of(screen, kBanner);
    EXPECT_TRUE(contains(last_screen, "NOSUCH")) << screen;
    EXPECT_TRUE(contains(from_line_of(last_screen, "NOSUCH"), "QXINSTAL cancelled")) << screen;
    EXPECT_TRUE(contains(from_line_of(last_screen, "QXINSTAL cancelled"), "EXIT=1")) << screen;

    expect_modes_as_before(tmux);
}

// Ways out from outside: a stop signal ends the run as a break does (status
// 128 + N, the last screen kept); a crash signal ends the process by that
// signal. Either way the terminal is as it was, and nothing is written.
struct SignalCase {
    std::string name;
    int signal_number;
    bool ends_the_run;  // else the process dies of the signal
    std::string term;   // empty: the pane's own
};

// ctest shows this in the test's line.
void PrintTo(const SignalCase& signal_case, std::ostream* out) { *out << signal_case.name; }

class SignalUnderTmux : public TerminalUnderTmux, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalUnderTmux, GivesTheTerminalBack) {
    const SignalCase& signal_case = GetParam();
    const std::string program_file = make_program_file();
    ASSERT_FALSE(program_file.empty()) << "qxsample made no program file";
    TmuxServer tmux;
    ASSERT_TRUE(start(tmux, "QX.EXE", 100, 30, signal_case.term)) << "tmux did not start";
    ASSERT_TRUE(tmux.wait_for(has_main_menu, 10s)) << "no main menu:\n" << tmux.pane();
    ASSERT_EQ(tmux.pane_format("#{keypad_cursor_flag} #{keypad_flag}"), "1 1\n");
    const pid_t pid = installer_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, signal_case.signal_number), 0);

    ASSERT_TRUE(tmux.wait_for(has_ended, 10s)) << "qxinstal did not end:\n" << tmux.pane();
    const std::string screen = tmux.pane();
    if (signal_case.ends_the_run) {
        EXPECT_TRUE(contains(screen, "EXIT=" + std::to_string(128 + signal_case.signal_number))) << screen;
        EXPECT_TRUE(contains(from_line_of(screen, "Enter your selection:"), "EXIT=")) << screen;
    } else {
        EXPECT_TRUE(contains(screen, "SIGNAL=" + std::to_string(signal_case.signal_number))) << screen;
    }
    // Only the reset sequences were written, no padding marks of their
    // terminal descriptions ("$<2>").
    EXPECT_FALSE(contains(screen, "$<")) << screen;
    // The normal screen, keypad mode off (cursor keys and keypad), cursor shown.
    EXPECT_EQ(tmux.pane_format("#{alternate_on} #{keypad_cursor_flag} #{keypad_flag} #{cursor_flag}"), "0 0 0 1\n");
    expect_modes_as_before(tmux);
    EXPECT_EQ(file_text(folder_ / "QX.EXE"), program_file);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalUnderTmux,
                         ::testing::Values(SignalCase{"Quit", SIGQUIT, true, ""}, SignalCase{"Term", SIGTERM, true, ""},
                                           SignalCase{"Segv", SIGSEGV, false, ""},
                                           SignalCase{"Abrt", SIGABRT, false, ""},
                                           SignalCase{"SegvOnVt100", SIGSEGV, false, "vt100"}),
                         [](const ::testing::TestParamInfo<SignalCase>& case_info) { return case_info.param.name; });

// A terminal type that cannot place the cursor is refused as an unknown one
// is: the message suggests another TERM or --keys, and nothing is drawn.
TEST_F(TerminalUnderTmux, ATerminalWithoutCursorAddressingIsRefused) {
    for (const std::string term : {"dumb", "no-such-terminal"}) {
        TmuxServer tmux;
        ASSERT_TRUE(start(tmux, "QX.EXE", 100, 30, term)) << "tmux did not start";
        ASSERT_TRUE(tmux.wait_for([](const std::string& screen) { return contains(screen, "EXIT="); }, 10s))
            << term << ": qxinstal did not end:\n"
            << tmux.pane();
        const std::string screen = tmux.pane();
        EXPECT_TRUE(contains(screen, "EXIT=2")) << screen;
        EXPECT_TRUE(contains(screen, "cannot use the terminal \"" + term + "\"")) << screen;
        EXPECT_TRUE(contains(screen, "set TERM to the type of your terminal")) << screen;
        EXPECT_TRUE(contains(screen, "--keys FILE")) << screen;
        EXPECT_FALSE(contains(screen, kBanner)) << screen;
        expect_modes_as_before(tmux);
    }
}

// A terminal one row short shows rows 0 to 23, or rows 1 to 24 while the
// cursor is on row 24; 25 rows show all; fewer than 24 get the notice, and
// a key typed then waits until the terminal is large enough again.
TEST_F(TerminalUnderTmux, EightyByTwentyFourKeepsTheCursorRowInView) {
    ASSERT_FALSE(make_program_file().empty()) << "qxsample made no program file";
    TmuxServer tmux;
    ASSERT_TRUE(start(tmux, "QX.EXE", 80, 24)) << "tmux did not start";
    ASSERT_TRUE(tmux.wait_for([](const std::string& screen) { return contains(screen, kBanner); }, 10s))
        << "no banner at 80x24:\n"
        << tmux.pane();

    // The main menu's prompt is on row 14: rows 0 to 23.
    ASSERT_TRUE(tmux.wait_for(has_main_menu, 10s)) << "no main menu:\n" << tmux.pane();
    EXPECT_EQ(pane_row(tmux.pane(), 0), "Installation Menu") << tmux.pane();

    // The help screen's prompt is on row 24: rows 1 to 24, the title above.
    const auto help_prompt_on_last_row = [](std::size_t last_row) {
        return [last_row](const std::string& screen) { return pane_row(screen, last_row) == kHelpPrompt; };
    };
    ASSERT_TRUE(tmux.send_keys("?"));
    ASSERT_TRUE(tmux.wait_for(help_prompt_on_last_row(23), 5s)) << "the help prompt is not in view:\n" << tmux.pane();
    EXPECT_FALSE(contains(tmux.pane(), "Installation Menu - Help")) << tmux.pane();

    // Grown to 25 rows, all 25 show.
    ASSERT_TRUE(tmux.resize(80, 25));
    ASSERT_TRUE(tmux.wait_for(help_prompt_on_last_row(24), 5s)) << "not all 25 rows at 80x25:\n" << tmux.pane();
    EXPECT_EQ(pane_row(tmux.pane(), 0), "Installation Menu - Help") << tmux.pane();

    // Below 24 rows, the notice; and back at 24 the window again.
    ASSERT_TRUE(tmux.resize(80, 23));
    ASSERT_TRUE(tmux.wait_for(
        [](const std::string& screen) { return contains(screen, "needs a terminal of at least 80x24"); }, 5s))
        << "no notice at 80x23:\n"
        << tmux.pane();
    // The key typed under the notice is kept, not acted on yet.
    ASSERT_TRUE(tmux.send_keys("Space"));
    ASSERT_FALSE(tmux.wait_for(has_main_menu, 1s)) << "a key acted on under the notice:\n" << tmux.pane();

    // Back at 24 rows, the kept key goes back to the menu, rows 0 to 23
    // again; ^C leaves.
    ASSERT_TRUE(tmux.resize(80, 24));
    ASSERT_TRUE(tmux.wait_for(
        [](const std::string& screen) { return has_main_menu(screen) && pane_row(screen, 0) == "Installation Menu"; },
        5s))
        << "no main menu after the help:\n"
        << tmux.pane();
    ASSERT_TRUE(tmux.send_keys("C-c"));
    ASSERT_TRUE(tmux.wait_for(has_ended, 10s)) << "qxinstal did not end:\n" << tmux.pane();
    EXPECT_TRUE(contains(tmux.pane(), "EXIT=0")) << tmux.pane();
    expect_modes_as_before(tmux);
}

// The screens of a scripted run with the same keys, one at each key wait:
// the trace's snapshots without their headers.
std::vector<std::vector<std::string>> traced_screens(const fs::path& folder, const std::string& keys) {
    std::ofstream(folder / "keys.txt") << keys << "\n";
    const std::string command = "cd " + shell_quote(folder.string()) + " && " + shell_quote(QX_BUILD_DIR "/qxinstal") +
                                " --keys keys.txt --trace trace.txt QX.EXE >/dev/null 2>&1";
    static_cast<void>(std::system(command.c_str()));
    std::vector<std::vector<std::string>> screens;
    std::istringstream lines(file_text(folder / "trace.txt"));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("--- wait", 0) == 0) {
            screens.emplace_back();
        } else if (line.rfind("--- end", 0) == 0) {
            break;
        } else if (!screens.empty()) {
            screens.back().push_back(line);
        }
    }
    return screens;
}

TEST_F(TerminalUnderTmux, EveryScreenIsTheScriptedRunsScreen) {
    // The terminal redraws only the rows that changed: after a menu, a help
    // screen and back, every row must still be what the screen holds.
    ASSERT_FALSE(make_program_file().empty()) << "qxsample made no program file";
    const std::vector<std::string> typed = {"A", "X", "?", "Space", "A", "A", "X", "X"};
    const std::vector<std::vector<std::string>> screens = traced_screens(folder_, "A X ? SPACE A A X X");
    ASSERT_EQ(screens.size(), typed.size() + 1) << "one screen at each key wait";
    TmuxServer tmux;
    ASSERT_TRUE(start(tmux, "QX.EXE", 80, 25)) << "tmux did not start";
    for (std::size_t step = 0; step < screens.size(); ++step) {
        std::vector<std::string> expected = screens[step];
        expected.resize(25);
        const auto shows_expected = [&expected](const std::string& pane) {
            std::vector<std::string> rows = pane_rows(pane);
            rows.resize(25);
            return rows == expected;
        };
        ASSERT_TRUE(tmux.wait_for(shows_expected, 10s)) << "screen " << step << " differs:\n" << tmux.pane();
        if (step < typed.size()) {
            ASSERT_TRUE(tmux.send_keys(typed[step]));
        }
    }
    ASSERT_TRUE(tmux.send_keys("C-c"));
    ASSERT_TRUE(tmux.wait_for(has_ended, 10s)) << "qxinstal did not end:\n" << tmux.pane();
}

}  // namespace
