// The menus end to end: their screens, their keys and their frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/installer_run.h"

namespace {

using qx::testing::Bytes;
using qx::testing::InstallerRun;
using qx::testing::screen_rows;

// Installer runs are driven end to end here by a script of keys, and each run is judged by its
// last screen, its trace or the bytes it leaves in QX.EXE. The fixture first makes a sample
// program on the scratch disk and keeps its bytes, so a test can change them and write them back
// before it calls run. Addresses of the program image become offsets in the file by adding 0x200:
// 0x01E6 is at 0x3E6.
constexpr std::size_t at(std::uint16_t address) { return address + 0x200u; }

class Menus : public ::testing::Test, public qx::testing::InstallerDisk {
protected:
    // A failed tool is reported with EXPECT, as the ASSERT macros cannot be used in a constructor.
    Menus() {
        const qx::testing::ToolRun made = qx::testing::run_tool("qxsample", {"program", disk.file("QX.EXE")}, scratch);
        EXPECT_EQ(made.status, 0) << made.errors;
        program = disk.read("QX.EXE");
    }

    // The snapshots of the trace, one string each.
    static std::vector<std::string> snapshots(const std::string& trace) {
        std::vector<std::string> all;
        // A snapshot runs from its "--- " up to and including the line end before the next one, so
        // "--- 1\nA\n--- 2\nB" gives "--- 1\nA\n" and "--- 2\nB". Text before the first marker is
        // dropped, and a trace without markers gives an empty vector.
        for (std::size_t p = trace.find("--- "); p != std::string::npos;) {
            const std::size_t next = trace.find("\n--- ", p + 1);
            all.push_back(trace.substr(p, next == std::string::npos ? std::string::npos : next + 1 - p));
            p = next == std::string::npos ? next : next + 1;
        }
        return all;
    }

