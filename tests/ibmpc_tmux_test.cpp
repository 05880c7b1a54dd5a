// The IBM PC module's editors in a real terminal: qxibmprobe runs one in a
// tmux pane under several terminal types; keys go in with send-keys, and
// the probe reports the PC key codes that reached the keyboard and the
// bytes the editor left. The installer itself runs there too, from its
// menus into the function key editor and on to the written program file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tmux_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qx::testing::file_text;
using qx::testing::shell_quote;
using qx::testing::TmuxServer;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A line of the probe's report without its name: "keys 5E00 ..." gives "5E00 ...".
std::string report_line(const std::string& report, const std::string& name) {
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(name + " ")) return line.substr(name.size() + 1);
    return {};
}

// The escape sequences that stand right before `text` in a captured pane:
// the attributes it is shown with.
std::string attributes_before(const std::string& pane, const std::string& text) {
    std::size_t at = pane.find(text);
    if (at == std::string::npos) return {};
    std::string sequences;
    while (at >= 4 && pane[at - 1] == 'm') {
        const std::size_t start = pane.rfind('\x1b', at - 1);
        if (start == std::string::npos) break;
        sequences.insert(0, pane.substr(start, at - start));
        at = start;
    }
    return sequences;
}

std::string line_with(const std::string& pane, const std::string& part) {
    std::istringstream lines(pane);
    for (std::string line; std::getline(lines, line);)
        if (contains(line, part)) return line;
    return {};
}

class IbmEditorUnderTmux : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        ASSERT_EQ(std::system("command -v tmux >/dev/null 2>&1"), 0) << "this test needs tmux";
        folder_ = fs::temp_directory_path() / ("qxibm-tmux-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Starts the probe on `editor` with the terminal type `term`; true once
    // its first screen shows `ready`.
    bool start(TmuxServer& tmux, const std::string& editor, const std::string& term, const std::string& ready) {
        const std::string command =
            "cd " + shell_quote(folder_.string()) + " && export LANG=C.UTF-8 TERM=" + shell_quote(term) + " && " +
            shell_quote(QX_BUILD_DIR "/qxibmprobe") + " " + editor + " report.txt; exec sleep 60";
        if (!tmux.start("sh -c " + shell_quote(command))) return false;
        return tmux.wait_for([&ready](const std::string& screen) { return contains(screen, ready); }, 10s);
    }

    // Types the keys, all in one go: the terminal takes them as they come.
    static void type(TmuxServer& tmux, const std::vector<std::string>& keys) {
        std::string arguments;
        for (const std::string& key : keys) arguments += " " + key;
        ASSERT_TRUE(tmux.send_keys(arguments)) << arguments;
    }

    std::string report(TmuxServer& tmux) {
        const fs::path path = folder_ / "report.txt";
        const bool written =
            tmux.wait_for([&path](const std::string&) { return contains(file_text(path), "status "); }, 10s);
        return written ? file_text(path) : std::string();
    }

    fs::path folder_;
};

