// Finishing end to end: the closing screen, FINISH's checks, and writing
// back in place and into a separate copy, against real files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/user_area_data.h"
#include "tests/installer_run.h"

namespace {

using qx::testing::Bytes;
using qx::testing::InstallerRun;

constexpr std::size_t kImage = 4224;
constexpr std::size_t at(std::uint16_t address) { return address + 0x200u; }
constexpr std::uint16_t kHeight = qx::userarea::label::HITE;
constexpr std::uint16_t kWidth = qx::userarea::label::WID;
constexpr std::uint16_t kScroll = qx::userarea::label::SCROLL;
constexpr std::uint16_t kDirectorySize = qx::userarea::label::DIRSIZ;
constexpr std::uint16_t kDefaultPrinter = qx::userarea::label::DEFPRN;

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
    EXPECT_EQ(written[0x03E6], 30);  // HITE's byte of the file, pinned as the published layout places it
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
        EXPECT_EQ(r.status, 1) << faults << r.errors;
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
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_TRUE(r.shows("probably full "));
    EXPECT_EQ(files(), std::vector<std::string>{"QX.EXE"});
    EXPECT_EQ(disk.read("QX.EXE"), program);
}

TEST_F(Finishing, AFailedWriteInPlaceSaysSo) {
    const Bytes program = sample();
    disk.write("QX.EXE", program);
    const InstallerRun r = run("X N", {"QX"}, "QXINSTAL_FAULTS=write=1");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.shows("probably full "));
    EXPECT_TRUE(r.shows("The program file was left unchanged."));
    EXPECT_EQ(files(), std::vector<std::string>{"QX.EXE"});
    EXPECT_EQ(disk.read("QX.EXE"), program);
}

// A change in record 7 (HITE 24) and one in record 32 (the byte at 0x0E00).
constexpr const char* kTwoRecordsChanged = "A A C A [\"24\" RET] X X D = [\"0E00\" RET] 4 1 X X X X N";
constexpr std::uint16_t kLastRecordByte = 0x0E00;

Bytes with_both_changes(Bytes program) {
    program[at(kHeight)] = 24;
    program[at(kLastRecordByte)] = 0x41;
    return program;
}

// How a write in place ended, as the screen tells it and the disk shows it.
enum class InPlace { installed, left_unchanged, not_put_back };

std::string outcome_name(InPlace outcome) {
    switch (outcome) {
    case InPlace::installed: return "installed";
    case InPlace::left_unchanged: return "left unchanged";
    case InPlace::not_put_back: return "not put back";
    }
    return "?";
}

// The program file as it is on the disk: replaced by a copy that takes its
// name whole, or, with a second hard link (outside the drive), written in
// place and mended after a failure.
enum class ProgramFile : bool { replaced, hard_linked };

class WritingInPlace : public Finishing {
protected:
    // Runs the two-record change on a 64 KiB program file and checks that
    // the screen says what the disk shows.
    void expect(const std::string& faults, InPlace outcome, ProgramFile way = ProgramFile::replaced) {
        const Bytes program = sample(65536);
        std::filesystem::remove(scratch.file("link.exe"));
        std::filesystem::remove(disk.file("QX.EXE"));
        disk.write("QX.EXE", program);
        if (way == ProgramFile::hard_linked)
            std::filesystem::create_hard_link(disk.file("QX.EXE"), scratch.file("link.exe"));
        const std::string how = faults + (way == ProgramFile::hard_linked ? ", hard-linked" : "");
        expect(how, outcome, program, run(kTwoRecordsChanged, {"QX.EXE"}, "QXINSTAL_FAULTS=" + faults));
        if (way == ProgramFile::hard_linked) {
            EXPECT_EQ(scratch.read("link.exe"), disk.read("QX.EXE")) << how << ": written in place";
        }
    }

