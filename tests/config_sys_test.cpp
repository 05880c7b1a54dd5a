// The CONFIG.SYS check, run through a test script against real files in the
// folder of drive C: the file it leaves, byte for byte, and the outcome it
// reports; every file service failing in turn; files it must not touch.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/tool_script_run.h"

namespace qx::filetools {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Runs the CONFIG.SYS check as a user would, by scripted keys, and judges it from outside: by the
// screen text and by what the drive folders hold afterwards. The usual path is to put a file on
// drive C, run the check with keys and perhaps a fault, then compare the message, the file's bytes
// and the folder listing. Two tables feed the parameterized tests, one of file contents and one of
// failing file services; the single tests after them cover drive letters, folders, permissions and
// abort keys. The tables point at the message strings here and copy the boundary texts, so both
// must stay defined above them, since a file's globals are initialized from top to bottom.
const std::string kCorrect = "C:\\CONFIG.SYS is already correct.";
const std::string kChanged = "C:\\CONFIG.SYS has been changed.";
const std::string kAdded = "C:\\CONFIG.SYS has been added.";
const std::string kNotChecked = "C:\\CONFIG.SYS cannot be checked.";
const std::string kResetNeeded = "reset the computer before you";

Bytes bytes(const std::string& text) { return {text.begin(), text.end()}; }

// `size` bytes (at least 2) of lines of x, each ended by CR LF.
std::string lines_of(std::size_t size) {
    std::string text(size, 'x');
    // A full line is 58 x and CR LF, 60 bytes: the first pass writes offsets 58 and 59. Two bytes
    // replace two, so the length stays exactly `size`.
    for (std::size_t i = 59; i < size; i += 60) text.replace(i - 1, 2, "\r\n");
    // Ends the shorter last line. For 1013 bytes, 16 full lines take 960 and the rest is 51 x and
    // CR LF. With `size` below 2 the offset would wrap round and replace would throw.
    text.replace(size - 2, 2, "\r\n");
    return text;
}

class ConfigSys : public qx::testing::ToolScriptRun {
protected:
    // The default keys answer the drive question with C and then give the reminder the key it
    // waits for. Without that second key the tool does not return.
    qx::testing::ToolOutcome check(const std::string& keys = "C SPACE", std::string_view faults = "") {
        return run(test_data::pos::case_config_sys_check, keys, faults);
    }
    void put(const std::string& text) { drive_c.write("CONFIG.SYS", bytes(text)); }
    // A folder named CONFIG.SYS also gives nullopt, as only a regular file counts. The bytes come
    // back unaltered, Ctrl-Z and line ends included, so comparisons are exact.
    std::optional<std::string> config() const {
        if (!fs::is_regular_file(drive_c.path() / "CONFIG.SYS")) return std::nullopt;
        const Bytes b = drive_c.read("CONFIG.SYS");
        return std::string(b.begin(), b.end());
    }
    std::vector<std::string> listing(const qx::testing::TempFolder& folder) const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        // A directory iterator promises no order, so the names are sorted to compare with a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

struct FileCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: there is no CONFIG.SYS
    std::string after;
    // Must point at one of the message constants themselves, not at a copy: the test compares
    // addresses to decide whether the reset notice is due.
    const std::string* message;
};

// GoogleTest finds this by argument lookup and prints the row's name in place of the raw bytes of
// the struct.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class ConfigSysFile : public ConfigSys, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ConfigSysFile, LeavesTheFileAndSaysWhatItDid) {
    const FileCase& c = GetParam();
    if (c.before) put(*c.before);
    const qx::testing::ToolOutcome o = check();
    ASSERT_TRUE(o.returned()) << o.screen;
    EXPECT_TRUE(o.shows(*c.message)) << o.screen;
    // Both ways round: the notice must appear after a change or an addition, and must be absent
    // when the file was correct or could not be checked.
    EXPECT_EQ(o.shows(kResetNeeded), c.message == &kChanged || c.message == &kAdded) << o.screen;
    EXPECT_EQ(config(), c.after);
    // The listing also catches a working copy left behind under another name, which the content
    // check would miss.
    EXPECT_EQ(listing(drive_c), std::vector<std::string>{"CONFIG.SYS"});
}

