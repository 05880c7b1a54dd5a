// The printer overlay tool over small overlays that each test builds: the new
// overlay byte for byte, the list it shows, every refusal of a bad overlay or
// a bad selection, and every failure of a file service, after each of which
// the old overlay is still there, byte for byte, under its own name.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "data/data_space.h"
#include "natives/native_routines.h"
#include "platform/termination.h"
#include "run/machine_host.h"
#include "run/run_state.h"
#include "script/machine.h"
#include "test_data/data_space.h"
#include "tests/temp_folder.h"
#include "tests/test_machine.h"
#include "tests/tool_process.h"

namespace qx::filetools {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Files = std::map<std::string, Bytes>;

// The unit of an overlay file: record 0, the directory and the code of each group all start on a
// multiple of 128 bytes, so the sizes and offsets in these tests are counted in records.
constexpr std::size_t kRecord = 128;

// --- building overlays ----------------------------------------------------------

struct Group {
    // The cases use names of exactly six characters. build() writes a name at its full length, so
    // a shorter or longer one would shift every directory byte after it.
    std::vector<std::string> names;  // 6 characters each
    std::uint16_t length;            // of its code, in bytes
    std::uint8_t fill;               // its code records are fill ^ their place in the group
};

// Rounds up: 100 bytes take (100 + 127) / 128 = 1 record, 129 bytes take 2 and 300 bytes take 3. A
// length of 0 takes none.
std::size_t records_for(std::size_t bytes) { return (bytes + kRecord - 1) / kRecord; }
// Fills the last record with zeros. A file that already ends on a record boundary stays as it is,
// which is why a directory of exactly 128 bytes occupies one record and not two.
void pad(Bytes& file) { file.resize(records_for(file.size()) * kRecord, 0); }

// An overlay of the groups in this order: record 0, the directory from
// record 1, the code from the record after the end byte's. The last group
// runs on for `extra` records past its rounded-up length.
Bytes build(const std::vector<Group>& groups, std::size_t extra = 0) {
    Bytes file(kRecord);
    // The factor 7 is odd, so the 128 values all differ and a moved or swapped byte of record 0
    // shows in a comparison.
    for (std::size_t i = 0; i < kRecord; ++i) file[i] = static_cast<std::uint8_t>(i * 7 + 1);
    for (const Group& g : groups) {
        for (const std::string& name : g.names) {
            file.insert(file.end(), name.begin(), name.end());
            // Two bytes the tool copies without reading them.
            file.push_back(static_cast<std::uint8_t>(name[5] ^ 0x55));
            file.push_back(g.fill);
        }
        // A zero byte where the next name would start closes the group. Its code length follows,
        // low byte first: 300 is 0x012C and is stored as 2C 01.
        file.push_back(0);
        file.push_back(static_cast<std::uint8_t>(g.length));
        file.push_back(static_cast<std::uint8_t>(g.length >> 8));
    }
    // A zero where the first name of another group would start is the end byte of the directory.
    // It belongs to the directory's size: one group of one name takes 8 + 3 + 1 = 12 bytes before
    // padding.
    file.push_back(0);
    pad(file);
    for (std::size_t k = 0; k < groups.size(); ++k) {
        const Group& g = groups[k];
        // Only the last group can have records beyond its length, because the code of any other
        // group is followed at once by that of the next one.
        const std::size_t records = records_for(g.length) + (k + 1 == groups.size() ? extra : 0);
        for (std::size_t r = 0; r < records; ++r)
            file.insert(file.end(), kRecord, static_cast<std::uint8_t>(g.fill ^ r));
    }
    return file;
}

// Adding 100 and dropping the first digit gives two digits with a leading zero: 7 becomes 107,
// then "07", so "DARV" yields "DARV07". This holds for numbers from 0 to 99. The cut to six
// characters keeps only the tens digit after a stem of five letters, so "BIGDR" with 12 yields
// "BIGDR1".
std::string name_of(const std::string& stem, int number) {
    std::string name = stem + std::to_string(100 + number).substr(1);
    return name.substr(0, 6);
}

// `groups` groups of `names_each` names.
std::vector<Group> many_groups(int groups, int names_each) {
    std::vector<Group> all;
    for (int g = 1; g <= groups; ++g) {
        // Length and fill both follow from the group number, so a group copied from the wrong
        // place, or listed with another's length, differs from the expected one. Group 16 has 160
        // bytes, which is 2 records of code.
        Group group{{}, static_cast<std::uint16_t>(10 * g), static_cast<std::uint8_t>(g)};
        for (int n = 0; n < names_each; ++n) {
            std::string stem = "DARV";
            // The second letter tells the names of one group apart: group 1 with three names holds
            // DARV01, DBRV01 and DCRV01.
            stem[1] = static_cast<char>('A' + n);
            group.names.push_back(name_of(stem, g));
        }
        all.push_back(group);
    }
    return all;
}

// The three lengths cover different roundings: 300 bytes take 3 records, 100 take 1, and 129 take
// 2 because of a single byte. The fills differ in their upper four bits, so with so few records no
// two groups share a record value.
const Group kAlpha{{"ALPHA1", "ALPHA2"}, 300, 0xA0};
const Group kBeta{{"BETA_1"}, 100, 0xB0};
const Group kGamma{{"GAMMA1", "GAMMA2", "GAMMA3"}, 129, 0xC0};

// --- running the tool -----------------------------------------------------------

struct Outcome {
    std::string screen;
    Files files;  // drive C afterwards
};

// Calls the overlay tool directly on a fresh machine whose drive C is a temporary folder, with no
// script around it. Each run() types the scripted keys, takes the final screen, shuts the machine
// down and then reads back the whole folder, so a test can compare both what was shown and what is
// on the disk. A test may call run() more than once, and the folder carries over from one call to
// the next.
class PrinterOverlay : public ::testing::Test {
protected:
    // Runs the tool `times` times, one after another, with the keys given.
    Outcome run(const std::string& keys, const std::string& faults = "", int times = 1) {
        // Index 2 is drive C, which is also made the current drive, so names typed without a drive
        // letter are looked up in the temporary folder.
        platform::DriveMap map;
        map.folders[2] = disk.path().string();
        map.current_drive = 2;
        // A malformed fault text is reported here and the run then goes on without faults, so the
        // failure points at the test's own text.
        const std::optional<platform::FaultPlan> plan = platform::FaultPlan::parse(faults);
        EXPECT_TRUE(plan.has_value()) << faults;
        machine = std::make_unique<qx::testing::TestMachine>(keys, map, plan.value_or(platform::FaultPlan{}));
        state = std::make_unique<run::RunState>(machine->pc);
        data = script::ScriptData{data::kDataSpace, 0, 0, {0, 0, 0}};
        run::MachineHost host(*state);
        script::Machine m(host.environment(), data);
        run::ToolFiles tool_files = state->tool_files();
        try {
            // The same machine and run state serve every repetition, so anything one call leaves
            // behind, such as an open file, is still there for the next.
            for (int i = 0; i < times; ++i) printer_overlay(m, tool_files);
        } catch (const platform::ProgramTermination& end) {
            // The cases give enough keys for every prompt, so a termination here means the tool
            // asked for more input than expected, for instance because a refusal led to another
            // question.
            ADD_FAILURE() << "the tool waited for a key the script does not have (" << end.status << ")";
        }
        Outcome outcome;
        // The screen has to be read before the machine is destroyed below.
        for (int r = 0; r < platform::kScreenRows; ++r) outcome.screen += machine->row(r) + "\n";
        // The run state was built on machine->pc, so it has to go before the machine does.
        state.reset();
        machine.reset();  // whatever the run left open is closed and written out
        outcome.files = files();
        return outcome;
    }