    // The same under a file-size limit of `blocks` blocks of 512 bytes. The
    // final screen goes through a pipe, which the limit does not cut.
    void expect_under_limit(int blocks, InPlace outcome) {
        const Bytes program = sample(65536);
        disk.write("QX.EXE", program);
        scratch.write("keys.txt", Bytes(kTwoRecordsChanged, kTwoRecordsChanged + std::strlen(kTwoRecordsChanged)));
        using qx::testing::shell_quoted;
        const std::string installer = shell_quoted(std::string(QX_BUILD_DIR) + "/qxinstal") + " --drive " +
                                      shell_quoted("C=" + disk.path().string()) + " --keys " +
                                      shell_quoted(scratch.file("keys.txt")) + " --screen - -- QX.EXE";
        const std::string limited =
            "(ulimit -f " + std::to_string(blocks) + "; " + installer + " 2>/dev/null; echo $? >&3)";
        const std::string command = limited + " 3>" + shell_quoted(scratch.file("status.txt")) + " | cat >" +
                                    shell_quoted(scratch.file("screen.txt"));
        EXPECT_EQ(std::system(("sh -c " + shell_quoted(command)).c_str()), 0);
        InstallerRun r;
        const Bytes status = scratch.read("status.txt");
        const Bytes screen = scratch.read("screen.txt");
        r.status = std::atoi(std::string(status.begin(), status.end()).c_str());
        r.screen.assign(screen.begin(), screen.end());
        expect("ulimit -f " + std::to_string(blocks), outcome, program, r);
    }

    void expect(const std::string& how, InPlace outcome, const Bytes& program, const InstallerRun& r) {
        const std::string what = how + ": " + outcome_name(outcome);
        EXPECT_EQ(r.status, outcome == InPlace::installed ? 0 : 1) << what << r.errors;
        EXPECT_FALSE(r.shows("cancelled")) << what;
        EXPECT_EQ(r.shows("probably full "), outcome != InPlace::installed) << what << r.screen;
        EXPECT_EQ(r.shows("The program file was left unchanged."), outcome == InPlace::left_unchanged) << what;
        EXPECT_EQ(r.shows("could not be put back as it was"), outcome == InPlace::not_put_back) << what;
        EXPECT_EQ(files(), std::vector<std::string>{"QX.EXE"}) << what;
        const Bytes on_disk = disk.read("QX.EXE");
        switch (outcome) {
        case InPlace::installed: EXPECT_EQ(on_disk, with_both_changes(program)) << what; break;
        case InPlace::left_unchanged: EXPECT_EQ(on_disk, program) << what; break;
        case InPlace::not_put_back: {
            // Record 7 was taken before the disk failed for good.
            Bytes first_only = program;
            first_only[at(kHeight)] = 24;
            EXPECT_EQ(on_disk, first_only) << what;
            break;
        }
        }
    }
};

TEST_F(WritingInPlace, AFailedWriteAtAnyRecordLeavesTheFileAsItWas) {
    // Records 0 to 32 are the first 33 writes of the run. They go into a
    // copy, which a failure drops whole: the file stays as it was.
    for (int n = 1; n <= 34; ++n) {
        expect("write=" + std::to_string(n), n <= 33 ? InPlace::left_unchanged : InPlace::installed);
    }
    // Written in place, a write that the system took stays taken, and every
    // write after the injected fault fails, those that would put record 7
    // back included: once record 7 is taken, the run can only say that the
    // file could not be put back.
    for (int n = 1; n <= 34; ++n) {
        const InPlace outcome = n <= 8 ? InPlace::left_unchanged : n <= 33 ? InPlace::not_put_back : InPlace::installed;
        expect("write=" + std::to_string(n), outcome, ProgramFile::hard_linked);
    }
}

TEST_F(WritingInPlace, AFailedCloseLeavesTheFileAsItWas) {
    // Start-up's close of the program file is the first; the write-back's
    // is the second. Every close after the fault fails too, the put back's
    // included, and the put back reads the file to see what reached it.
    expect("close=1", InPlace::left_unchanged);
    expect("close=2", InPlace::left_unchanged);
    expect("close=3", InPlace::installed);
    // The close renames the written copy over the program file; when that
    // fails, the copy goes and the file stays.
    expect("rename=1", InPlace::left_unchanged);
    expect("rename@QX.EXE=1", InPlace::left_unchanged);
}

