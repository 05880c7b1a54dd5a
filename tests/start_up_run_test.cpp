// Start-up end to end: the installer binary in scripted runs on real files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/temp_folder.h"
#include "tests/tool_process.h"
#include "userarea/stamps.h"

namespace {

using qx::testing::TempFolder;
using Bytes = std::vector<std::uint8_t>;

Bytes stamped_program(std::size_t size = 9000) {
    Bytes bytes(size, 0x5A);
    for (const qx::userarea::VersionStamp& stamp : qx::userarea::kVersionStamps)
        std::copy(stamp.value.begin(), stamp.value.end(), bytes.begin() + stamp.address + qx::userarea::kImageOffset);
    return bytes;
}

struct ProgramRun {
    int status = -1;
    std::string screen;
    std::string trace;
    std::string errors;
};

// Drive C is `disk`; the key script and the snapshots live apart from it.
class StartUpRun : public ::testing::Test {
protected:
    ProgramRun run(const std::string& keys, const std::vector<std::string>& dos_words) {
        scratch.write("keys.txt", Bytes(keys.begin(), keys.end()));
        std::vector<std::string> arguments{"--drive",  "C=" + disk.path().string(), "--current-drive", "C",
                                           "--keys",   scratch.file("keys.txt"),    "--screen",        scratch.file("screen.txt"),
                                           "--trace",  scratch.file("trace.txt"),   "--"};
        arguments.insert(arguments.end(), dos_words.begin(), dos_words.end());
        const qx::testing::ToolRun tool = qx::testing::run_tool("qxinstal", arguments, scratch);
        ProgramRun result;
        result.status = tool.status;
        result.errors = tool.errors;
        const Bytes screen = scratch.read("screen.txt");
        const Bytes trace = scratch.read("trace.txt");
        result.screen.assign(screen.begin(), screen.end());
        result.trace.assign(trace.begin(), trace.end());
        return result;
    }

    std::vector<std::string> disk_files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(disk.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder disk;
    TempFolder scratch;
};

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(StartUpRun, AGoodProgramFileIsReadAndNothingIsWritten) {
    disk.write("QX.EXE", stamped_program());
    const ProgramRun r = run("\"qx\" RET RET", {});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(holds(r.screen, "\nQXINSTAL  14 Mar 86\n")) << r.screen;
    EXPECT_TRUE(holds(r.screen, "IBM PC Compatible PC-DOS/MS-DOS Version"));
    EXPECT_TRUE(holds(r.screen, "install? qx"));
    EXPECT_FALSE(holds(r.screen, "cancelled"));
    EXPECT_EQ(disk.read("QX.EXE"), stamped_program());
    EXPECT_EQ(disk_files(), std::vector<std::string>{"QX.EXE"});
    EXPECT_TRUE(holds(r.trace, "--- wait 1 row ")) << r.trace;
    EXPECT_TRUE(holds(r.trace, "--- end\n"));
}

TEST_F(StartUpRun, AMissingProgramFileIsCancelled) {
    const ProgramRun r = run("", {"NOSUCH"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(holds(r.screen, "Can't find "));
    EXPECT_TRUE(holds(r.screen, "QXINSTAL cancelled"));
    EXPECT_TRUE(disk_files().empty());
}

TEST_F(StartUpRun, AWrongStampIsCancelledAndTheFileStaysAsItWas) {
    Bytes wrong = stamped_program();
    wrong[0x0677 + 0x200] = 0x02;
    disk.write("QX.EXE", wrong);
    const ProgramRun r = run("", {"QX.EXE", "-L"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(holds(r.screen, "Wrong version "));
    EXPECT_TRUE(holds(r.screen, "QXINSTAL cancelled"));
    EXPECT_EQ(disk.read("QX.EXE"), wrong);
}

TEST_F(StartUpRun, AnOptionAsTheFirstWordMeansBothPromptsAreShown) {
    disk.write("QX.EXE", stamped_program());
    const ProgramRun r = run("\"QX\" RET", {"-LLX"});
    EXPECT_EQ(r.status, 3);  // the script ends at the second prompt
    EXPECT_TRUE(holds(r.screen, "install? QX"));
    EXPECT_TRUE(holds(r.screen, "hold installed "));
    EXPECT_EQ(disk.read("QX.EXE"), stamped_program());
}

TEST_F(StartUpRun, ControlCAtAPromptIsTheSystemsBreak) {
    disk.write("QX.EXE", stamped_program());
    const ProgramRun r = run("\"Q\" ^C", {});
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
        const ProgramRun r = run("", {"QX"});
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_FALSE(holds(r.screen, "cancelled"));
    }
}

}  // namespace