// F-keys with every modifier, the cursor keys and their Ctrl forms, typed
// while the function key editor takes a definition: each reaches the
// keyboard as its PC key code and the editor drops it, so the definition
// holds only the characters typed.
TEST_P(IbmEditorUnderTmux, FunctionKeysWithModifiersReachTheFunctionKeyEditorWhole) {
    TmuxServer tmux;
    ASSERT_TRUE(start(tmux, "function-keys", GetParam(), "Remaining")) << tmux.pane();
    EXPECT_EQ(tmux.pane_format("#{cursor_x},#{cursor_y}"), "16,4\n");
    const std::string shown = tmux.pane_with_attributes();
    const std::string highlighted = attributes_before(line_with(shown, "Alt+F1"), "F1");
    EXPECT_TRUE(contains(highlighted, "[1m") || contains(highlighted, "[97m")) << "F1 is not highlighted";
    const std::string label = attributes_before(shown, "Help   ");
    EXPECT_TRUE(contains(label, "[30m") && contains(label, "[47m")) << "the labels are not in reverse video";

    type(tmux, {"Right", "Enter", "y"});
    ASSERT_TRUE(tmux.wait_for([](const std::string& screen) { return contains(screen, "Quillex keystrokes?"); }, 5s))
        << tmux.pane();
    EXPECT_EQ(tmux.pane_format("#{cursor_x},#{cursor_y}"), "21,19\n");
    type(tmux, {"F1",       "F10",        "S-F1", "S-F10",  "C-F1",     "C-F10", "M-F1",   "M-F10",   "Up",     "Down",
                "Left",     "Right",      "Home", "PageUp", "PageDown", "IC",    "C-Left", "C-Right", "C-Home", "C-End",
                "C-PageUp", "C-PageDown", "a",    "DC",     "b",        "End",   "End",    "x"});
    const std::string result = report(tmux);
    ASSERT_FALSE(result.empty()) << tmux.pane();
    EXPECT_EQ(report_line(result, "keys"),
              "4D00 1C0D 1579 3B00 4400 5400 5D00 5E00 6700 6800 7100 4800 5000 4B00 4D00 4700 4900 5100 5200 "
              "7300 7400 7700 7500 8400 7600 1E61 5300 3062 4F00 4F00 2D78");
    // Ctrl+F1 (scan code 0x5E) was appended after F1 to Shift+F10 with "b" alone.
    EXPECT_TRUE(contains(report_line(result, "MORPAT"), "5D 04 11 13 0F 0F 02 00 5E 01 62 00 00 00"))
        << report_line(result, "MORPAT");
    EXPECT_EQ(report_line(result, "status"), "0");
}

// ESC and other keys stand for the keys a terminal cannot send; ESC ESC is
// Esc at once, and ESC alone is Esc a second later.
TEST_P(IbmEditorUnderTmux, KeysTypedAfterEscStandForTheKeysATerminalLacks) {
    TmuxServer tmux;
    ASSERT_TRUE(start(tmux, "function-keys", GetParam(), "Remaining")) << tmux.pane();
    type(tmux, {"Right", "Enter", "y",      "Escape", "c",    "F1",     "Escape", "0",   "Escape", "F10", "Escape",
                "s",     "5",     "Escape", "c",      "Left", "Escape", "Escape", "End", "End",    "x"});
    const std::string result = report(tmux);
    ASSERT_FALSE(result.empty()) << tmux.pane();
    EXPECT_EQ(report_line(result, "keys"), "4D00 1C0D 1579 5E00 4400 7100 5800 7300 011B 4F00 4F00 2D78");
    EXPECT_TRUE(contains(report_line(result, "MORPAT"), "02 00 5E 01 1B 00 00 00")) << report_line(result, "MORPAT");
}

// The colour editor's samples in their colours, and ESC alone leaving it
// with the colour table as it was.
TEST_P(IbmEditorUnderTmux, TheColourEditorShowsItsColoursAndEscLeavesIt) {
    TmuxServer tmux;
    ASSERT_TRUE(start(tmux, "colours", GetParam(), "Italics/color")) << tmux.pane();
    EXPECT_EQ(tmux.pane_format("#{cursor_x},#{cursor_y}"), "18,14\n");
    type(tmux, {"Right", "F2"});
    ASSERT_TRUE(tmux.wait_for([](const std::string& screen) { return contains(screen, "blue      "); }, 5s));
    const std::string shown = tmux.pane_with_attributes();
    EXPECT_TRUE(contains(shown, "\x1b[5m")) << "no blinking sample";
    const std::string underline = attributes_before(line_with(shown, "Underline"), "Abcde 12345");
    EXPECT_TRUE(contains(underline, "[34m") && contains(underline, "[44m")) << "Underline is not blue on blue";
    EXPECT_EQ(tmux.pane_format("#{cursor_x},#{cursor_y}"), "37,14\n");
    type(tmux, {"Escape"});
    const std::string result = report(tmux);
    ASSERT_FALSE(result.empty()) << tmux.pane();
    EXPECT_EQ(report_line(result, "keys"), "4D00 3C00 011B");
    EXPECT_EQ(report_line(result, "VCOLOR"), "00 07 FF 08 FF 80 FF 00 F8 01 FF 08 FF 08 FF 08 FF 08 00 00 00 00 00 00");
}