TEST_F(WritingInPlace, AFailedFlushToTheDiskIsAFailedWrite) {
    // The write-back's flush is the run's first: the copy is dropped and the
    // file stays as it was.
    for (const char* faults : {"sync=1", "sync@QX.EXE=1"}) expect(faults, InPlace::left_unchanged);
    // Written in place, the put back's flush fails as well, so the run cannot
    // say that the disk holds the old records, though the file reads as it was.
    const Bytes program = sample(65536);
    for (const char* faults : {"sync=1", "sync@QX.EXE=1"}) {
        std::filesystem::remove(scratch.file("link.exe"));
        disk.write("QX.EXE", program);
        std::filesystem::create_hard_link(disk.file("QX.EXE"), scratch.file("link.exe"));
        const InstallerRun r = run(kTwoRecordsChanged, {"QX.EXE"}, std::string("QXINSTAL_FAULTS=") + faults);
        EXPECT_EQ(r.status, 1) << faults << r.errors;
        EXPECT_TRUE(r.shows("probably full ")) << faults << r.screen;
        EXPECT_TRUE(r.shows("could not be put back as it was")) << faults;
        EXPECT_EQ(disk.read("QX.EXE"), program) << faults;
    }
    // A flush of another file is no fault of this run.
    expect("sync@NEW.EXE=1", InPlace::installed);
    expect("sync@NEW.EXE=1", InPlace::installed, ProgramFile::hard_linked);
    // Written in place there is no second flush of the program file.
    expect("sync=2", InPlace::installed, ProgramFile::hard_linked);
}

TEST_F(WritingInPlace, AFileSizeLimitPartWayThroughLeavesTheFileAsItWas) {
    // Blocks of 512 bytes. The new records go into a whole copy of the 64
    // KiB file: any limit below that cuts the copy, and the file stays.
    for (const int blocks : {1, 2, 4, 8, 9, 127}) expect_under_limit(blocks, InPlace::left_unchanged);
    expect_under_limit(128, InPlace::installed);
}

TEST_F(Finishing, ACopyThatFailsNeverTouchesTheProgramFile) {
    // A copy of 235 records: the first 33 from the image, the rest copied.
    const Bytes program = sample(30000);
    std::vector<std::string> faults = {"read=35", "read=40",        "close=2",  "close=3",          "create=1",
                                       "sync=1",  "sync@NEW.EXE=1", "rename=1", "rename@NEW.EXE=1", "delete=1"};
    for (int n = 1; n <= 235; ++n) faults.push_back("write=" + std::to_string(n));
    for (const std::string& fault : faults) {
        std::filesystem::remove(disk.file("NEW.EXE"));
        disk.write("QX.EXE", program);
        const InstallerRun r =
            run("\"QX\" RET \"NEW\" RET A A C A \"24\" RET X X X X N", {}, "QXINSTAL_FAULTS=" + fault);
        EXPECT_EQ(disk.read("QX.EXE"), program) << fault;
        // A failed copy never takes its name, so nothing is deleted: a
        // failing delete is no failure of the run.
        if (fault == "delete=1") {
            EXPECT_EQ(r.status, 0) << fault << r.errors;
            EXPECT_EQ(files(), (std::vector<std::string>{"NEW.EXE", "QX.EXE"})) << fault << r.screen;
        } else {
            EXPECT_EQ(r.status, 1) << fault << r.errors;
            EXPECT_TRUE(r.shows("probably full ")) << fault << r.screen;
            EXPECT_EQ(files(), std::vector<std::string>{"QX.EXE"}) << fault;
        }
    }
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
        for (std::size_t p = r.trace.find(" wrong size"); p != std::string::npos;
             p = r.trace.find(" wrong size", p + 1))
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
