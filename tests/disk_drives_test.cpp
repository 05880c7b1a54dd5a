// The disk drive editor, run through a test script: the list it leaves in
// LGLDRV and the two lines that show it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/user_area_data.h"
#include "tests/tool_script_run.h"

namespace qx::editors {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kList = userarea::label::LGLDRV;
constexpr std::size_t kListBytes = 17;  // 16 drives and the zero byte
// The rows lose their trailing blanks, so an empty line ends at the colon.
const std::string kFixed = "    Fixed:";
const std::string kRemovable = "Removable:";

class DiskDrives : public qx::testing::ToolScriptRun {
protected:
    void SetUp() override {
        // The supplied default: A to P, all removable.
        for (std::uint8_t i = 0; i < 16; ++i) at(static_cast<std::uint16_t>(kList + i)) = 'A' + i;
        at(kList + 16) = 0;
        at(kList + 17) = 0x5A;  // the byte after the list, which no entry may touch
    }

    qx::testing::ToolOutcome drives(const std::string& keys) { return run(test_data::pos::case_disk_drives, keys); }

    Bytes list() {
        Bytes bytes;
        for (std::size_t i = 0; i < kListBytes; ++i) bytes.push_back(at(static_cast<std::uint16_t>(kList + i)));
        return bytes;
    }

    // The list bytes up to and with the first zero byte.
    Bytes listed() {
        Bytes bytes = list();
        bytes.resize(static_cast<std::size_t>(std::find(bytes.begin(), bytes.end(), 0) - bytes.begin()) + 1);
        return bytes;
    }

