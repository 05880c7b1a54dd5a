// Batch use of the built installer: --apply and --save on sample program
// files, the messages on standard error, and that a run that fails writes
// no byte of any file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/command_prefix.h"
#include "tests/temp_folder.h"
#include "tests/tool_process.h"

namespace qx::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The status starts at -1 so that a result that was not filled in cannot be taken for the 0 of a
// good run.
struct BatchRun {
    int status = -1;
    std::string out;
    std::string errors;
};

// googletest builds a new fixture for each test, so both folders start empty and QX.EXE is made
// afresh. Tests may damage or replace it freely.
class BatchUse : public ::testing::Test {
protected:
    void SetUp() override { make_sample("QX.EXE"); }

    // Returns nothing because a fatal googletest check needs a void function. A failure here
    // during SetUp keeps the test's body from running. The sample's console files go to scratch,
    // not to the disk.
    void make_sample(const std::string& name, std::size_t size = 24576) {
        const ToolRun made = run_tool("qxsample", {"program", disk.file(name), std::to_string(size)}, scratch);
        ASSERT_EQ(made.status, 0) << made.errors;
    }

    // Runs qxinstal with drive C the disk folder, in the disk folder; `prefix`
    // goes before the command (other than a plain NAME=VALUE setting, it
    // starts qxinstal through bash), `input` is standard input.
    BatchRun run(const std::vector<std::string>& words, const std::string& prefix = "", const std::string& input = "") {
        // Input goes through a file, so the installer reads to a definite end. With the default
        // empty text it meets the end at once and cannot wait for a terminal.
        scratch.write("stdin.txt", Bytes(input.begin(), input.end()));
        ChildSetup setup;
        // A plain setting is put in the child's environment without a shell. Any other prefix is
        // run by bash in front of "$@": the last "bash" fills $0, so "$@" starts at the
        // installer's path, and the quotes keep each word whole. A limit set by ulimit in the
        // prefix is inherited by the installer.
        if (is_plain_environment_setting(prefix))
            setup.environment = {prefix};
        else if (!prefix.empty())
            setup.words = {"bash", "-c", prefix + " \"$@\"", "bash"};
        // Added at the end, because the bash words may already be there. The drive option comes
        // before the test's own words, so a "--" among those cannot turn it into a file name.
        setup.words.insert(setup.words.end(),
                           {std::string(QX_BUILD_DIR) + "/qxinstal", "--drive", "C=" + disk.path().string()});
        setup.words.insert(setup.words.end(), words.begin(), words.end());
        // Patch files are given by bare names, so the installer has to start in the folder that
        // holds them.
        setup.folder = disk.path().string();
        setup.input = scratch.file("stdin.txt");
        setup.output = scratch.file("out.txt");
        setup.errors = scratch.file("errors.txt");
        const int wait_status = run_child(setup);
        BatchRun outcome;
        // run_child gives a status as wait does, which has to be decoded before it can be compared
        // with 0, 1 or 2.
        outcome.status = exit_status(wait_status);
        outcome.out = text(scratch.read("out.txt"));
        outcome.errors = text(scratch.read("errors.txt"));
        return outcome;
    }

    static std::string text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }
    void put(const std::string& name, const std::string& content) const {
        disk.write(name, Bytes(content.begin(), content.end()));
    }
    Bytes file(const std::string& name) const { return disk.read(name); }
    // Patch lines use addresses in memory, and the byte of an address lies 0x200 further on in the
    // file: 0x01E6 is at offset 0x03E6. A file too short for the address makes at() throw, which
    // fails the test.
    std::uint8_t at(const std::string& name, std::uint16_t address) const { return file(name).at(address + 0x200u); }
    // Lists everything in the disk folder, hidden names included, so that a staged file or a
    // second name left behind by a run shows up.
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& entry : std::filesystem::directory_iterator(disk.path()))
            all.push_back(entry.path().filename());
        // A folder is read in no fixed order. Sorting by character code puts upper case before
        // lower case, so the expected lists have QX.EXE ahead of all.pat.
        std::sort(all.begin(), all.end());
        return all;
    }

    // The installer's drive C. It holds what a test put there and what the installer wrote.
    TempFolder disk;
    // Holds the redirected input and output, kept out of disk so that names() is not changed by
    // the harness itself.
    TempFolder scratch;
};