// These sizes straddle the 1024-byte limit. A new statement takes 10 bytes and the Ctrl-Z one
// more, so 1013 + 11 = 1024 fits and 1014 + 11 = 1025 does not. This text is 10 + 1013 = 1023
// bytes and passes because a correct file needs no room for an update.
const std::string k1023Correct = "FILES=20\r\n" + lines_of(1013);
const std::string k1013 = lines_of(1013);
const std::string k1014 = lines_of(1014);
const std::string k1023 = lines_of(1023);
const std::string k1024 = lines_of(1024);
const std::string k1022Low = "FILES=5\r\n" + lines_of(1013);  // 1022 bytes; the update takes 1024
// 9 + 1014 = 1023 bytes. Raising 5 to 20 adds a digit and the Ctrl-Z adds a byte, which makes
// 1025, one too many.
const std::string k1023Low = "FILES=5\r\n" + lines_of(1014);

// Byte values equal their offsets, so the Ctrl-Z (0x1A) lies at offset 26. The update keeps 26
// bytes, then adds CR LF, the statement and a Ctrl-Z, 2 + 10 + 1, and so ends at 39, where the old
// tail goes on.
std::string all_bytes() {
    std::string text;
    for (int i = 0; i < 256; ++i) text += static_cast<char>(i);
    return text;
}
const std::string kBinary = all_bytes();