    // Takes every entry of the folder, not only the expected names, so a leftover temporary file
    // or a missing backup makes a comparison of whole maps fail.
    Files files() const {
        Files all;
        for (const auto& entry : std::filesystem::directory_iterator(disk.path()))
            all[entry.path().filename().string()] = disk.read(entry.path().filename().string());
        return all;
    }

    // The keys of a whole run: the name, the selection, the final key.
    static std::string keys(const std::string& name, const std::string& selection) {
        // Text in quotes is typed, RET ends each input line, and SPACE answers the prompt that
        // follows a message. With an empty selection the tool returns before that prompt and the
        // SPACE is simply not used.
        return "\"" + name + "\" RET \"" + selection + "\" RET SPACE";
    }

    // Members are destroyed in reverse order, so the run state and the machine are gone before the
    // folder they work on is removed. Keep the folder first.
    qx::testing::TempFolder disk;
    std::unique_ptr<qx::testing::TestMachine> machine;
    std::unique_ptr<run::RunState> state;
    script::ScriptData data;
};

bool shows(const Outcome& o, const std::string& part) { return o.screen.find(part) != std::string::npos; }

const std::string kPressAKey = "Press any key to return to the menu";
const std::string kComplete = "The new printer overlay is complete.";

// --- the new overlay, byte for byte ----------------------------------------------

struct ExtractionCase {
    std::string name;
    std::vector<Group> old_groups;
    // Nonzero only to check that the code of the last group is taken to the end of the old file
    // and not just for its recorded length.
    std::size_t old_extra;  // records of the old last group past its length
    std::string selection;
    // In directory order, whatever the order of the typed numbers, since build() writes the groups
    // as they are listed here.
    std::vector<Group> kept;
    // Equals old_extra when the last old group is kept. It is 0 when that group is dropped,
    // because its extra records go with it.
    std::size_t new_extra;
};

void PrintTo(const ExtractionCase& c, std::ostream* os) { *os << c.name; }

class Extraction : public PrinterOverlay, public ::testing::WithParamInterface<ExtractionCase> {};

TEST_P(Extraction, WritesTheKeptGroupsInDirectoryOrderAndKeepsTheOldOverlayAsBak) {
    const ExtractionCase& c = GetParam();
    const Bytes old = build(c.old_groups, c.old_extra);
    disk.write("QXPRINT.OVR", old);
    disk.write("QXPRINT.BAK", Bytes(300, 0xEE));  // an older backup, which goes
    // The name is typed in lower case, while the files are expected under upper-case names.
    const Outcome o = run(keys("qxprint.ovr", c.selection));
    EXPECT_TRUE(shows(o, kComplete)) << o.screen;
    EXPECT_TRUE(shows(o, "The old overlay now has the file type BAK.")) << o.screen;
    // Comparing the whole folder also proves that the older backup was replaced and that no
    // temporary file is left.
    const Files expected{{"QXPRINT.BAK", old}, {"QXPRINT.OVR", build(c.kept, c.new_extra)}};
    EXPECT_EQ(o.files, expected);
}

// 5 groups of 14 names: with the end byte, 14 * 8 + 5 * 3 + 1 = 128 bytes.
std::vector<Group> one_record_of_directory() {
    // Five groups of three names would be 15 names, so one is taken off the last group. With kBeta
    // added, the old directory has 128 + 8 + 3 = 139 bytes and fills two records. Dropping kBeta
    // brings it back to exactly one, and the code must then start at record 2 with no empty record
    // in between.
    std::vector<Group> groups = many_groups(5, 3);
    groups[4].names.pop_back();
    return groups;
}

std::vector<Group> with(std::vector<Group> groups, const Group& more) {
    groups.push_back(more);
    return groups;
}

// The numbers count from 1, as in the list on the screen.
std::vector<Group> pick(const std::vector<Group>& groups, const std::vector<int>& numbers) {
    std::vector<Group> picked;
    for (const int n : numbers) picked.push_back(groups[static_cast<std::size_t>(n - 1)]);
    return picked;
}

// The selections cover the typing rules that are accepted: any order, repeats, leading zeros,
// blanks before the first number or after a comma, and a trailing comma. The others vary the
// layout: extra records after the last group, directories of several records, and 98 names, the
// most the tool takes, once as 49 groups of two and once as 98 groups of one.
INSTANTIATE_TEST_SUITE_P(
    Selections, Extraction,
    ::testing::Values(
        ExtractionCase{"SecondGroupOnly", {kAlpha, kBeta}, 0, "2", {kBeta}, 0},
        ExtractionCase{"SecondThenFirst", {kAlpha, kBeta, kGamma}, 0, "2,1", {kAlpha, kBeta}, 0},
        ExtractionCase{"RepeatsAndBlanksAfterCommas", {kAlpha, kBeta, kGamma}, 0, "  3,  1,3", {kAlpha, kGamma}, 0},
        ExtractionCase{"TrailingComma", {kAlpha, kBeta, kGamma}, 0, "1,", {kAlpha}, 0},
        ExtractionCase{"TrailingCommaAndBlanks", {kAlpha, kBeta, kGamma}, 0, "3,  ", {kGamma}, 0},
        ExtractionCase{"LeadingZeros", {kAlpha, kBeta, kGamma}, 0, "002", {kBeta}, 0},
        ExtractionCase{"LastGroupToTheOldFilesEnd", {kAlpha, kBeta}, 3, "1,2", {kAlpha, kBeta}, 3},
        ExtractionCase{"LastGroupDroppedWithItsExtraRecords", {kAlpha, kGamma, kBeta}, 3, "1,2", {kAlpha, kGamma}, 0},
        ExtractionCase{"NewDirectoryEndsOnARecordBoundary", with(one_record_of_directory(), kBeta), 0, "1,2,3,4,5",
                       one_record_of_directory(), 0},
        ExtractionCase{"OldDirectoryOfThreeRecords", many_groups(16, 3), 0, "16,1", pick(many_groups(16, 3), {1, 16}),
                       0},
        ExtractionCase{"NinetyEightNames", many_groups(49, 2), 2, "49,1,25", pick(many_groups(49, 2), {1, 25, 49}), 2},
        ExtractionCase{"NinetyEightGroups", many_groups(98, 1), 0, "98", pick(many_groups(98, 1), {98}), 0}),
    [](const ::testing::TestParamInfo<ExtractionCase>& case_info) { return case_info.param.name; });

// Writes the expected directory out by hand instead of calling build(), so a mistake shared by
// build() and the tool would still show here.
TEST_F(PrinterOverlay, TheSecondGroupAloneStartsRightAfterTheNewDirectory) {
    // Two groups: ALPHA1 and ALPHA2 with 300 bytes of code, BETA_1 with 100.
    const Bytes old = build({kAlpha, kBeta});
    ASSERT_EQ(old.size(), 6 * kRecord);  // record 0, the directory, 3 + 1 code records
    disk.write("QXPRINT.OVR", old);
    const Outcome o = run(keys("QXPRINT.OVR", "2"));
    Bytes expected(old.begin(), old.begin() + kRecord);
    // Twelve bytes: the six characters of the name, the two bytes copied with it, the zero that
    // closes the group, the length 100 as 64 00, and the end byte.
    const Bytes directory{'B', 'E', 'T', 'A', '_', '1', '1' ^ 0x55, 0xB0, 0x00, 100, 0x00, 0x00};
    expected.insert(expected.end(), directory.begin(), directory.end());
    expected.resize(2 * kRecord, 0);
    // In the old file the code starts at record 2. The first group takes records 2 to 4, so the
    // second one is record 5, the last of the file.
    expected.insert(expected.end(), old.begin() + 5 * kRecord, old.end());
    EXPECT_EQ(o.files.at("QXPRINT.OVR"), expected);
}

TEST_F(PrinterOverlay, AnOverlayWithoutATypeGetsItsNameBackAndAKeepsTheBakType) {
    const Bytes old = build({kAlpha, kBeta, kGamma});
    disk.write("drivers", old);  // host names are matched whatever their case
    const Outcome o = run(keys("DRIVERS", "3"));
    EXPECT_TRUE(shows(o, kComplete)) << o.screen;
    // The new overlay replaces the old file under the host name it had.
    EXPECT_EQ(o.files, (Files{{"DRIVERS.BAK", old}, {"drivers", build({kGamma})}}));
}

TEST_F(PrinterOverlay, ListsOneNumberedLinePerGroupWithEveryNameOfIt) {
    std::vector<Group> groups = many_groups(11, 1);
    // Puts a group of three names at number 10, so one case covers both the step from one to two
    // digits, where the numbers stay right-aligned, and several names on one line.
    groups[9] = kGamma;
    disk.write("QXPRINT.OVR", build(groups));
    const Outcome o = run(keys("QXPRINT.OVR", ""));
    EXPECT_TRUE(shows(o, "\n 1 DARV01\n 2 DARV02\n")) << o.screen;
    EXPECT_TRUE(shows(o, "\n 9 DARV09\n10 GAMMA1 GAMMA2 GAMMA3\n11 DARV11\n")) << o.screen;
    EXPECT_TRUE(shows(o, "\n?\n")) << o.screen;  // rows lose their trailing blanks
    // An empty selection returns at once: no message, nothing written.
    EXPECT_FALSE(shows(o, kPressAKey));
    EXPECT_EQ(o.files, (Files{{"QXPRINT.OVR", build(groups)}}));
}

// --- refusals: nothing is written -----------------------------------------------

struct RefusalCase {
    std::string name;
    // When there is none, QXPRINT.OVR is absent. An empty value is different: the file exists with
    // a length of 0.
    std::optional<Bytes> overlay;  // QXPRINT.OVR, if there is one
    std::string keys;
    std::string message;  // empty: back to the menu without one
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusal : public PrinterOverlay, public ::testing::WithParamInterface<RefusalCase> {};

// The two OTHER files are there so that the name rules are what gets tested: OTHER.BAK exists and
// is still refused for its type, and *.OVR has files to match. Both must also come through every
// refusal unchanged.
TEST_P(Refusal, ShowsItsMessageAndLeavesEveryFileAsItWas) {
    const RefusalCase& c = GetParam();
    if (c.overlay) disk.write("QXPRINT.OVR", *c.overlay);
    disk.write("OTHER.BAK", Bytes(200, 0x11));
    disk.write("OTHER.OVR", build({kBeta}));
    const Files before = files();
    const Outcome o = run(c.keys);
    if (c.message.empty()) {
        EXPECT_FALSE(shows(o, kPressAKey)) << o.screen;
    } else {
        // The message has to be followed directly by the blank line and the prompt, so a second
        // message in between would fail the test.
        EXPECT_TRUE(shows(o, c.message + "\n\nPress any key to return to the menu:")) << o.screen;
    }
    EXPECT_EQ(o.files, before);
}

// Takes the file by value, so the shared constant passed in stays intact for the other cases.
Bytes with_byte(Bytes file, std::size_t at, std::uint8_t value) {
    file[at] = value;
    return file;
}

Bytes first_bytes(const Bytes& file, std::size_t count) {
    return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(count));
}

// The directory is 6 * 8 + 3 * 3 + 1 = 58 bytes and fits one record; the code takes 3 + 1 + 2
// records, so the file has 8 records. The cut-off and changed-byte cases rely on this layout.
// Constants at this level are initialised from top to bottom, so the three groups must stay
// defined above this line.
const Bytes kThreeGroups = build({kAlpha, kBeta, kGamma});
const std::string kNotFound = "Can't find that printer overlay.";
const std::string kBad = "This file is not a usable printer overlay. Nothing has been changed.";
const std::string kOnlyNumbers = "Only numbers from the list above may be typed.";

// Builds the same keys as the fixture's keys(), which is protected and so cannot be called from
// the case list below.
std::string select(const std::string& selection) { return "\"QXPRINT.OVR\" RET \"" + selection + "\" RET SPACE"; }
// For names refused before the list appears: no selection is typed, and SPACE answers the prompt
// after the message.
std::string name_only(const std::string& name) { return "\"" + name + "\" RET SPACE"; }

// An overlay whose directory is made of the bytes given, after record 0.
Bytes raw_directory(const Bytes& directory, std::size_t code_records) {
    // Makes directories that build() cannot, or that are easier to read as bytes. Record 0 and the
    // code get constant fills, since these cases never reach the copying.
    Bytes file(kRecord + directory.size(), 0x42);
    std::copy(directory.begin(), directory.end(), file.begin() + kRecord);
    pad(file);
    file.resize(file.size() + code_records * kRecord, 0x77);
    return file;
}

const Bytes kNoEndByte = [] {
    // Names with no end: the directory runs into the file's end.
    Bytes file(kRecord, 0x42);
    // Neither of the two directory records holds a zero byte, so there is no end of a group and no
    // end of the directory to find.
    file.resize(3 * kRecord, 'N');
    return file;
}();

// The numbers 257 and 65537 would both turn into 1 if they were cut to 8 or 16 bits, and 1 is on
// the list, so they check that the range test sees the full value. Blanks are accepted after a
// comma but not before one or after the last number, while a line of blanks alone counts as an
// empty selection. The two cases of too many drivers have 49 * 2 + 1 and 33 * 3 names, 99 each,
// one more than fits.
INSTANTIATE_TEST_SUITE_P(
    BadInput, Refusal,
    ::testing::Values(
        RefusalCase{"EmptyName", kThreeGroups, "RET", ""},
        RefusalCase{"NoSuchFile", std::nullopt, name_only("QXPRINT.OVR"), kNotFound},
        RefusalCase{"NameThatDoesNotParse", kThreeGroups, name_only("QX PRINT.OVR"), kNotFound},
        RefusalCase{"TypeBak", kThreeGroups, name_only("OTHER.BAK"), "The file types BAK and $$$ are not allowed."},
        RefusalCase{"TypeDollars", kThreeGroups, name_only("A:QXPRINT.$$$"),
                    "The file types BAK and $$$ are not allowed."},
        RefusalCase{"QuestionMark", kThreeGroups, name_only("QXPRINT.?VR"),
                    "The name may not hold ? or *: it must name exactly one file."},
        RefusalCase{"Star", kThreeGroups, name_only("*.OVR"),
                    "The name may not hold ? or *: it must name exactly one file."},
        RefusalCase{"EmptyFile", Bytes{}, name_only("QXPRINT.OVR"), kBad},
        RefusalCase{"OneRecordLong", first_bytes(kThreeGroups, kRecord), name_only("QXPRINT.OVR"), kBad},
        RefusalCase{"CutOffInTheDirectory", first_bytes(kThreeGroups, kRecord + 20), name_only("QXPRINT.OVR"), kBad},
        RefusalCase{"WithoutAnEndByte", kNoEndByte, name_only("QXPRINT.OVR"), kBad},
        RefusalCase{"NameByteBelowBlank", with_byte(kThreeGroups, kRecord + 8 + 3, 0x1F), name_only("QXPRINT.OVR"),
                    kNotFound},
        RefusalCase{"GroupWithoutCode",
                    raw_directory({'A', 'A', 'A', 'A', 'A', 'A', 0, 0, 0,  0, 0, 'B',
                                   'B', 'B', 'B', 'B', 'B', 0,   0, 0, 10, 0, 0},
                                  2),
                    name_only("QXPRINT.OVR"), kBad},
        RefusalCase{"CodePastTheFilesEnd", first_bytes(kThreeGroups, kThreeGroups.size() - 2 * kRecord),
                    name_only("QXPRINT.OVR"), kBad},
        RefusalCase{"NoDrivers", raw_directory({0}, 1), name_only("QXPRINT.OVR"), ""},
        RefusalCase{"NinetyNineNames", build(with(many_groups(49, 2), kBeta)), name_only("QXPRINT.OVR"),
                    "Too many drivers in the directory: at most 98 fit."},
        RefusalCase{"ThirtyThreeGroupsOfThreeNames", build(many_groups(33, 3)), name_only("QXPRINT.OVR"),
                    "Too many drivers in the directory: at most 98 fit."},
        RefusalCase{"SelectionOfBlanks", kThreeGroups, select("   "), ""},
        RefusalCase{"SelectionWithALetter", kThreeGroups, select("1,a"), kOnlyNumbers},
        RefusalCase{"BlankBeforeAComma", kThreeGroups, select("1 ,2"), kOnlyNumbers},
        RefusalCase{"BlankAfterTheLastNumber", kThreeGroups, select("1, 2 "), kOnlyNumbers},
        RefusalCase{"LeadingComma", kThreeGroups, select(",1"), kOnlyNumbers},
        RefusalCase{"TwoCommas", kThreeGroups, select("1,,2"), kOnlyNumbers},
        RefusalCase{"Zero", kThreeGroups, select("0"), kOnlyNumbers},
        RefusalCase{"PastTheList", kThreeGroups, select("4"), kOnlyNumbers},
        RefusalCase{"TwoHundredFiftySeven", kThreeGroups, select("257"), kOnlyNumbers},
        RefusalCase{"SixtyFiveThousandFiveHundredThirtySeven", kThreeGroups, select("65537"), kOnlyNumbers},
        RefusalCase{"TwentyDigits", kThreeGroups, select("1,00000000000000000001,12345678901234567890"), kOnlyNumbers},
        RefusalCase{"Minus", kThreeGroups, select("-1"), kOnlyNumbers}),
    [](const ::testing::TestParamInfo<RefusalCase>& case_info) { return case_info.param.name; });

// --- failures of the file services -------------------------------------------------

struct FaultCase {
    std::string name;
    std::string faults;
    std::string message;
    bool older_backup;  // an older QXPRINT.BAK is there before
    // The test compares this with the entire folder, so every file that should exist has to be
    // listed, the older backup and the temporary file included.
    Files after;        // besides what the case keeps
};

const Bytes kOld = build({kAlpha, kBeta, kGamma});
// Leaves out the middle group, so the tool has to skip over code in the old file and not just stop
// early.
const Bytes kNew = build({kAlpha, kGamma});
const Bytes kOlderBackup(200, 0xEE);
const std::string kCannotStore =
    "Can't store the new printer overlay: the disk may be full.\nThe old printer overlay is unchanged.";
const std::string kNotRenamed = "Can't rename the printer overlays. Nothing has been changed.";

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class Fault : public PrinterOverlay, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Fault, EndsWithItsMessageAndTheOldOverlayIntact) {
    const FaultCase& c = GetParam();
    disk.write("QXPRINT.OVR", kOld);
    if (c.older_backup) disk.write("QXPRINT.BAK", kOlderBackup);
    const Outcome o = run(keys("QXPRINT.OVR", "1,3"), c.faults);
    EXPECT_TRUE(shows(o, c.message + "\n\nPress any key to return to the menu:")) << o.screen;
    EXPECT_EQ(o.files, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Services, Fault,
    ::testing::Values(
        FaultCase{"Open", "open=1", "Can't find that printer overlay.", false, {{"QXPRINT.OVR", kOld}}},
        FaultCase{"Create",
                  "create=1",
                  "Can't create the new printer overlay. Nothing has been changed.",
                  false,
                  {{"QXPRINT.OVR", kOld}}},
        FaultCase{"FirstWrite", "write=1", kCannotStore, false, {{"QXPRINT.OVR", kOld}}},
        FaultCase{
            "WriteOfTheCode", "write=4", kCannotStore, true, {{"QXPRINT.OVR", kOld}, {"QXPRINT.BAK", kOlderBackup}}},
        FaultCase{"CloseOfTheNewOverlay", "close=1", kCannotStore, false, {{"QXPRINT.OVR", kOld}}},
        FaultCase{"FlushOfTheNewOverlay",
                  "sync=1",
                  kCannotStore,
                  true,
                  {{"QXPRINT.OVR", kOld}, {"QXPRINT.BAK", kOlderBackup}}},
        // The new overlay takes its temporary name whole (rename 1, sync 2);
        // then the old one becomes the BAK file too (rename 2) and the new
        // one replaces it (rename 3); the names are flushed (sync 3).
        FaultCase{"InstallOfTheNewOverlay",
                  "rename=1",
                  kCannotStore,
                  true,
                  {{"QXPRINT.OVR", kOld}, {"QXPRINT.BAK", kOlderBackup}}},
        FaultCase{"FlushOfTheNewOverlaysName",
                  "sync=2",
                  kCannotStore,
                  true,
                  {{"QXPRINT.OVR", kOld}, {"QXPRINT.BAK", kOlderBackup}}},
        FaultCase{"FlushOfTheNewNames",
                  "sync=3",
                  "The new printer overlay is in place, but the disk did not confirm the\nnew names. The old overlay "
                  "is now QXPRINT.BAK.",
                  false,
                  {{"QXPRINT.BAK", kOld}, {"QXPRINT.OVR", kNew}}},
        FaultCase{"FirstRead",
                  "read=1",
                  "This file is not a usable printer overlay. Nothing has been changed.",
                  false,
                  {{"QXPRINT.OVR", kOld}}},
        FaultCase{"ReadOfRecord0",
                  "read=2",
                  "Can't read the printer overlay. Nothing has been changed.",
                  false,
                  {{"QXPRINT.OVR", kOld}}},
        FaultCase{"ReadOfTheCode",
                  "read=5",
                  "Can't read the printer overlay. Nothing has been changed.",
                  false,
                  {{"QXPRINT.OVR", kOld}}},
        // The older backup is replaced in one step, never deleted first.
        FaultCase{"Delete",
                  "delete=1",
                  kComplete + "\nThe old overlay now has the file type BAK.",
                  true,
                  {{"QXPRINT.OVR", kNew}, {"QXPRINT.BAK", kOld}}},
        // The old overlay cannot become the BAK file: nothing has changed,
        // not even the older backup.
        FaultCase{"RenameToBak", "rename=2", kNotRenamed, true, {{"QXPRINT.OVR", kOld}, {"QXPRINT.BAK", kOlderBackup}}},
        // The new overlay cannot replace the old one: the old one is still
        // in place, and now the BAK file too.
        FaultCase{"RenameOfTheNewOverlay",
                  "rename=3",
                  "Can't give the new printer overlay its name: the old overlay is unchanged,\nand a copy of it is "
                  "now QXPRINT.BAK.",
                  true,
                  {{"QXPRINT.OVR", kOld}, {"QXPRINT.BAK", kOld}}}),
    [](const ::testing::TestParamInfo<FaultCase>& case_info) { return case_info.param.name; });

TEST_F(PrinterOverlay, TheOldOverlayIsClosedAfterEveryRunAndAnyTemporaryFileGone) {
    // Nine refused selections and a write failure in one run of the
    // installer would use up the open files if any run left one open.
    disk.write("QXPRINT.OVR", kOld);
    std::string all;
    // The blank before the comma makes each of these nine selections a refusal, made after the
    // overlay has been opened and listed. The old overlay stays in place for the next run.
    for (int i = 0; i < 9; ++i) all += keys("QXPRINT.OVR", "1 ,") + " ";
    // Ten calls on one machine: nine refusals, then the one that succeeds and leaves the final
    // screen.
    const Outcome refused = run(all + keys("QXPRINT.OVR", "1,3"), "", 10);
    EXPECT_TRUE(shows(refused, kComplete)) << refused.screen;
    EXPECT_EQ(refused.files, (Files{{"QXPRINT.BAK", kOld}, {"QXPRINT.OVR", kNew}}));
}

TEST_F(PrinterOverlay, AFullDiskEndsWithTheCannotStoreMessageAndNoTemporaryFile) {
    // 40 groups of 3000 bytes: the new overlay passes the file-size limit.
    std::vector<Group> groups;
    // Each group takes 24 records, 3072 bytes, so the 40 groups have 122880 bytes of code, far
    // above the 16384 bytes allowed below.
    for (int g = 1; g <= 40; ++g) groups.push_back({{name_of("BIGDR", g)}, 3000, static_cast<std::uint8_t>(g)});
    const Bytes old = build(groups);
    disk.write("QXPRINT.OVR", old);
    std::string everything;
    // Keeps all groups, so the new overlay would be as large as the old one. The trailing comma is
    // allowed in a selection.
    for (int g = 1; g <= 40; ++g) everything += std::to_string(g) + ",";

    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limited = before;
    // Lowers only the soft limit. The hard limit stays, so the process may raise the soft one
    // again afterwards. The old overlay was written before this, as it is larger than the limit
    // itself.
    limited.rlim_cur = 16 * 1024;
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error, which is what the tool has to handle.
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const Outcome o = run(keys("QXPRINT.OVR", everything));
    // The limit and the signal handling apply to the whole test process, so both are put back
    // before the checks, and the limit first, while the signal is still ignored.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous_handler);

    EXPECT_TRUE(shows(o, kCannotStore)) << o.screen;
    EXPECT_EQ(o.files, (Files{{"QXPRINT.OVR", old}}));
}

TEST_F(PrinterOverlay, KeepingEveryGroupOfASampleOverlayWritesItAgainByteForByte) {
    // The sample tool gets a folder of its own, because the test compares everything that is in
    // the disk folder.
    qx::testing::TempFolder scratch;
    ASSERT_EQ(qx::testing::run_tool("qxsample", {"overlay", disk.file("QXPRINT.OVR")}, scratch).status, 0);
    const Bytes old = disk.read("QXPRINT.OVR");
    // Typed backwards, yet the groups must come out in directory order, or the new file could not
    // equal the old one. Each number has to be on the list, so this relies on the sample having at
    // least eight groups by default.
    const Outcome o = run(keys("QXPRINT.OVR", "8,7,6,5,4,3,2,1"));
    EXPECT_TRUE(shows(o, kComplete)) << o.screen;
    EXPECT_EQ(o.files, (Files{{"QXPRINT.BAK", old}, {"QXPRINT.OVR", old}}));
}

TEST_F(PrinterOverlay, ListsTheNinetySevenNamesOfFortyNineSampleGroupsAndRefusesFifty) {
    qx::testing::TempFolder scratch;
    ASSERT_EQ(qx::testing::run_tool("qxsample", {"overlay", disk.file("QXPRINT.OVR"), "49"}, scratch).status, 0);
    ASSERT_EQ(qx::testing::run_tool("qxsample", {"overlay", disk.file("BIG.OVR"), "50"}, scratch).status, 0);
    // An empty selection writes nothing, so the folder is unchanged for the second run below.
    const Outcome listed = run(keys("QXPRINT.OVR", ""));
    EXPECT_TRUE(shows(listed, "\n48 DRV48A DRV48B DRV48C\n49 DRV49A\n")) << listed.screen;
    EXPECT_TRUE(shows(run(name_only("BIG.OVR")), "Too many drivers in the directory: at most 98 fit."));
}

// Starts the tool from a script, not by a direct call as the fixture's run() does, so it builds
// its own machine and enters the test script at the position for this case.
TEST_F(PrinterOverlay, ReturnsIntoTheScriptThatCalledIt) {
    disk.write("QXPRINT.OVR", kOld);
    platform::DriveMap map;
    map.folders[2] = disk.path().string();
    map.current_drive = 2;
    qx::testing::TestMachine pc(keys("QXPRINT.OVR", "2"), map);
    run::RunState run_state(pc.pc);
    const script::ScriptData script{test_data::kDataSpace, test_data::pos::case_printer_overlay, 0, {0, 0, 0}};
    run::MachineHost host(run_state);
    script::Machine m(host.environment(), script);
    // No expected status, so a script that returned without ending the program would fail the
    // check below.
    int status = -1;
    try {
        m.run();
    } catch (const platform::ProgramTermination& end) {
        // Unlike in the fixture, a termination is the expected way for this run to end. The status
        // and the text on the last row show that the script went on after the tool returned.
        status = end.status;
    }
    EXPECT_EQ(status, 3);
    EXPECT_EQ(pc.row(24), "<back in the script>");
    EXPECT_EQ(disk.read("QXPRINT.OVR"), build({kBeta}));
}

}  // namespace
}  // namespace qx::filetools