TEST_F(BatchUse, ApplyWritesThePatchesIntoTheProgramFile) {
    const Bytes before = file("QX.EXE");
    // Numbers in a patch are hexadecimal, so 18 is stored as 0x18. The printer's name is given in
    // lower case and is expected in upper case in the file.
    put("set.pat", "HITE=18\r\nDEFPRN='epson',0\r\n");
    const BatchRun r = run({"--apply", "set.pat", "QX"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
    const Bytes after = file("QX.EXE");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(at("QX.EXE", 0x01E6), 0x18);
    // The length of 6 is given so that the closing 0 is part of the comparison. Without it the
    // literal would end after EPSON.
    EXPECT_EQ(std::string(after.begin() + 0x045C + 0x200, after.begin() + 0x0462 + 0x200), std::string("EPSON\0", 6));
    std::size_t differing = 0;
    for (std::size_t i = 0; i < before.size(); ++i) differing += before[i] != after[i];
    EXPECT_EQ(differing, 1u + 5u);  // HITE, and EPSON over DRAFT (the 0 after it stays)
}

TEST_F(BatchUse, ASyntaxErrorNamesItsLineAndNothingIsWritten) {
    const Bytes before = file("QX.EXE");
    put("one.pat", "HITE=18\r\n");
    // The empty second line counts, so the bad line is the third. By then one.pat and the WID line
    // have been read as good, and neither may reach the program file.
    put("two.pat", "WID=50\r\n\r\nCRTID=1,2,QQ\r\nSCROLL=5\r\n");
    const BatchRun r = run({"--apply", "one.pat", "--apply", "two.pat", "--save", "saved.pat", "QX"});
    EXPECT_EQ(r.status, 1);
    // The whole of standard error is compared, so one bad line has to give exactly one message.
    EXPECT_EQ(r.errors, "two.pat:3: CRTID=1,2,QQ: QQ is no label\n");
    EXPECT_EQ(file("QX.EXE"), before);
    EXPECT_EQ(names(), (std::vector<std::string>{"QX.EXE", "one.pat", "two.pat"}));
}

// Names that the DOS services would only report as a missing file or a full
// disk are told as what they are, before anything is opened.
TEST_F(BatchUse, NamesThatCannotWorkAreToldAsWhatTheyAre) {
    const Bytes before = file("QX.EXE");
    put("g.pat", "HITE=18\r\n");
    // Opening a pipe for reading alone waits until something writes to it. Nothing does here, so a
    // run that opened it that way would hang instead of giving its message.
    ASSERT_EQ(::mkfifo((disk.path() / "PIPE.EXE").c_str(), 0600), 0);
    std::filesystem::create_directory(disk.path() / "FOLDER.EXE");
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string message;
    };
    // A name that is no DOS name at all is a wrong command and gives 2: VERYLONGNAME has more than
    // 8 characters, and EXEC more than 3. A good name that leads nowhere gives 1. The word
    // "folder" finds FOLDER.EXE, and the message repeats the word as it was typed.
    const std::vector<Case> cases = {
        {{"--apply", "g.pat", "--output", "B:NEW.EXE", "QX"},
         1,
         "qxinstal: --output B:NEW.EXE: drive B: has no folder; give it one with --drive B=DIR\n"},
        {{"--apply", "g.pat", "D:QX"}, 1, "qxinstal: D:QX: drive D: has no folder; give it one with --drive D=DIR\n"},
        {{"--apply", "g.pat", "PIPE"}, 1, "qxinstal: PIPE: not a regular file\n"},
        {{"--save", "-", "folder"}, 1, "qxinstal: folder: not a regular file\n"},
        {{"--apply", "g.pat", "--output", "VERYLONGNAME.EXE", "QX"},
         2,
         "--output VERYLONGNAME.EXE: not a DOS file name"},
        {{"--apply", "g.pat", "--output", "NEW.EXEC", "QX"}, 2, "--output NEW.EXEC: not a DOS file name"},
    };
    for (const Case& c : cases) {
        const BatchRun r = run(c.words);
        EXPECT_EQ(r.status, c.status) << c.message << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        EXPECT_EQ(file("QX.EXE"), before) << c.message;
    }
}

// A refused line is named with its text and then what is wrong with it.
TEST_F(BatchUse, ARefusedLineSaysWhy) {
    const Bytes before = file("QX.EXE");
    struct Case {
        std::string line;
        std::string reason;
    };
    // The lengths sit just past their limits: an item of 80 characters and a line of 127. 0E7F is
    // the last address held, so the 1 of "0E7F=1,2" would still fit and the 2 would not. The whole
    // line is refused for it.
    const std::vector<Case> cases = {
        {"BOGUS=1", "BOGUS is no label"},
        {"HITE+BOGUS2=1", "BOGUS2 is no label"},
        {"HITE18", "no \"=\" in the line"},
        {"HITE=1,12G", "12G is no hexadecimal number"},
        {"HITE=HITE/0", "HITE/0 has no value (a division by zero, or a quotient out of range)"},
        {"HITE='a' 3", "a string must be followed by a comma or the line's end"},
        {"HITE=" + std::string(80, '1'), "an address or item is 80 characters or longer"},
        {std::string(127, 'A'), "the line is longer than 126 characters"},
        {"0E7F=1,2", "the line would write outside the user area held in memory (FE00 to FFFF, 0000 to 0E7F)"},
        {"F000=1", "the line would write outside the user area held in memory (FE00 to FFFF, 0000 to 0E7F)"},
    };
    for (const Case& c : cases) {
        // A good line comes first, so the case also shows that a patch file is not applied up to
        // its first mistake.
        put("bad.pat", "HITE=18\r\n" + c.line + "\r\n");
        const BatchRun r = run({"--apply", "bad.pat", "QX"});
        EXPECT_EQ(r.status, 1) << c.line;
        // The message shows no more than the first 127 characters of a line, one past the limit,
        // which is enough to show that it is too long.
        const std::string shown = c.line.size() > 126 ? c.line.substr(0, 127) : c.line;
        EXPECT_EQ(r.errors, "bad.pat:2: " + shown + ": " + c.reason + "\n");
        EXPECT_EQ(file("QX.EXE"), before) << c.line;
    }
}

TEST_F(BatchUse, FailuresExitOneAndWriteNothing) {
    const Bytes before = file("QX.EXE");
    put("small.pat", "HITE=2\r\n");
    put("outside.pat", "0E7F=1,2\r\n");
    // 5000 characters are far past the limit of 126, yet the message must still quote 127 of them
    // and no more.
    put("long.pat", std::string(5000, 'A') + "\r\n");
    struct Case {
        std::vector<std::string> words;
        std::string prefix;
        std::string message;
    };
    // The prefix picks the operation that fails: write=3 is the third write, and a name after @
    // counts the operations on that file alone. The ulimit cases reach a failure without the fault
    // setting. bash counts -f in blocks of 1024 bytes, so 16 stops a copy of 24576 bytes at 16384,
    // and 4 stops the save file at 4096.
    const std::vector<Case> cases = {
        {{"--apply", "small.pat", "QX"}, "", "wrong size"},
        {{"--apply", "outside.pat", "QX"}, "", "outside.pat:1: 0E7F=1,2: the line would write outside"},
        {{"--apply", "long.pat", "QX"}, "", "long.pat:1: " + std::string(127, 'A') + ": the line is longer"},
        {{"--apply", "missing.pat", "QX"}, "", "--apply missing.pat: No such file or directory\n"},
        {{"--apply", "small.pat", "--apply", scratch.path().string(), "QX"}, "", "it is a folder\n"},
        {{"--apply", "small.pat", "NONE"}, "", "Can't find the file to be installed."},
        {{"--save", "-", "NONE"}, "", "Can't find the file to be installed."},
        {{"--apply", "-", "QX"}, "QXINSTAL_FAULTS=write=1", "Disk error"},
        {{"--apply", "-", "--save", "s.pat", "QX"}, "QXINSTAL_FAULTS=write=1", "Disk error"},
        {{"--apply", "-", "--output", "COPY", "QX"}, "QXINSTAL_FAULTS=write=3", "Disk error"},
        {{"--apply", "-", "--output", "COPY", "QX"}, "ulimit -f 16;", "Disk error"},
        {{"--apply", "-", "--save", "s.pat", "QX"}, "ulimit -f 4;", "--save s.pat"},
        // The flush to the disk fails as a write does. The save file counts
        // under its own name: its staged flush is its first, the flush of
        // its folder after the rename its second (the save then goes back).
        // The program file's flush is the first of the DOS services, the
        // flush of its folder after its rename the second (the old file
        // then goes back, and so does the save).
        {{"--apply", "-", "QX"}, "QXINSTAL_FAULTS=sync=1", "Disk error"},
        {{"--apply", "-", "QX"}, "QXINSTAL_FAULTS=sync=2", "Disk error"},
        {{"--apply", "-", "--output", "COPY", "QX"}, "QXINSTAL_FAULTS=sync@COPY.EXE=1", "Disk error"},
        {{"--apply", "-", "--output", "COPY", "QX"}, "QXINSTAL_FAULTS=sync@COPY.EXE=2", "Disk error"},
        {{"--apply", "-", "--save", "s.pat", "QX"},
         "QXINSTAL_FAULTS=sync@S.PAT=1",
         "--save s.pat: it could not be flushed"},
        {{"--apply", "-", "--save", "s.pat", "QX"}, "QXINSTAL_FAULTS=sync=1", "Disk error"},
        {{"--apply", "-", "--save", "s.pat", "QX"}, "QXINSTAL_FAULTS=sync=2", "Disk error"},
        {{"--save", "s.pat", "QX"}, "QXINSTAL_FAULTS=sync@S.PAT=1", "--save s.pat: it could not be flushed"},
        {{"--apply", "-", "--save", "s.pat", "QX"},
         "QXINSTAL_FAULTS=sync@S.PAT=2",
         "--save s.pat: it could not be flushed"},
        {{"--apply", "-", "--save", "s.pat", "--output", "COPY", "QX"},
         "QXINSTAL_FAULTS=sync@S.PAT=2",
         "--save s.pat: it could not be flushed"},
        {{"--apply", "-", "--save", "s.pat", "--output", "COPY", "QX"},
         "QXINSTAL_FAULTS=rename@COPY.EXE=1",
         "Disk error"},
    };
    for (const Case& c : cases) {
        // Every run gets the same good patch on standard input, for the cases that name "-" as
        // their patch file. Whatever fails there is then the disk and not the patch.
        const BatchRun r = run(c.words, c.prefix, "HITE=18\r\n");
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        EXPECT_EQ(file("QX.EXE"), before) << c.message;
        // The cases share one folder and it is not made afresh between them. That works because
        // each run has to leave it exactly as it was, and a leftover would spoil the cases after
        // it too.
        EXPECT_EQ(names(), (std::vector<std::string>{"QX.EXE", "long.pat", "outside.pat", "small.pat"})) << c.message;
    }
}

TEST_F(BatchUse, ProgramFilesThatStartUpRefusesAreRefused) {
    make_sample("SHORT.EXE", 4223 + 1);
    // The file is cut only after the sample tool has made it, so its length is what is wrong with
    // it.
    std::filesystem::resize_file(disk.path() / "SHORT.EXE", 4000);
    make_sample("OLD.EXE");
    Bytes old = file("OLD.EXE");
    // Flipping one bit changes the byte whatever its value was. The rest of the file stays as the
    // sample tool made it, so this byte alone decides the refusal.
    old[0x0677 + 0x200] ^= 1;
    disk.write("OLD.EXE", old);
    // Both runs only save, so the program file is checked even when nothing is to be written into
    // it.
    for (const auto& [name, message] : {std::pair{"SHORT", "Too short"}, std::pair{"OLD", "Wrong version"}}) {
        const BatchRun r = run({"--save", "-", name});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.errors.find(message), std::string::npos) << r.errors;
    }
}