// An update never shortens the file: old bytes past the new Ctrl-Z remain. The 28-byte line with
// twenty digits becomes 11 new bytes, and its last 17, fifteen zeros and CR LF, stay. Values count
// modulo 256 against a minimum of 20, so 256 gives 0 and is raised, while 276 gives 20 and passes.
// Where F follows \x1A the literal is split, because F is a hex digit and would join the escape.
const FileCase kFileCases[] = {
    {"NoFileIsCreated", std::nullopt, "FILES=20\r\n\x1A", &kAdded},
    {"LowerCaseWithBlanksMovesTheRestRight", "device=ansi.sys\r\nfiles = 8\r\nbuffers=10\r\n",
     "device=ansi.sys\r\nfiles = 20\r\nbuffers=10\r\n\x1A", &kChanged},
    {"LeadingZerosCountAsTheValue", "FILES=020\r\n", "FILES=020\r\n", &kCorrect},
    {"ThreeDigitsBecomeTwoAndTheFileKeepsItsLength", "BUFFERS=10\r\nFILES=005\r\n\x1A",
     std::string("BUFFERS=10\r\nFILES=20\r\n\x1A\x1A"), &kChanged},
    {"NoDigitsCountAsZero", "FILES=\r\n", "FILES=20\r\n\x1A", &kChanged},
    {"ThirtyIsEnough", "FILES=30\r\n", "FILES=30\r\n", &kCorrect},
    {"TheValueCountsModulo256", "FILES=256\r\n", "FILES=20\r\n\x1A", &kChanged},
    {"276CountsAs20", "FILES=276\r\n", "FILES=276\r\n", &kCorrect},
    {"TwentyDigitsCountingAsZero", "FILES=10000000000000000000\r\n", "FILES=20\r\n\x1A" + std::string(15, '0') + "\r\n",
     &kChanged},
    {"TwentyDigitsCountingAsTwenty", "FILES=10000000000000000020\r\n", "FILES=10000000000000000020\r\n", &kCorrect},
    {"OnlyTheFirstStatementCounts", "FILES=30\r\nFILES=5\r\n", "FILES=30\r\nFILES=5\r\n", &kCorrect},
    {"ANameWithoutEqualsIsNoStatement", "BUFFERS=10\r\n", "BUFFERS=10\r\nFILES=20\r\n\x1A", &kChanged},
    {"ATabIsNoBlank", "FILES\t=30\r\n", "FILES\t=30\r\nFILES=20\r\n\x1A", &kChanged},
    {"FilesInsideAWordIsFound", "MAXFILES=5\r\n", "MAXFILES=20\r\n\x1A", &kChanged},
    {"FilesInACommentIsFound", "REM FILES=40 would be better\r\n", "REM FILES=40 would be better\r\n", &kCorrect},
    {"FilesAsTheStartOfALongerWordIsNoStatement", "FILESYSTEM=5\r\n", "FILESYSTEM=5\r\nFILES=20\r\n\x1A", &kChanged},
    {"ALastLineWithoutALineEndGetsOne", "DEVICE=ANSI.SYS", "DEVICE=ANSI.SYS\r\nFILES=20\r\n\x1A", &kChanged},
    {"ALastLineEndedByALineFeedAlone", "BREAK=ON\n", "BREAK=ON\nFILES=20\r\n\x1A", &kChanged},
    {"AnEmptyFile", "", "FILES=20\r\n\x1A", &kChanged},
    {"ACtrlZEndsTheText",
     "BUFFERS=10\r\n\x1A"
     "FILES=5\r\n",
     "BUFFERS=10\r\nFILES=20\r\n\x1A", &kChanged},
    {"ACtrlZFirst",
     "\x1A"
     "FILES=30\r\n",
     "FILES=20\r\n\x1A", &kChanged},
    {"BinaryBytesEndAtTheirCtrlZ", kBinary, kBinary.substr(0, 26) + "\r\nFILES=20\r\n\x1A" + kBinary.substr(39),
     &kChanged},
    {"TheLongestTextThatTakesTheStatement", k1013, k1013 + "FILES=20\r\n\x1A", &kChanged},
    {"OneByteMoreDoesNotFit", k1014, k1014, &kNotChecked},
    {"A1023ByteFileThatIsCorrect", k1023Correct, k1023Correct, &kCorrect},
    {"A1023ByteFileWithoutTheStatement", k1023, k1023, &kNotChecked},
    {"ARaisedValueThatJustFits", k1022Low, "FILES=20\r\n" + lines_of(1013) + "\x1A", &kChanged},
    {"ARaisedValueThatDoesNotFit", k1023Low, k1023Low, &kNotChecked},
    {"A1024ByteFileIsNotChecked", k1024, k1024, &kNotChecked},
    {"ALongerFileIsNotChecked", "FILES=5\r\n" + lines_of(5000), "FILES=5\r\n" + lines_of(5000), &kNotChecked},
};

// The row names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigSysFile, ::testing::ValuesIn(kFileCases),
                         [](const ::testing::TestParamInfo<FileCase>& tested) { return tested.param.name; });

struct FaultCase {
    const char* name;
    const char* faults;  // as QXINSTAL_FAULTS gives them
    std::optional<std::string> before;
    // nullopt means that no CONFIG.SYS may exist after the run.
    std::optional<std::string> after;
    const std::string* message;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class ConfigSysFault : public ConfigSys, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ConfigSysFault, NeverWritesAfterAFailure) {
    const FaultCase& c = GetParam();
    if (c.before) put(*c.before);
    const qx::testing::ToolOutcome o = check("C SPACE", c.faults);
    ASSERT_TRUE(o.returned()) << o.screen;
    EXPECT_TRUE(o.shows(*c.message)) << o.screen;
    EXPECT_EQ(config(), c.after);
    // No temporary file is left beside it.
    EXPECT_EQ(listing(drive_c), c.after ? std::vector<std::string>{"CONFIG.SYS"} : std::vector<std::string>{});
}

