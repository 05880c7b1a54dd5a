// Finishing end to end: the closing screen, FINISH's checks, and writing
// back in place and into a separate copy, against real files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/installer_run.h"

namespace {

using qx::testing::Bytes;
using qx::testing::InstallerRun;

constexpr std::size_t kImage = 4224;
constexpr std::size_t at(std::uint16_t address) { return address + 0x200u; }
constexpr std::uint16_t kHeight = 0x01E6;
constexpr std::uint16_t kWidth = 0x01E7;
constexpr std::uint16_t kScroll = 0x01EA;
constexpr std::uint16_t kDirectorySize = 0x01EB;
constexpr std::uint16_t kDefaultPrinter = 0x045C;

class Finishing : public ::testing::Test, public qx::testing::InstallerDisk {
protected:
    // A sample program file made by qxsample, with the default settings.
    Bytes sample(std::size_t size = 24576) {
        const qx::testing::ToolRun made =
            qx::testing::run_tool("qxsample", {"program", scratch.file("sample.exe"), std::to_string(size)}, scratch);
        EXPECT_EQ(made.status, 0) << made.errors;
        return scratch.read("sample.exe");
    }
};

TEST_F(Finishing, TheClosingScreenThenFinishingInPlace) {
    const Bytes program = sample();
    disk.write("QX.EXE", program);
    const InstallerRun r = run("X N", {"QX.EXE"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.trace.find("All changes have been made."), std::string::npos);
    EXPECT_NE(r.trace.find("QX.EXE is now installed for"), std::string::npos);
    EXPECT_NE(r.trace.find("Would you like to make more changes? "), std::string::npos);
    EXPECT_FALSE(r.shows("cancelled"));
    EXPECT_EQ(disk.read("QX.EXE"), program);  // nothing changed, nothing added
    EXPECT_EQ(files(), std::vector<std::string>{"QX.EXE"});
}

TEST_F(Finishing, TheRoadOfOneChange) {
    Bytes program = sample();
    disk.write("QX.EXE", program);
    const InstallerRun r = run("A A C A \"30\" RET X X X X N", {"QX"});
    EXPECT_EQ(r.status, 0) << r.errors;
    program[at(kHeight)] = 30;
    const Bytes written = disk.read("QX.EXE");
    EXPECT_EQ(written.size(), program.size());
    EXPECT_EQ(written[0x03E6], 30);
    EXPECT_EQ(written, program);
}

TEST_F(Finishing, ASeparateCopyOfATenThousandByteFile) {
    Bytes program = sample(10000);
    disk.write("QX.EXE", program);
    const InstallerRun r = run("\"QX\" RET \"NEW\" RET A A C A \"30\" RET X X X X N", {});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(disk.read("QX.EXE"), program);  // the program file is only read
    const Bytes copy = disk.read("NEW.EXE");
    ASSERT_EQ(copy.size(), 10112u);
    program[at(kHeight)] = 30;
    EXPECT_TRUE(std::equal(copy.begin(), copy.begin() + kImage, program.begin()));
    EXPECT_TRUE(std::equal(copy.begin() + kImage, copy.begin() + 10000, program.begin() + kImage));
    EXPECT_TRUE(std::all_of(copy.begin() + 10000, copy.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(Finishing, ACopyOfAWholeNumberOfBatches) {
    const Bytes program = sample(kImage * 3);
    disk.write("QX.EXE", program);
    const InstallerRun r = run("\"QX\" RET \"COPY.EXE\" RET X N", {});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(disk.read("COPY.EXE"), program);
}

TEST_F(Finishing, AFullDiskLeavesNoCopyAndTheProgramFileAsItWas) {
    const Bytes program = sample(30000);
    for (const char* faults : {"QXINSTAL_FAULTS=write=40", "QXINSTAL_FAULTS=write=1", "QXINSTAL_FAULTS=create=1",
                               "QXINSTAL_FAULTS=close=2"}) {
        disk.write("QX.EXE", program);
        const InstallerRun r = run("\"QX\" RET \"NEW\" RET X N", {}, faults);
        EXPECT_EQ(r.status, 0) << faults << r.errors;
        EXPECT_TRUE(r.shows("Disk ")) << faults << r.screen;
        EXPECT_TRUE(r.shows("probably full ")) << faults;
        EXPECT_FALSE(r.shows("cancelled")) << faults;
        EXPECT_EQ(files(), std::vector<std::string>{"QX.EXE"}) << faults;
        EXPECT_EQ(disk.read("QX.EXE"), program) << faults;
    }
}

TEST_F(Finishing, ARealFileSizeLimitIsAFullDiskToo) {
    const Bytes program = sample(30000);
    disk.write("QX.EXE", program);
    const InstallerRun r = run("\"QX\" RET \"NEW\" RET X N", {}, "ulimit -f 20;");  // 10240 bytes
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(r.shows("probably full "));
    EXPECT_EQ(files(), std::vector<std::string>{"QX.EXE"});
    EXPECT_EQ(disk.read("QX.EXE"), program);
}

TEST_F(Finishing, AFailedWriteInPlaceSaysSo) {
    const Bytes program = sample();
    disk.write("QX.EXE", program);
    const InstallerRun r = run("X N", {"QX"}, "QXINSTAL_FAULTS=write=1");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.shows("probably full "));
    EXPECT_EQ(files(), std::vector<std::string>{"QX.EXE"});
}

struct CheckCase {
    const char* what;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> settings;
    int screen_size_messages;
    bool scroll_message;
    bool directories_message;
};

TEST_F(Finishing, TheScreenChecksKeepTheRunGoing) {
    const std::vector<CheckCase> cases = {
        {"height 2", {{kHeight, 2}, {kDirectorySize, 0}}, 1, false, false},
        {"height 2 and the default directory size", {{kHeight, 2}}, 1, false, true},
        {"height 255", {{kHeight, 255}, {kDirectorySize, 2}}, 1, false, false},
        {"height 0 and width 10", {{kHeight, 0}, {kWidth, 10}, {kScroll, 5}}, 2, false, false},
        {"scroll as wide as the screen", {{kWidth, 80}, {kScroll, 80}}, 0, true, false},
        {"directories as high as the screen", {{kHeight, 25}, {kDirectorySize, 24}}, 0, false, true},
    };
    for (const CheckCase& c : cases) {
        Bytes program = sample();
        for (const auto& [address, value] : c.settings) program[at(address)] = value;
        disk.write("QX.EXE", program);
        const InstallerRun r = run("X N SPACE", {"QX"});
        EXPECT_EQ(r.status, 3) << c.what;  // back at the main menu, the script ends
        std::size_t sizes = 0;
        for (std::size_t p = r.trace.find(" wrong size"); p != std::string::npos; p = r.trace.find(" wrong size", p + 1))
            ++sizes;
        EXPECT_EQ(sizes, static_cast<std::size_t>(c.screen_size_messages)) << c.what;
        EXPECT_EQ(r.trace.find("Horizontal scroll too big") != std::string::npos, c.scroll_message) << c.what;
        EXPECT_EQ(r.trace.find("Directories too big") != std::string::npos, c.directories_message) << c.what;
        EXPECT_TRUE(r.shows("Installation Menu")) << c.what;
        EXPECT_EQ(disk.read("QX.EXE"), program) << c.what;
    }
}

TEST_F(Finishing, TheLimitsThemselvesPass) {
    Bytes program = sample();
    program[at(kWidth)] = 80;
    program[at(kScroll)] = 79;
    program[at(kHeight)] = 25;
    program[at(kDirectorySize)] = 23;
    disk.write("QX.EXE", program);
    EXPECT_EQ(run("X N", {"QX"}).status, 0);
}

TEST_F(Finishing, TheDefaultPrinterIsUpperCased) {
    Bytes program = sample();
    const std::string name = "dr-ft";
    std::copy(name.begin(), name.end(), program.begin() + at(kDefaultPrinter));
    program[at(kDefaultPrinter) + 5] = 0;
    program[at(kDefaultPrinter) + 6] = 'z';  // the seventh byte is not the name's
    disk.write("QX.EXE", program);
    EXPECT_EQ(run("X N", {"QX"}).status, 0);
    const Bytes written = disk.read("QX.EXE");
    EXPECT_EQ(std::string(written.begin() + at(kDefaultPrinter), written.begin() + at(kDefaultPrinter) + 5), "DR-FT");
    EXPECT_EQ(written[at(kDefaultPrinter) + 6], 'z');
}

TEST_F(Finishing, ControlXLeadsToTheClosingScreenAndYesBackKeepsTheChanges) {
    const Bytes program = sample();
    disk.write("QX.EXE", program);
    std::string keys = "A A C A \"30\" RET ^X Y";
    // ^X inside the wrong-key subroutine, again and again: the call stack
    // is emptied each time and never fills.
    for (int i = 0; i < 25; ++i) keys += " A Q ^X Y";
    keys += " X N";
    const InstallerRun r = run(keys, {"QX"});
    EXPECT_EQ(r.status, 0) << r.errors << r.screen;
    EXPECT_EQ(disk.read("QX.EXE")[at(kHeight)], 30);
}

TEST_F(Finishing, ControlCAtTheClosingQuestionWritesNothing) {
    const Bytes program = sample();
    disk.write("QX.EXE", program);
    const InstallerRun r = run("A A C A \"30\" RET X X X X ^C", {"QX"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.shows("QXINSTAL cancelled"));
    EXPECT_EQ(disk.read("QX.EXE"), program);
}

}  // namespace