TEST_F(BatchUse, SaveWritesWhatTheMenusWrite) {
    const BatchRun to_stdout = run({"--save", "-", "QX.EXE"});
    ASSERT_EQ(to_stdout.status, 0) << to_stdout.errors;
    // The first line is 59 characters: 7 for "LGLDRV=", 34 for the digits of 17 bytes, 16 commas
    // and the CR LF.
    EXPECT_EQ(to_stdout.out.substr(0, 59), "LGLDRV=41,42,43,44,45,46,47,48,49,4A,4B,4C,4D,4E,4F,50,00\r\n");
    // 0x1A is the fill character of a save file. It must not appear when the text goes to standard
    // output.
    EXPECT_EQ(to_stdout.out.find('\x1A'), std::string::npos);
    EXPECT_EQ(to_stdout.out.substr(to_stdout.out.size() - 2), "\r\n");

    const BatchRun to_file = run({"--save", "all.pat", "QX"});
    ASSERT_EQ(to_file.status, 0) << to_file.errors;
    const std::string saved = text(file("all.pat"));
    ASSERT_EQ(saved.size() % 128, 0u);
    EXPECT_EQ(saved.substr(0, to_stdout.out.size()), to_stdout.out);
    // After the text a saved file may hold nothing but 0x1A, up to a multiple of 128 bytes. The
    // length of the fill is worked out from the file, so the test does not depend on how long the
    // settings are.
    EXPECT_EQ(saved.substr(to_stdout.out.size()), std::string(saved.size() - to_stdout.out.size(), '\x1A'));
    EXPECT_EQ(names(), (std::vector<std::string>{"QX.EXE", "all.pat"}));
}