// Rows that expect kNotChecked have the same before and after. The other two show faults that do
// not matter: a failed open when there is no file to open, and a flush fault bound to another
// file's name.
const FaultCase kFaultCases[] = {
    // A file that is there but fails to open is never created anew.
    {"OpenOfAnExistingFile", "open=1", "FILES=8\r\n", "FILES=8\r\n", &kNotChecked},
    {"OpenOfAMissingFile", "open=1", std::nullopt, "FILES=20\r\n\x1A", &kAdded},
    {"Create", "create=1", std::nullopt, std::nullopt, &kNotChecked},
    {"Read", "read=1", "FILES=8\r\n", "FILES=8\r\n", &kNotChecked},
    {"WriteOfTheUpdate", "write=1", "FILES=8\r\n", "FILES=8\r\n", &kNotChecked},
    // A new file takes its name only at a close after writes that all went well.
    {"WriteOfANewFile", "write=1", std::nullopt, std::nullopt, &kNotChecked},
    // The update was written, but the close failed: the old file stays.
    {"CloseAfterTheUpdate", "close=1", "FILES=8\r\n", "FILES=8\r\n", &kNotChecked},
    {"CloseOfACorrectFile", "close=1", "FILES=20\r\n", "FILES=20\r\n", &kNotChecked},
    {"CloseOfANewFile", "close=1", std::nullopt, std::nullopt, &kNotChecked},
    // Written is not yet on the disk: a flush that fails is a failed write.
    {"FlushOfTheUpdate", "sync=1", "FILES=8\r\n", "FILES=8\r\n", &kNotChecked},
    {"FlushOfANewFile", "sync@CONFIG.SYS=1", std::nullopt, std::nullopt, &kNotChecked},
    {"FlushOfAnotherFile", "sync@OTHER.SYS=1", "FILES=8\r\n", "FILES=20\r\n\x1A", &kChanged},
    // The close renames the written copy over the name; when that fails, the
    // copy goes and the old file (or none) stays.
    {"RenameOfTheUpdate", "rename@CONFIG.SYS=1", "FILES=8\r\n", "FILES=8\r\n", &kNotChecked},
    {"RenameOfANewFile", "rename=1", std::nullopt, std::nullopt, &kNotChecked},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConfigSysFault, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& tested) { return tested.param.name; });

// Q is the first letter past the range, and lower-case c must count as C. Were an earlier key
// accepted, the file would not turn up on C.
TEST_F(ConfigSys, TheDriveQuestionTakesOnlyTheLettersAToP) {
    // The scan codes of HOME and UP are the letters G and H: they must not
    // count as drives.
    const qx::testing::ToolOutcome o = check("HOME UP F1 ^A ESC RET 1 Q z ^@ c SPACE");
    ASSERT_TRUE(o.returned()) << o.screen;
    EXPECT_TRUE(o.shows(kAdded)) << o.screen;
    EXPECT_EQ(config(), "FILES=20\r\n\x1A");
    EXPECT_TRUE(listing(drive_a).empty());
}

TEST_F(ConfigSys, EveryKeyThatIsNoDriveLetterRepeatsTheQuestion) {
    const qx::testing::ToolOutcome o = check(qx::testing::keys_that_are_no_drive_letter() + " C SPACE");
    ASSERT_TRUE(o.returned()) << o.screen;
    EXPECT_TRUE(o.shows(kAdded)) << o.screen;
    EXPECT_TRUE(listing(drive_a).empty());
}

// A lower-case letter is shown as a capital in the message and selects the folder of drive A; C
// must stay untouched.
TEST_F(ConfigSys, TheDriveLetterNamesTheFolder) {
    const qx::testing::ToolOutcome o = check("a SPACE");
    ASSERT_TRUE(o.returned()) << o.screen;
    EXPECT_TRUE(o.shows("A:\\CONFIG.SYS has been added.")) << o.screen;
    EXPECT_EQ(drive_a.read("CONFIG.SYS"), bytes("FILES=20\r\n\x1A"));
    EXPECT_EQ(config(), std::nullopt);
}