// The installer on a sample program file: the console menu's B leads to the
// function key editor, where F-keys with every modifier and the ESC-typed
// forms are typed into Ctrl+F1's new definition between "a", Del and "b".
// Arriving whole, each is dropped; a key that reached the editor as the
// characters of its escape sequence would be stored. FINISH then writes
// Ctrl+F1 with "b" alone behind the old definitions, and nothing else.
TEST_P(IbmEditorUnderTmux, TheInstallerTakesFunctionKeysWithModifiersIntoItsFunctionKeyEditor) {
    const std::string sample = (folder_ / "QX.EXE").string();
    ASSERT_EQ(std::system((shell_quote(QX_BUILD_DIR "/qxsample") + " program " + shell_quote(sample)).c_str()), 0);
    const std::string program = file_text(sample);
    ASSERT_GT(program.size(), 0x0331u + 0x200u + 125u);

    TmuxServer tmux;
    const std::string command =
        "cd " + shell_quote(folder_.string()) + " && export LANG=C.UTF-8 TERM=" + shell_quote(GetParam()) + " && " +
        shell_quote(QX_BUILD_DIR "/qxinstal") + " --drive C=. QX.EXE; echo status $? > status.txt; exec sleep 60";
    ASSERT_TRUE(tmux.start("sh -c " + shell_quote(command)));
    const auto showing = [&tmux](const std::string& part) {
        return tmux.wait_for([&part](const std::string& screen) { return contains(screen, part); }, 10s);
    };
    ASSERT_TRUE(showing("Installation Menu")) << tmux.pane();
    type(tmux, {"a"});
    ASSERT_TRUE(showing("Console Installation")) << tmux.pane();
    type(tmux, {"b"});
    ASSERT_TRUE(showing("Remaining")) << tmux.pane();
    EXPECT_EQ(tmux.pane_format("#{cursor_x},#{cursor_y}"), "16,4\n");
    type(tmux, {"Right", "Enter", "y"});
    ASSERT_TRUE(showing("Quillex keystrokes?")) << tmux.pane();
    type(tmux, {"F1", "F10", "S-F1",   "S-F10", "C-F1",   "C-F10", "M-F1", "M-F10", "a",   "DC",  "Escape",
                "c",  "F1",  "Escape", "0",     "Escape", "s",     "5",    "b",     "End", "End", "x"});
    ASSERT_TRUE(showing("Console Installation")) << tmux.pane();
    type(tmux, {"x"});
    ASSERT_TRUE(showing("Installation Menu")) << tmux.pane();
    type(tmux, {"x", "n"});
    const fs::path status = folder_ / "status.txt";
    ASSERT_TRUE(tmux.wait_for([&status](const std::string&) { return contains(file_text(status), "status "); }, 10s))
        << tmux.pane();
    EXPECT_EQ(file_text(status), "status 0\n");

    // The old definitions end at 0x0331 + 117, where the end marker stood.
    std::string expected = program;
    expected.replace(0x0331 + 0x200 + 117, 8,
                     std::string("\x02\x00\x5E\x01"
                                 "b"
                                 "\x00\x00\x00",
                                 8));
    EXPECT_EQ(file_text(sample), expected);
}

INSTANTIATE_TEST_SUITE_P(Terminals, IbmEditorUnderTmux,
                         ::testing::Values("xterm-256color", "screen", "tmux-256color", "linux"),
                         [](const ::testing::TestParamInfo<std::string>& term) {
                             std::string name;
                             for (const char c : term.param)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