TEST_F(BatchUse, ASaveThatCannotReachTheDiskLeavesTheOldSaveInPlace) {
    const Bytes before = file("QX.EXE");
    // Contents that no save could produce, so an old file that was put back can be told from one
    // written again.
    put("s.pat", "old settings");
    // The second flush comes after both files have taken their new names, the latest point at
    // which this run can fail. Two renames then have to be undone, not one.
    const BatchRun r = run({"--apply", "-", "--save", "s.pat", "QX"}, "QXINSTAL_FAULTS=sync=2", "HITE=18\r\n");
    EXPECT_EQ(r.status, 1);
    // The program file's name could not be confirmed on the disk: it goes
    // back, and so does the save that took its place before.
    EXPECT_NE(r.errors.find("Disk error"), std::string::npos) << r.errors;
    EXPECT_EQ(text(file("s.pat")), "old settings");
    EXPECT_EQ(file("QX.EXE"), before);
    EXPECT_EQ(names(), (std::vector<std::string>{"QX.EXE", "s.pat"})) << "no staged file or second name left";

    // The same command without the fault, in the same folder: what the failed run left must not
    // stand in the way of the next one.
    const BatchRun saved = run({"--apply", "-", "--save", "s.pat", "QX"}, "", "HITE=18\r\n");
    ASSERT_EQ(saved.status, 0) << saved.errors;
    // The CR LF on both sides makes this a match of the whole line, so a longer name that ends in
    // HITE, or a longer value, does not pass.
    EXPECT_NE(text(file("s.pat")).find("\r\nHITE=18\r\n"), std::string::npos);
    EXPECT_EQ(names(), (std::vector<std::string>{"QX.EXE", "s.pat"}));
}

