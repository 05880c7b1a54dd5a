// Start-up end to end: the installer binary in scripted runs on real files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/installer_run.h"

namespace {

using qx::testing::Bytes;
using qx::testing::InstallerRun;
using qx::testing::stamped_program;

class StartUpRun : public ::testing::Test, public qx::testing::InstallerDisk {
protected:
    std::vector<std::string> disk_files() const { return files(); }
};

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(StartUpRun, AGoodProgramFileIsReadAndNothingIsWritten) {
    disk.write("QX.EXE", stamped_program());
    const InstallerRun r = run("\"qx\" RET RET", {});
    EXPECT_EQ(r.status, 3) << r.errors;  // the script ends at the main menu
    EXPECT_TRUE(holds(r.screen, "Installation Menu"));
    // The start-up screens are in the trace; the last screen is the menu.
    EXPECT_TRUE(holds(r.trace, "\nQXINSTAL  14 Mar 86\n")) << r.trace;
    EXPECT_TRUE(holds(r.trace, "IBM PC Compatible PC-DOS/MS-DOS Version"));
    EXPECT_TRUE(holds(r.trace, "install? qx"));
    EXPECT_FALSE(holds(r.screen, "cancelled"));
    EXPECT_EQ(disk.read("QX.EXE"), stamped_program());
    EXPECT_EQ(disk_files(), std::vector<std::string>{"QX.EXE"});
    EXPECT_TRUE(holds(r.trace, "--- wait 1 row ")) << r.trace;
    EXPECT_TRUE(holds(r.trace, "--- end\n"));
}

TEST_F(StartUpRun, AMissingProgramFileIsCancelled) {
    const InstallerRun r = run("", {"NOSUCH"});
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_TRUE(holds(r.screen, "Can't find "));
    EXPECT_TRUE(holds(r.screen, "QXINSTAL cancelled"));
    EXPECT_TRUE(disk_files().empty());
}

TEST_F(StartUpRun, AWrongStampIsCancelledAndTheFileStaysAsItWas) {
    Bytes wrong = stamped_program();
    wrong[0x0677 + 0x200] = 0x02;
    disk.write("QX.EXE", wrong);
    const InstallerRun r = run("", {"QX.EXE", "-L"});
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_TRUE(holds(r.screen, "Wrong version "));
    EXPECT_TRUE(holds(r.screen, "QXINSTAL cancelled"));
    EXPECT_EQ(disk.read("QX.EXE"), wrong);
}

TEST_F(StartUpRun, AnyFailedReadOfTheProgramFileRefusesIt) {
    // Start-up's reads: the program file's 33 records, then one record of
    // the help file's directory. A record left unread would later go back
    // to the file as zeros; the help file's is no reason to refuse.
    struct Case {
        std::size_t size;
        int reads;  // of the program file; the end of a short one is no failure
    };
    for (const Case c : {Case{9000, 33}, Case{4223, 33}, Case{3000, 24}}) {
        const Bytes program = stamped_program(c.size);
        for (int n = 1; n <= 35; ++n) {
            disk.write("QX.EXE", program);
            const InstallerRun r = run("", {"QX"}, "QXINSTAL_FAULTS=read=" + std::to_string(n));
            const std::string what = std::to_string(c.size) + " bytes, read=" + std::to_string(n);
            const bool refused = n <= c.reads || c.size < 4224;
            EXPECT_EQ(r.status, refused ? 1 : 3) << what << r.errors;
            EXPECT_EQ(holds(r.screen, "Can't read the file to be installed"), n <= c.reads) << what << r.screen;
            EXPECT_EQ(holds(r.screen, "Too short"), n > c.reads && c.size < 4224) << what;
            EXPECT_FALSE(holds(r.screen, "Wrong version ")) << what;
            EXPECT_EQ(holds(r.screen, "QXINSTAL cancelled"), refused) << what;
            EXPECT_EQ(disk.read("QX.EXE"), program) << what;
        }
    }
}

TEST_F(StartUpRun, AnOptionAsTheFirstWordMeansBothPromptsAreShown) {
    disk.write("QX.EXE", stamped_program());
    const InstallerRun r = run("\"QX\" RET", {"-LLX"});
    EXPECT_EQ(r.status, 3);  // the script ends at the second prompt
    EXPECT_TRUE(holds(r.screen, "install? QX"));
    EXPECT_TRUE(holds(r.screen, "hold installed "));
    EXPECT_EQ(disk.read("QX.EXE"), stamped_program());
}

TEST_F(StartUpRun, ControlCAtAPromptIsTheSystemsBreak) {
    disk.write("QX.EXE", stamped_program());
    const InstallerRun r = run("\"Q\" ^C", {});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(holds(r.screen, "install? Q^C"));
    EXPECT_FALSE(holds(r.screen, "cancelled"));
}

TEST_F(StartUpRun, AnUnreadableHelpFileIsNoHelpFile) {
    // Help comes from the current drive first; an empty one, or one cut off
    // inside its directory, still lets the run start.
    disk.write("QX.EXE", stamped_program());
    for (const Bytes& help : {Bytes{}, Bytes{'M', 'A', 'I'}}) {
        disk.write("QXINSTAL.OVR", help);
        const InstallerRun r = run("", {"QX"});
        EXPECT_EQ(r.status, 3) << r.errors;
        EXPECT_TRUE(holds(r.screen, "Installation Menu"));
        EXPECT_FALSE(holds(r.screen, "cancelled"));
    }
}

}  // namespace