// P is the last letter accepted, so the question ends and the failure comes from the missing
// folder.
TEST_F(ConfigSys, ADriveWithoutAFolderIsNotChecked) {
    const qx::testing::ToolOutcome o = check("P SPACE");
    ASSERT_TRUE(o.returned()) << o.screen;
    EXPECT_TRUE(o.shows("P:\\CONFIG.SYS cannot be checked.")) << o.screen;
    EXPECT_TRUE(o.shows("The drive may hold no disk")) << o.screen;
    EXPECT_TRUE(listing(drive_a).empty());
    EXPECT_TRUE(listing(drive_c).empty());
}

// Both spellings must block the check, so that no file is created beside a folder in lower case.
// The folder is removed after each pass, or the second listing would hold two names.
TEST_F(ConfigSys, AFolderOfTheNameIsNotChecked) {
    for (const char* folder_name : {"CONFIG.SYS", "config.sys"}) {
        fs::create_directory(drive_c.path() / folder_name);
        const qx::testing::ToolOutcome o = check();
        ASSERT_TRUE(o.returned()) << o.screen;
        EXPECT_TRUE(o.shows(kNotChecked)) << folder_name << o.screen;
        EXPECT_EQ(listing(drive_c), std::vector<std::string>{folder_name});
        fs::remove(drive_c.path() / folder_name);
    }
}

TEST_F(ConfigSys, AReadOnlyFileIsNotChecked) {
    put("FILES=8\r\n");
    fs::permissions(drive_c.file("CONFIG.SYS"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The child needs to reach the folders as another user, so others may read and enter them. The
    // owner keeps write access to the folder, so without root it is the file's own mode that must
    // stop the update.
    fs::permissions(drive_c.path(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::others_read);
    fs::permissions(drive_a.path(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::others_read);
    // Root may write any file: the check runs in a child that is nobody.
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: once the user is no longer root, the process may not change its
        // group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
        const qx::testing::ToolOutcome o = check();
        // A failed expectation in the child would not reach the parent's results, so the outcome
        // travels as an exit code: 10 no change of user, 1 no return, 2 wrong message. _exit skips
        // the fixture's destructors and the exit handlers, which belong to the parent.
        _exit(!o.returned() ? 1 : !o.shows(kNotChecked) ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code has a meaning only if the child exited by itself and was not ended by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(config(), "FILES=8\r\n");
    EXPECT_EQ(listing(drive_c), std::vector<std::string>{"CONFIG.SYS"});
}

// Neither run is asked whether it returned, since these keys leave the tool; the old value 8 shows
// that nothing was written.
TEST_F(ConfigSys, TheAbortKeysAtTheDriveQuestionWriteNothing) {
    put("FILES=8\r\n");
    const qx::testing::ToolOutcome closing = check("^X");
    EXPECT_TRUE(closing.shows("closing screen")) << closing.screen;
    const qx::testing::ToolOutcome cancelled = check("^C");
    EXPECT_TRUE(cancelled.shows("QXINSTAL cancelled")) << cancelled.screen;
    EXPECT_EQ(config(), "FILES=8\r\n");
}

TEST_F(ConfigSys, TheReminderWaitsForAKeyAndDropsAnExtendedKeysScanCode) {
    const qx::testing::ToolOutcome waiting = check("C");
    // The script has no key left for the reminder, so the run stops there with status 3, before
    // the marker of a return.
    EXPECT_EQ(waiting.status, 3);
    EXPECT_TRUE(waiting.shows("put back the disk you took")) << waiting.screen;
    EXPECT_FALSE(waiting.shows("[tool returned]"));
    // HOME's scan code would be the next menu key, G.
    const qx::testing::ToolOutcome o = check("C HOME");
    EXPECT_TRUE(o.returned()) << o.screen;
    // HOME arrives as a zero and then its scan code. If the reminder took only the zero, the menu
    // would read the G.
    EXPECT_FALSE(o.shows("[menu key G]")) << o.screen;
}

}  // namespace
}  // namespace qx::filetools