    // The screen row that starts with `label`, or "" when none does.
    std::string line_of(const std::string& label) const {
        for (int r = 0; r < platform::kScreenRows; ++r)
            if (machine->row(r).rfind(label, 0) == 0) return machine->row(r);
        return "";
    }
};

TEST_F(DiskDrives, TheDisplayShowsFixedAndRemovableDrivesWithTheDefaultMarked) {
    const qx::testing::ToolOutcome o = drives("N");
    EXPECT_TRUE(o.returned()) << o.screen;
    EXPECT_TRUE(o.shows("Valid Disk Drives"));
    EXPECT_EQ(line_of(kFixed), kFixed);
    EXPECT_EQ(line_of(kRemovable), kRemovable + " A* B C D E F G H I J K L M N O P");
    EXPECT_EQ(list(), Bytes({'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 0}));
}

struct EntryCase {
    const char* name;
    const char* keys;  // after the Y that starts the entry, and before the N that ends the editor
    Bytes list;        // up to and with its zero byte
    const char* fixed_line;
    const char* removable_line;
};

void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }

class DiskDriveEntry : public DiskDrives, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(DiskDriveEntry, LeavesAWellFormedListAndShowsIt) {
    const EntryCase& c = GetParam();
    const qx::testing::ToolOutcome o = drives(std::string("Y ") + c.keys + " N");
    ASSERT_TRUE(o.returned()) << o.screen;
    EXPECT_EQ(listed(), c.list);
    EXPECT_EQ(line_of(kFixed), c.fixed_line);
    EXPECT_EQ(line_of(kRemovable), c.removable_line);
    EXPECT_EQ(at(kList + 17), 0x5A);
}

const EntryCase kEntryCases[] = {
    {"ReturnAtOnceGivesTheSingleRemovableDriveA", "RET", {0x41, 0}, "    Fixed:", "Removable: A*"},
    {"FixedCThenRemovableA", "C N A Y RET", {0xC3, 0x41, 0}, "    Fixed: C*", "Removable: A"},
    {"ARemovableDefaultHasItsAsteriskOnTheRemovableLine",
     "A Y C N RET",
     {0x41, 0xC3, 0},
     "    Fixed: C",
     "Removable: A*"},
    {"LowerCaseLettersCountAsUpperCase", "c y b n RET", {0x43, 0xC2, 0}, "    Fixed: B", "Removable: C*"},
    {"ARepeatedLetterIsRefused", "C N C A Y RET", {0xC3, 0x41, 0}, "    Fixed: C*", "Removable: A"},
    // Extended keys read as 0 and a scan code; these scan codes (47 48 4B 4D
    // 4F 50 3B) are the letters G H K M O P ; and must not enter drives.
    {"KeysOtherThanAToPAreIgnored",
     "HOME UP LEFT RIGHT END DOWN F1 ^A ESC TAB BS SPACE 1 Q z ^@ 0x2300 D N RET",
     {0xC4, 0},
     "    Fixed: D*",
     "Removable:"},
    {"AnExtendedKeyAnswersNotRemovableAndIsNoDriveItself", "D UP RET", {0xC4, 0}, "    Fixed: D*", "Removable:"},
    {"SixteenDrivesEndTheEntryWithoutReturn",
     "P Y O N N Y M N L Y K N J Y I N H Y G N F Y E N D Y C N B Y A N",
     {0x50, 0xCF, 0x4E, 0xCD, 0x4C, 0xCB, 0x4A, 0xC9, 0x48, 0xC7, 0x46, 0xC5, 0x44, 0xC3, 0x42, 0xC1, 0},
     "    Fixed: O M K I G E C A",
     "Removable: P* N L J H F D B"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DiskDriveEntry, ::testing::ValuesIn(kEntryCases),
                         [](const ::testing::TestParamInfo<EntryCase>& tested) { return tested.param.name; });

TEST_F(DiskDrives, EveryKeyThatIsNoDriveLetterIsIgnored) {
    const std::string keys = qx::testing::keys_that_are_no_drive_letter();
    // At the drive prompt; after D the first of them answers the removable
    // question (not removable), and the rest meet the prompt again.
    const qx::testing::ToolOutcome o = drives("Y " + keys + " D " + keys + " RET N");
    ASSERT_TRUE(o.returned()) << o.screen;
    EXPECT_EQ(listed(), Bytes({0xC4, 0}));
}

TEST_F(DiskDrives, TheRefusalOfARepeatedLetterSaysSoAndAsksAgain) {
    const qx::testing::ToolOutcome o = drives("Y C N c");
    EXPECT_EQ(o.status, 3);  // waiting for another letter
    EXPECT_TRUE(o.shows("That drive is already specified. Enter a different drive.")) << o.screen;
    EXPECT_TRUE(o.shows("Drive letter (A-P), or RETURN when done: C   Removable (Y/N)? N\n")) << o.screen;
    EXPECT_EQ(listed(), Bytes({0xC3, 0}));
}

TEST_F(DiskDrives, TheNewListIsShownAndTheQuestionAskedAgain) {
    const qx::testing::ToolOutcome o = drives("Y B Y RET Y C N RET N");
    ASSERT_TRUE(o.returned()) << o.screen;
    EXPECT_EQ(listed(), Bytes({0xC3, 0}));
}

TEST_F(DiskDrives, ControlXDuringTheEntryLeavesTheListAsEntered) {
    struct Case {
        const char* keys;
        Bytes list;
    };
    for (const Case& c : {Case{"Y C N A ^X", {0xC3, 0}}, Case{"Y ^X", {0}}, Case{"Y C ^X", {0}}}) {
        const qx::testing::ToolOutcome o = drives(c.keys);
        EXPECT_EQ(o.status, 3) << c.keys;
        EXPECT_TRUE(o.shows("closing screen")) << c.keys << o.screen;
        EXPECT_EQ(listed(), c.list) << c.keys;
        EXPECT_EQ(at(kList + 17), 0x5A);
        SetUp();
    }
}

TEST_F(DiskDrives, ControlCCancelsAtEveryQuestion) {
    for (const char* keys : {"^C", "Y ^C", "Y C ^C"}) {
        const qx::testing::ToolOutcome o = drives(keys);
        EXPECT_EQ(o.status, 0) << keys;
        EXPECT_TRUE(o.shows("QXINSTAL cancelled")) << keys << o.screen;
    }
}

TEST_F(DiskDrives, AListWithoutItsZeroByteShowsSixteenDrives) {
    for (std::uint16_t i = 0; i < kListBytes + 1; ++i) at(static_cast<std::uint16_t>(kList + i)) = 0xC1;
    const qx::testing::ToolOutcome o = drives("N");
    ASSERT_TRUE(o.returned()) << o.screen;
    std::string sixteen = "    Fixed: A*";
    for (int i = 1; i < 16; ++i) sixteen += " A";
    EXPECT_EQ(line_of(kFixed), sixteen);
}

}  // namespace
}  // namespace qx::editors