TEST_F(BatchUse, ApplyThenSaveSavesWhatWasWritten) {
    // Both the patch and the save use "-", one for standard input and the other for standard
    // output. The save has to show the values after the patch, with epson as 45,50,53,4F,4E in
    // upper case.
    const BatchRun r = run({"--apply", "-", "--save", "-", "QX"}, "", "DEFPRN='epson',0\r\nHITE=18\r\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.out.find("\r\nHITE=18\r\n"), std::string::npos);
    EXPECT_NE(r.out.find("\r\nDEFPRN=45,50,53,4F,4E,00,00\r\n"), std::string::npos);  // as FINISH leaves it
    EXPECT_EQ(at("QX.EXE", 0x01E6), 0x18);
}

TEST_F(BatchUse, ASavedInstallationAppliedToAFreshFileGivesTheSameFile) {
    // The changes cover several forms of line: single numbers, a quoted string followed by named
    // characters, a label with an offset, and a long list. Each has to survive being saved as
    // bytes and read back.
    put("changes.pat",
        "HITE=18\r\nWID=84\r\nCRTID=\"XYZ Console\",CR,LF,0\r\nEXTRA+3FF=77\r\nFUNLAB=0\r\n"
        "VCOLOR=1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,10,11,12,13,14,15,16,17,18\r\n");
    ASSERT_EQ(run({"--apply", "changes.pat", "--save", "saved.pat", "QX"}).status, 0);
    make_sample("FRESH.EXE");
    // Makes sure that the patch did change QX.EXE. If it had not, the two files would be equal at
    // the end without the save having carried anything.
    ASSERT_NE(file("FRESH.EXE"), file("QX.EXE"));
    const BatchRun r = run({"--apply", "saved.pat", "FRESH"});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(file("FRESH.EXE"), file("QX.EXE"));
}

TEST_F(BatchUse, OutputGoesToASeparateCopy) {
    const Bytes before = file("QX.EXE");
    const BatchRun r = run({"--apply", "-", "--output", "copy", "QX"}, "", "HITE=18\r\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    // The patched bytes go to the copy alone. The word "copy" becomes COPY.EXE, in upper case and
    // with the extension added.
    EXPECT_EQ(file("QX.EXE"), before);
    EXPECT_EQ(at("COPY.EXE", 0x01E6), 0x18);
    EXPECT_EQ(file("COPY.EXE").size(), before.size());
}

// Ten thousand patch files, each setting the last two bytes of the user area
// to its number, under a limit of 256 open files.
class ManyPatchFiles : public BatchUse {
protected:
    // 10000 is 0x2710, so it needs both bytes, and the two differ. A swapped or half-written value
    // cannot look right.
    static constexpr int kFiles = 10'000;
    static constexpr int kMissing = 5'000;  // the file left out when one is

    static std::string name_of(int number) {
        // Padded to five digits, so 42 gives p00042.pat. The number must not exceed 99999: a sixth
        // digit would make the padding length wrap round to a huge value.
        std::string digits = std::to_string(number);
        return "p" + std::string(5 - digits.size(), '0') + digits + ".pat";
    }
    static std::string hex_byte(int value) {
        constexpr const char* kDigits = "0123456789ABCDEF";
        // Masks to the low 8 bits, so a caller can pass the whole number for the low byte: 10000
        // gives "10", and 10000 >> 8 gives "27".
        return {kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
    }

    // The files (all, or all but kMissing) and the --apply words naming each.
    std::vector<std::string> make_files(bool leave_one_out) const {
        std::vector<std::string> words;
        for (int number = 1; number <= kFiles; ++number) {
            // The word naming the file is added even when the file is not made, which is how the
            // run comes to ask for a file that does not exist.
            if (!(leave_one_out && number == kMissing))
                put(name_of(number), "0E7E=" + hex_byte(number >> 8) + "," + hex_byte(number) + "\r\n");
            words.insert(words.end(), {"--apply", name_of(number)});
        }
        // The program file's word comes last, and the test that adds --save relies on this to
        // insert its words just before it.
        words.push_back("QX");
        return words;
    }

    // Ends in && because run() puts the installer's command straight after the prefix. If the
    // limit cannot be set, the installer is not started and the test fails.
    static constexpr const char* kFewOpenFiles = "ulimit -n 256 &&";
};

TEST_F(ManyPatchFiles, ApplyInOrderWhateverTheLimitOfOpenFiles) {
    Bytes expected = file("QX.EXE");
    // There are about forty times as many patch files as the process may hold open, so a run that
    // kept each one open would fail long before the end.
    const BatchRun r = run(make_files(false), kFewOpenFiles);
    ASSERT_EQ(r.status, 0) << r.errors.substr(0, 500);
    EXPECT_EQ(r.errors, "");
    // The high byte goes to the lower address, as make_files writes it: 27 at 0E7E and 10 at 0E7F.
    // All the files set these two bytes, so any other order of applying them would leave another
    // number.
    expected[0x0E7E + 0x200] = kFiles >> 8;
    expected[0x0E7F + 0x200] = kFiles & 0xFF;
    EXPECT_EQ(file("QX.EXE"), expected) << "the last file wins, and nothing else changed";
}

TEST_F(ManyPatchFiles, OneMissingInTheMiddleFailsTheRunAndChangesNoFile) {
    const Bytes before = file("QX.EXE");
    std::vector<std::string> words = make_files(true);
    // Inserted before the last word, so QX stays the final one. The save is asked for so that the
    // test can show that it is not written either.
    words.insert(words.end() - 1, {"--save", "s.pat"});
    const BatchRun r = run(words, kFewOpenFiles);
    EXPECT_EQ(r.status, 1);
    // 4999 good files come before the missing one, p05000.pat, and they must leave no trace in the
    // program file.
    EXPECT_EQ(r.errors, "qxinstal: --apply " + name_of(kMissing) + ": No such file or directory\n");
    EXPECT_EQ(file("QX.EXE"), before);
    EXPECT_FALSE(disk.exists("s.pat"));
    EXPECT_EQ(names().size(), 1u + kFiles - 1) << "the program file and the patch files, nothing more";
}

TEST_F(BatchUse, CommandLineErrorsExitTwo) {
    // No x.pat is ever made. A missing patch file gives 1, so the 2 expected here shows that the
    // command line is judged before any patch file is looked for. The lines mix batch options with
    // those of other uses, leave out the program file, repeat --save, give --output without
    // --apply, or put a wildcard in an output name.
    const std::vector<std::vector<std::string>> lines = {
        {"--apply", "x.pat", "--keys", "k.txt", "QX"},
        {"--save", "-", "--screen", "s.txt", "QX"},
        {"--apply", "x.pat", "QX", "-L"},
        {"--apply", "x.pat", "--", "-X"},
        {"--apply", "x.pat"},
        {"--save", "a", "--save", "b", "QX"},
        {"--output", "COPY", "QX"},
        {"--save", "-", "--output", "COPY", "QX"},
        {"--apply", "x.pat", "--output", "C?PY", "QX"},
    };
    const Bytes before = file("QX.EXE");
    for (const std::vector<std::string>& words : lines) {
        const BatchRun r = run(words);
        EXPECT_EQ(r.status, 2) << words[0] << " " << words[2];
        EXPECT_NE(r.errors, "");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(file("QX.EXE"), before);
}

}  // namespace
}  // namespace qx::testing