    // The sample program as first made. GoogleTest builds a new fixture for each test, so a change
    // made here stays within its test.
    Bytes program;
};

TEST_F(Menus, TheMainMenuScreen) {
    const InstallerRun r = run("", {"QX"});
    // With no keys scripted, the first wait ends the run with status 3, and the menu is still on
    // the screen.
    EXPECT_EQ(r.status, 3);
    const std::vector<std::string> expected = {
        "Installation Menu",
        "",
        "A  Console........Terminal              Function Keys         Video Attributes",
        "                  Screen Patches        Keyboard Patches      Interface Patches",
        "B  Printer........Printer Selection     Driver Extraction     Driver Patches",
        "                  Printer Defaults      Interface",
        "C  Computer.......Disk Drives           Operating System      Memory Usage",
        "                  File Names            Directory Display     CONFIG.SYS",
        "D  Quillex........Page Layout           Editing Settings      Other Features",
        "E  Patching.......Auto Patcher          Save Settings         All Defaults",
        "",
        "X  Done with installation",
        "?  Help",
        "",
        "Enter your selection:",
    };
    EXPECT_EQ(screen_rows(r.screen), expected);
}

TEST_F(Menus, TheScreenSizingScreenShowsTheValuesOfTheImageBuffer) {
    program[at(0x01E6)] = 43;
    program[at(0x01E8)] = 0xFF;
    disk.write("QX.EXE", program);
    const InstallerRun r = run("A A C", {"QX"});
    const std::vector<std::string> expected = {
        "Screen Sizing",
        "",
        "A  Height...............................43   lines",
        "B  Width................................80   columns",
        "C  Horizontal scroll width..............20   columns",
        "D  Directory size during prompts........5    lines",
        "E  Cursor wrap at right edge............ON",
        "",
        "X  Return to the Terminal Selection Menu",
        "?  Help",
        "",
        "Enter your selection:",
    };
    EXPECT_EQ(screen_rows(r.screen), expected);
}

TEST_F(Menus, AKeyTypedAheadSkipsAMenusBody) {
    // Both keys are typed during the banner: the main and the console menu
    // act on them without showing their items.
    const InstallerRun r = run("[A A]", {"QX"});
    EXPECT_EQ(r.status, 3);
    const std::vector<std::string> waits = snapshots(r.trace);
    ASSERT_FALSE(waits.empty());
    EXPECT_NE(waits[0].find("Terminal Selection"), std::string::npos) << waits[0];
    // The whole trace is searched here, not just the first wait, so a menu body in a later
    // snapshot fails too.
    EXPECT_EQ(r.trace.find("Done with installation"), std::string::npos);
    EXPECT_EQ(r.trace.find("Interface Patches"), std::string::npos);
}

TEST_F(Menus, LowerCaseKeysWorkAsCapitals) {
    // The four x go from the sizing menu through the terminal, console and main menus and out. The
    // n answers the last question, and the new height is still written.
    const InstallerRun r = run("a a c a \"30\" RET x x x x n", {"QX"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(disk.read("QX.EXE")[at(0x01E6)], 30);
}

TEST_F(Menus, AWrongKeyShowsTheWrongKeyTextAndTheMenuAgain) {
    const InstallerRun r = run("A Q SPACE", {"QX"});
    EXPECT_NE(r.trace.find("not on the menu"), std::string::npos);
    EXPECT_NE(r.screen.find("Console Installation"), std::string::npos);
}

TEST_F(Menus, QuestionMarkInALetterMenuIsAWrongKeyThatLeadsToTheParent) {
    // Special characters and markers: back to the screen patches menu.
    const InstallerRun special = run("A D A ? SPACE", {"QX"});
    EXPECT_NE(special.trace.find("not on the menu"), std::string::npos);
    EXPECT_NE(special.screen.find("Screen Patches"), std::string::npos) << special.screen;
    // The special console I/O letter menu comes back to itself.
    const InstallerRun special_io = run("A F B ? SPACE", {"QX"});
    EXPECT_NE(special_io.trace.find("not on the menu"), std::string::npos);
    EXPECT_NE(special_io.screen.find("Special Console I/O Subroutines"), std::string::npos) << special_io.screen;
}

TEST_F(Menus, TheTerminalName) {
    struct Case {
        const char* keys;
        std::string stored;  // CRTID's first bytes afterwards
    };
    // The lengths are explicit because a string made from a plain literal would stop at the \0.
    // The first case compares 17 characters and CR LF; the other two include the zero that ends
    // the new name. RET alone stores an empty name, just CR LF and the zero.
    const std::vector<Case> cases = {
        {"A A B N", std::string("IBM PC Compatible\r\n", 19)},
        {"A A B Y \"Zenith Z-19\" RET", std::string("Zenith Z-19\r\n\0", 14)},
        {"A A B y RET", std::string("\r\n\0", 3)},
    };
    for (const Case& c : cases) {
        // Each case starts from the unchanged program, or it would see the name stored by the case
        // before.
        disk.write("QX.EXE", program);
        const InstallerRun r = run(std::string(c.keys) + " X X X N", {"QX"});
        EXPECT_EQ(r.status, 0) << c.keys << r.errors;
        const Bytes written = disk.read("QX.EXE");
        EXPECT_EQ(std::string(written.begin() + at(0x01EC), written.begin() + at(0x01EC) + c.stored.size()), c.stored)
            << c.keys;
    }
}

TEST_F(Menus, TheScreenSizingLimits) {
    // Each value is one below its lower limit: 7 for the height, 39 for the width.
    const InstallerRun r = run("A A C A \"7\" RET RET B \"39\" RET RET", {"QX"});
    EXPECT_NE(r.trace.find("8-254"), std::string::npos);
    EXPECT_NE(r.trace.find("40-254"), std::string::npos);
}

TEST_F(Menus, TheMainMenusHelpComesFromTheHelpFile) {
    const InstallerRun r = run("? SPACE", {"QX"});
    EXPECT_NE(r.trace.find("Installation Menu - Help"), std::string::npos);
    EXPECT_EQ(r.trace.find("not available"), std::string::npos);
}

TEST_F(Menus, BusyHandshaking) {
    const InstallerRun r = run("A F A A Y B \"1234\" RET X X X X N", {"QX"});
    EXPECT_EQ(r.status, 0) << r.errors;
    const Bytes written = disk.read("QX.EXE");
    EXPECT_EQ(written[at(0x01E9)], 0xFF);
    // The number is stored low byte first: 1234 is 0x04D2, so 0xD2 comes at 0x031C and 0x04 at
    // 0x031D.
    EXPECT_EQ(written[at(0x031C)] | written[at(0x031D)] << 8, 1234);
}

}  // namespace
