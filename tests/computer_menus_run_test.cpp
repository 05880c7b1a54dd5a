// The computer and patching branches end to end: scripted runs of the built
// installer that finish, and the bytes they leave in the program file.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/user_area_data.h"
#include "tests/installer_run.h"
#include "userarea/image.h"

namespace {

using qx::testing::Bytes;
using qx::testing::InstallerRun;
using qx::testing::screen_rows;
namespace label = qx::userarea::label;

// The program file's byte of a user-area address.
constexpr std::size_t at(std::uint16_t address) { return address + qx::userarea::kImageOffset; }
// The first address past the image buffer.
constexpr std::size_t kImageEnd = qx::userarea::kImageSize - qx::userarea::kImageOffset;

// Bytes written at a user-area address.
struct Patch {
    std::uint16_t address;
    Bytes bytes;
};

// Low byte first, as the program stores its words: 8000 is 0x1F40 and gives 40 1F. The value must
// fit in 16 bits, because higher bits are dropped.
Bytes word(unsigned value) { return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)}; }
// The form of INILOG and DEFUSR: the length in one byte, then the characters without an end mark.
// An empty text is the single byte 0. The length must not exceed 255.
Bytes counted(const std::string& text) {
    Bytes bytes{static_cast<std::uint8_t>(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// Patches go in one after another, so a later one wins where two overlap. Nothing checks the end
// of the file: a patch must lie inside `program`.
void apply(Bytes& program, const std::vector<Patch>& patches) {
    for (const Patch& patch : patches)
        std::copy(patch.bytes.begin(), patch.bytes.end(), program.begin() + at(patch.address));
}

// `program` keeps the bytes of an untouched sample for the whole test. Tests copy it, change the
// copy, and use it to state what a run should leave behind.
class ComputerMenus : public ::testing::Test, public qx::testing::InstallerDisk {
protected:
    // `fresh_sample` needs the scratch folder of InstallerDisk. Base classes are constructed
    // before members, so the folder exists by the time `program` is set.
    ComputerMenus() : program(fresh_sample()) {}

    // Makes the sample in the scratch folder, not on the disk that the installer sees, so that
    // tests listing the disk's files don't find it.
    Bytes fresh_sample() {
        const qx::testing::ToolRun made =
            qx::testing::run_tool("qxsample", {"program", scratch.file("fresh.exe")}, scratch);
        // Not fatal, because fatal assertions can't be used in a function that returns a value.
        EXPECT_EQ(made.status, 0) << made.errors;
        return scratch.read("fresh.exe");
    }

    // Runs `keys` on QX.EXE holding `start`; the keys must finish the run.
    Bytes installed(const Bytes& start, const std::string& keys, InstallerRun* out = nullptr) {
        // Writes the file anew on each call, so a test may run several scripts without the changes
        // of one reaching the next. Other files on the disk stay, which lets a later run read a
        // patch file that an earlier one saved.
        disk.write("QX.EXE", start);
        const InstallerRun r = run(keys, {"QX"});
        // Status 0 means that the keys led all the way out of the installer. A script that is one
        // key short ends with another status and is reported here, with the last screen.
        EXPECT_EQ(r.status, 0) << keys << "\n" << r.errors << r.screen;
        EXPECT_FALSE(r.shows("cancelled")) << keys;
        // Handed out for callers that also look at the screens; the others need only the file.
        if (out != nullptr) *out = r;
        return disk.read("QX.EXE");
    }

    Bytes program;
};

// --- fields, reached through the menus ----------------------------------------

struct FieldCase {
    std::string name;
    std::vector<Patch> before;  // written into the program file first
    std::string keys;           // ending with the X keys and the N that finish the run
    std::vector<Patch> after;   // the only bytes that differ afterwards
    std::string trace_shows;    // a text that some screen of the run shows ("" none)
};

// Found by GoogleTest through the parameter's type. Without it a failure would print the raw bytes
// of the case.
void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }

// Takes the parameter from WithParamInterface because ComputerMenus is already a ::testing::Test;
// TestWithParam would bring in a second one.
class FieldItems : public ComputerMenus, public ::testing::WithParamInterface<FieldCase> {};

// Compares the complete file with the starting bytes plus `after`. A case thus states both what is
// written and that nothing else is, and an empty `after` means that the file must not change at
// all.
TEST_P(FieldItems, LeaveExactlyTheirBytes) {
    const FieldCase& c = GetParam();
    Bytes start = program;
    apply(start, c.before);
    InstallerRun r;
    const Bytes written = installed(start, c.keys, &r);
    // Starts from `start`, not from `program`, so the bytes of `before` that the keys leave alone
    // are still expected.
    Bytes expected = start;
    apply(expected, c.after);
    EXPECT_EQ(written, expected);
    // Checked against the trace and not the last screen, because the keys have left the menu by
    // the end of the run.
    if (!c.trace_shows.empty()) {
        EXPECT_NE(r.trace.find(c.trace_shows), std::string::npos) << c.trace_shows;
    }
}

std::string name_of(const ::testing::TestParamInfo<FieldCase>& info) { return info.param.name; }

// A number item at both ends of its limits: the number beyond each end is
// refused with the limits, then the end itself is stored. The item lies two
// menus below the main menu, behind `menu_keys`.
struct NumberItem {
    const char* name;
    // The keys from the main menu up to the item's question, where the number is typed next.
    const char* menu_keys;
    std::uint16_t address;
    // Chooses between one byte and two, low byte first, for the stored value.
    bool is_word;
    unsigned minimum;
    unsigned maximum;
};

// Makes two cases per item. For MessagesBuffer, 1 to 32, the first types 33, which is refused with
// "1-32", then 1, and expects the byte 01. The second types 0, refused as well, then 32, and
// expects 20 hex. After a refusal the item asks again, which is why the next number can follow at
// once.
std::vector<FieldCase> limit_cases(const std::vector<NumberItem>& items) {
    std::vector<FieldCase> cases;
    for (const NumberItem& item : items) {
        const std::string limits = std::to_string(item.minimum) + "-" + std::to_string(item.maximum);
        const auto stored = [&](unsigned value) {
            return item.is_word ? word(value) : Bytes{static_cast<std::uint8_t>(value)};
        };
        // The quotes make the key script type the digits as text, and RET ends the entry.
        const auto typed = [](unsigned value) { return "\"" + std::to_string(value) + "\" RET "; };
        // Three times X leads from the item's menu to the computer menu, to the main menu and to
        // the closing screen, where N finishes the run.
        const std::string finish = "X X X N";
        cases.push_back({std::string(item.name) + "AtItsMinimum",
                         {},
                         std::string(item.menu_keys) + " " + typed(item.maximum + 1) + typed(item.minimum) + finish,
                         {{item.address, stored(item.minimum)}},
                         limits});
        // An item that starts at 0 has no number below it to try: the subtraction would wrap round
        // to 4294967295. Its second case then types the maximum alone.
        const std::string below = item.minimum > 0 ? typed(item.minimum - 1) : "";
        // The limits are expected on a screen only if a number was refused before; without a
        // refusal there is no message to look for.
        cases.push_back({std::string(item.name) + "AtItsMaximum",
                         {},
                         std::string(item.menu_keys) + " " + below + typed(item.maximum) + finish,
                         {{item.address, stored(item.maximum)}},
                         item.minimum > 0 ? limits : ""});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(MemoryUsageLimits, FieldItems,
                         ::testing::ValuesIn(limit_cases({
                             {"DictionaryBuffer", "C C D", label::SPMEM, false, 0, 255},
                             {"RecentWords", "C C E", label::SPSIZE, false, 0, 255},
                             {"MessagesBuffer", "C C F", label::VMSIZE, false, 1, 32},
                             {"DriverBuffer", "C C G", label::OVSIZE, false, 1, 32},
                             {"TextSpillover", "C C H", label::TYSIZE, false, 0, 255},
                             {"ShorthandBuffer", "C C I", label::HANMAX, false, 0, 255},
                             {"DotCommandBuffer", "C C J", label::DSTKSZ, true, 100, 8000},
                             {"HeaderAndFooter", "C C K", label::HFMAX, true, 3, 1000},
                             {"Unerase", "C C L", label::UNSIZE, true, 0, 30000},
                             {"FileNamesMessagesBuffer", "C D I", label::VMSIZE, false, 1, 32},
                             {"FileNamesDriverBuffer", "C D J", label::OVSIZE, false, 1, 32},
                             {"DiskAccessDelay", "C A B", label::DDISK, true, 0, 65535},
                         })),
                         name_of);

INSTANTIATE_TEST_SUITE_P(
    MemoryUsageBits, FieldItems,
    ::testing::Values(
        FieldCase{"PrinterDriverIsBit1",
                  {{label::QXFLG, {0x00}}},
                  "C C A Y X X X N",
                  {{label::QXFLG, {0x02}}},
                  "Change OFF "},
        FieldCase{"ResidentIsBit0", {{label::QXFLG, {0x00}}}, "C C B Y X X X N", {{label::QXFLG, {0x01}}}, ""},
        FieldCase{"DictionaryAtOnceIsBit2", {{label::QXFLG, {0x00}}}, "C C C Y X X X N", {{label::QXFLG, {0x04}}}, ""},
        FieldCase{"OneBitOffLeavesTheOthers",
                  {{label::QXFLG, {0xFF}}},
                  "C C B Y X X X N",
                  {{label::QXFLG, {0xFE}}},
                  "Change ON "},
        FieldCase{"NoKeepsTheBit", {{label::QXFLG, {0x05}}}, "C C C N X X X N", {}, "Change ON "}),
    name_of);

// Consecutive letters, so a text that was cut or shifted can be told from the right one. Up to 26
// from 'A' or 'a' are letters; with 25, the last is the one that has no room.
std::string letters(char first, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>(first + i);
    return text;
}

// INILOG and DEFUSR have room for 24 characters and their count: a 25th
// typed character is not taken, and the field after them keeps its bytes.
INSTANTIATE_TEST_SUITE_P(
    DirectoryUsage, FieldItems,
    ::testing::Values(
        FieldCase{"DisplayOff", {}, "C E A Y X X X N", {{label::INIDIR, {0x00}}}, ""},
        FieldCase{"AlphabeticalOrderOff", {}, "C E B Y X X X N", {{label::DIRSRT, {0x00}}}, ""},
        FieldCase{"AlphabeticalOrderOn", {{label::DIRSRT, {0x00}}}, "C E B Y X X X N", {{label::DIRSRT, {0xFF}}}, ""},
        FieldCase{"LoggedDirectory",
                  {},
                  "C E E Y \"C:\\\\LETTERS\" RET X X X N",
                  {{label::INILOG, counted("C:\\LETTERS")}},
                  "None"},
        FieldCase{"LoggedDirectoryOf24Characters",
                  {},
                  "C E E Y \"" + letters('A', 25) + "\" RET X X X N",
                  {{label::INILOG, counted(letters('A', 24))}},
                  ""},
        FieldCase{"LoggedDirectoryEmptied",
                  {{label::INILOG, counted("D:\\")}},
                  "C E E Y RET X X X N",
                  {{label::INILOG, {0}}},
                  "D:\\"},
        FieldCase{"LoggedDirectoryKept", {}, "C E E N X X X N", {}, ""},
        FieldCase{"ExcludedTypes",
                  {},
                  "C E C Y \"com\" RET \"BAK\" RET RET X X X N",
                  {{label::NOTYPE, {'C', 'O', 'M', 'B', 'A', 'K', 0}}},
                  "COM, EXE, OVR"},
        FieldCase{"ExcludedTypesKept", {}, "C E C N X X X N", {}, ""},
        // The pattern's field is DIRFIL; the byte before it stays.
        FieldCase{"Pattern",
                  {{label::DIRFIL - 1, {0x07}}},
                  "C E D \"B:*.DOC\" RET X X X N",
                  {{label::DIRFIL, {'?', '?', '?', '?', '?', '?', '?', '?', 'D', 'O', 'C'}}},
                  "Current pattern:  ????????.???"},
        FieldCase{"PatternKept", {}, "C E D RET X X X N", {}, ""}),
    name_of);

INSTANTIATE_TEST_SUITE_P(
    FileNames, FieldItems,
    ::testing::Values(
        FieldCase{"SearchPath",
                  {},
                  "C D A Y \"C:\\\\QX\" RET X X X N",
                  {{label::DEFUSR, counted("C:\\QX")}},
                  "Search path:  \\"},
        FieldCase{"SearchPathOf24Characters",
                  {},
                  "C D A Y \"" + letters('a', 25) + "\" RET X X X N",
                  {{label::DEFUSR, counted(letters('a', 24))}},
                  ""},
        FieldCase{"SearchPathEmptied", {}, "C D A Y RET X X X N", {{label::DEFUSR, {0}}}, ""},
        FieldCase{"SearchPathKeptByAnyKeyButY", {}, "C D A Q X X X N", {}, ""},
        FieldCase{"BackupFilesOff", {}, "C D K Y X X X N", {{label::INIBAK, {0x00}}}, ""},
        FieldCase{"MessagesFile",
                  {},
                  "C D B \"b:mymsgs.ovr\" RET X X X N",
                  {{label::MSFILE, {2, 'M', 'Y', 'M', 'S', 'G', 'S', ' ', ' ', 'O', 'V', 'R'}}},
                  "Messages and menus file:  QXMSGS.OVR"},
        FieldCase{"ExclusionListFileWithoutAType",
                  {},
                  "C D H \"NOWORDS\" RET X X X N",
                  {{label::IXFILE, {0, 'N', 'O', 'W', 'O', 'R', 'D', 'S', ' ', ' ', ' ', ' '}}},
                  ""},
        FieldCase{"FileNameKept", {}, "C D G RET X X X N", {}, "Update dictionary file:  UPDICT.CMP"},
        FieldCase{"BackupType",
                  {},
                  "C D L \"old\" RET X X X N",
                  {{label::BAKTYP, {'O', 'L', 'D'}}},
                  "Backup file type:  BAK"},
        // M and N show one caption and edit two fields.
        FieldCase{"FirstTemporaryTextType",
                  {},
                  "C D M \"T1\" RET X X X N",
                  {{label::BFTYPE, {'T', '1', ' '}}},
                  "Temporary text file type:  $B$"},
        FieldCase{"SecondTemporaryTextType",
                  {},
                  "C D N \"T2\" RET X X X N",
                  {{label::AFTYPE, {'T', '2', ' '}}},
                  "Temporary text file type:  $A$"},
        FieldCase{"TemporaryBlockType", {}, "C D O \"$X$\" RET X X X N", {{label::BLKTYP, {'$', 'X', '$'}}}, ""}),
    name_of);

// Every entry to the menu points the patch pointer at MPMFLG; the items go
// on to the computer menu.
INSTANTIATE_TEST_SUITE_P(
    OperatingSystem, FieldItems,
    ::testing::Values(
        FieldCase{"SingleUserLeavesShare",
                  {{label::MPMFLG, {0x32}}, {label::SHARE, {0}}},
                  "C B A SPACE X X N",
                  {{label::MPMFLG, {0x30}}},
                  "Press any key"},
        FieldCase{"SharedWithBrowsing",
                  {{label::SHARE, {0}}},
                  "C B B Y X X N",
                  {{label::MPMFLG, {0x32}}, {label::SHARE, {1}}},
                  "browse"},
        FieldCase{"SharedWithoutBrowsing", {}, "C B B N X X N", {{label::MPMFLG, {0x32}}, {label::SHARE, {0}}}, ""},
        FieldCase{
            "AnyKeyButYRefusesBrowsing", {}, "C B B SPACE X X N", {{label::MPMFLG, {0x32}}, {label::SHARE, {0}}}, ""},
        FieldCase{"AfterHelpAndAWrongKey",
                  {},
                  "C B ? SPACE Q SPACE B y X X N",
                  {{label::MPMFLG, {0x32}}, {label::SHARE, {1}}},
                  "Operating System - Help"}),
    name_of);

INSTANTIATE_TEST_SUITE_P(Drives, FieldItems,
                         ::testing::Values(FieldCase{"DriveListThroughTheMenus",
                                                     {},
                                                     "C A A Y C N A Y RET N X X X N",
                                                     {{label::LGLDRV, {0xC3, 0x41, 0x00}}},
                                                     "Valid Disk Drives"},
                                           FieldCase{"DriveListKept", {}, "C A A N X X X N", {}, "Removable: A* B C"}),
                         name_of);

// "=" and the letters run the item editor; a hex digit pair sets the byte.
INSTANTIATE_TEST_SUITE_P(
    ByAddress, FieldItems,
    ::testing::Values(
        FieldCase{
            "ComputerPatchLetter", {}, "C G K 0 5 X X X X N", {{label::IBMFLG, {0x05}}}, "IBM compatibility control"},
        FieldCase{"ComputerPatchLetterTwice",
                  {},
                  "C G H 4 1 X I 3 2 X X X X N",
                  {{label::EXTRA, {0x41}}, {label::MPMFLG, {0x32}}},
                  ""},
        FieldCase{"ComputerPatchOtherKeyLeadsToTheComputerMenu", {}, "C G ? SPACE X X N", {}, "not on the menu"},
        FieldCase{
            "ComputerPatchAddress", {}, "C G = [\"EXTRA+1\" RET] 4 2 X X X X N", {{label::EXTRA + 1, {0x42}}}, ""},
        // Addresses the user types as hex digits: the expected address is the typed one, literal.
        FieldCase{"ComputerMenuAddress", {}, "C = [\"0E00\" RET] 4 1 X X X N", {{0x0E00, {0x41}}}, ""},
        FieldCase{"PatchingMenuAddress", {}, "E = [\"0D00\" RET] 7 E X X X N", {{0x0D00, {0x7E}}}, ""}),
    name_of);

// --- screens and help -----------------------------------------------------------

TEST_F(ComputerMenus, TheMemoryUsageScreenShowsTheImageBuffer) {
    Bytes start = program;
    apply(start,
          {{label::QXFLG, {0x05}}, {label::SPMEM, {255}}, {label::DSTKSZ, word(8000)}, {label::UNSIZE, word(30000)}});
    disk.write("QX.EXE", start);
    const InstallerRun r = run("C C", {"QX"});
    const std::vector<std::string> expected = {
        "Memory Usage",
        "",
        "A  Default printer driver in memory.....OFF   QXFLG bit 1",
        "B  Quillex resident in memory...........ON    QXFLG bit 0",
        "C  Main dictionary loaded at once.......ON    QXFLG bit 2",
        "D  Main dictionary buffer (K)...........255   SPMEM",
        "E  Most recent words checked............24    SPSIZE",
        "F  Messages and menus buffer............4     VMSIZE",
        "G  Driver buffer........................8     OVSIZE",
        "H  Text spillover (records, 0 auto).....0     TYSIZE",
        "I  Shorthand buffer size................4     HANMAX",
        "J  Dot command buffer...................8000  DSTKSZ",
        "K  Maximum header and footer size.......100   HFMAX",
        "L  Maximum unerase characters...........30000 UNSIZE",
        "",
        "X  Return to the Computer Menu",
        "?  Help",
        "",
        "Enter your selection:",
    };
    EXPECT_EQ(screen_rows(r.screen), expected);
}

TEST_F(ComputerMenus, TheComputerPatchScreen) {
    disk.write("QX.EXE", program);
    // The keys again stop in the menu. The third column holds addresses in hex, not the bytes
    // stored there, so the expected rows don't depend on what the program file contains.
    const InstallerRun r = run("C G", {"QX"});
    const std::vector<std::string> expected = {
        "Computer Patch",
        "",
        "A  TRMINI...............................025F Initialisation string",
        "B  TRMUNI...............................0264 Un-initialisation string",
        "C  INISUB...............................0269 Initialisation subroutine",
        "D  UNISUB...............................026C Un-initialisation subroutine",
        "E  MORPAT...............................0331 General patch area",
        "F  CRTPAT...............................03B1 CRT patch area",
        "G  PRNPAT...............................05F7 Printer patch area",
        "H  EXTRA................................0919 Extra patch area",
        "I  MPMFLG...............................01E5 Multi-user control",
        "J  QXFLG................................01E4 Quillex control",
        "K  IBMFLG...............................01E3 IBM compatibility control",
        "",
        "=  Patch at an address",
        "X  Return to the Computer Menu",
        "",
        "Enter your selection:",
    };
    EXPECT_EQ(screen_rows(r.screen), expected);
}

// Each pair is the way to a menu and the title that `?` must bring up there.
TEST_F(ComputerMenus, EveryMenuOfTheBranchesHasItsHelp) {
    disk.write("QX.EXE", program);
    const std::vector<std::pair<std::string, std::string>> menus = {
        {"C", "Computer - Help"},       {"C A", "Disk Drives - Help"}, {"C B", "Operating System - Help"},
        {"C C", "Memory Usage - Help"}, {"C D", "File Names - Help"},  {"C E", "Directory Usage - Help"},
        {"E", "Patching - Help"},
    };
    for (const auto& [keys, title] : menus) {
        const InstallerRun r = run(keys + " ?", {"QX"});
        // The script ends on the help screen. Status 3 is what a run gives when its keys run out
        // before it is finished.
        EXPECT_EQ(r.status, 3) << keys;
        EXPECT_NE(r.trace.find(title), std::string::npos) << keys;
        // The title alone would not be enough: no screen on the way may contain the word
        // "available" either.
        EXPECT_EQ(r.trace.find("available"), std::string::npos) << keys;
    }
}

// --- the reset of all settings ---------------------------------------------------

TEST_F(ComputerMenus, ResetAfterChangesInThreeBranches) {
    // The program file's own bytes below the user area and after it differ
    // from the built-in copy's; the reset must leave both.
    Bytes start = program;
    for (std::size_t a = qx::userarea::kCopyFirst; a < label::UDATE; ++a)
        start[at(static_cast<std::uint16_t>(a))] = static_cast<std::uint8_t>(a * 7);
    for (std::size_t a = qx::userarea::kCopyEnd; a < kImageEnd; ++a)
        start[at(static_cast<std::uint16_t>(a))] = static_cast<std::uint8_t>(a * 3);
    const std::string changes =
        "A A C A \"30\" RET X X X "               // console: HITE
        "C C D \"7\" RET L \"9\" RET X B B N X "  // computer: SPMEM, UNSIZE, MPMFLG, SHARE
        "E = [\"EXTRA\" RET] 4 1 X ";             // patching: EXTRA
    const Bytes fresh = fresh_sample();
    for (const char* answer : {"Y", "N"}) {
        const Bytes written = installed(start, changes + "C " + answer + " X X N");
        ASSERT_EQ(written.size(), start.size());
        EXPECT_TRUE(std::equal(written.begin(), written.begin() + at(label::UDATE), start.begin())) << answer;
        EXPECT_TRUE(std::equal(written.begin() + at(qx::userarea::kCopyEnd), written.end(),
                               start.begin() + at(qx::userarea::kCopyEnd)))
            << answer;
        if (std::string(answer) == "Y") {
            EXPECT_TRUE(std::equal(written.begin() + at(label::UDATE), written.begin() + at(qx::userarea::kCopyEnd),
                                   fresh.begin() + at(label::UDATE)));
        } else {
            Bytes changed = start;
            apply(changed, {{label::HITE, {30}},
                            {label::SPMEM, {7}},
                            {label::UNSIZE, word(9)},
                            {label::MPMFLG, {0x32}},
                            {label::SHARE, {0}},
                            {label::EXTRA, {0x41}}});
            EXPECT_EQ(written, changed);
        }
    }
}

// --- the CONFIG.SYS question ------------------------------------------------------

TEST_F(ComputerMenus, TheConfigSysCheckRunsOnlyAfterY) {
    // An empty `before` means that there is no CONFIG.SYS at the start, an empty `after` that
    // there must be none at the end. An empty file would be something else, hence the optionals.
    struct Case {
        const char* keys;
        std::optional<std::string> before;
        std::optional<std::string> after;
    };
    // After the question, and after the check, the computer menu: X leads
    // to the main menu, X to the closing screen.
    const std::vector<Case> cases = {
        {"C F N X X N", std::nullopt, std::nullopt},
        {"C F SPACE X X N", "FILES=\r\n", "FILES=\r\n"},
        {"C F Y C SPACE X X N", std::nullopt, std::string("FILES=20\r\n\x1A")},
        {"C F y C SPACE X X N", "FILES=\r\n", std::string("FILES=20\r\n\x1A")},
        {"C F Y C SPACE X X N", "FILES=30\r\n", "FILES=30\r\n"},
    };
    for (const Case& c : cases) {
        // The disk is shared by all cases, so the file of the one before has to go. Removing a
        // file that isn't there is no error for this call.
        std::filesystem::remove(disk.path() / "CONFIG.SYS");
        if (c.before) disk.write("CONFIG.SYS", Bytes(c.before->begin(), c.before->end()));
        // The check concerns CONFIG.SYS alone: in every case the program file must come back
        // unchanged.
        EXPECT_EQ(installed(program, c.keys), program) << c.keys;
        if (c.after) {
            const Bytes config = disk.read("CONFIG.SYS");
            EXPECT_EQ(std::string(config.begin(), config.end()), *c.after) << c.keys;
        } else {
            // Lists the whole disk, so a temporary file under another name would be found too.
            EXPECT_EQ(files(), std::vector<std::string>{"QX.EXE"}) << c.keys;
        }
    }
}

// --- the patch-file tools ---------------------------------------------------------

TEST_F(ComputerMenus, TheAutoPatcherThroughThePatchingMenu) {
    const std::string patches = "HITE=1E\rSPMEM=40\rQXFLG=4\r";
    disk.write("SET.PAT", Bytes(patches.begin(), patches.end()));
    InstallerRun r;
    const Bytes written = installed(program, "E A \"SET.PAT\" RET SPACE X X N", &r);
    EXPECT_NE(r.trace.find("Patching complete"), std::string::npos);
    Bytes expected = program;
    apply(expected, {{label::HITE, {0x1E}}, {label::SPMEM, {0x40}}, {label::QXFLG, {0x04}}});
    EXPECT_EQ(written, expected);
}

// The first run changes a byte, a word, the sharing bytes and the extra area, then saves twice: Y
// after the name saves everything, N asks for item names until an empty RET. The second run
// applies the full save to an untouched program.
TEST_F(ComputerMenus, SaveSettingsThenReadThemBackIntoAFreshCopy) {
    // The whole area from a changed installation, and one item.
    const Bytes changed = installed(program,
                                    "C C D \"7\" RET J \"8000\" RET X B B Y X E = [\"EXTRA+9\" RET] 5 A X "
                                    "B \"ALL.PAT\" RET Y SPACE B \"ONE.PAT\" RET N \"spmem\" RET RET SPACE X X N");
    const Bytes one = disk.read("ONE.PAT");
    // "SPMEM=07" and its line end are 10 characters, so 118 bytes of 0x1A fill the record of 128.
    // The item was typed in lower case and is written in capitals.
    EXPECT_EQ(std::string(one.begin(), one.end()), "SPMEM=07\r\n" + std::string(118, '\x1A'));
    ASSERT_TRUE(disk.exists("ALL.PAT"));
    // `installed` puts the untouched program back first but leaves ALL.PAT on the disk, so the
    // settings can come from the patch file alone.
    const Bytes applied = installed(program, "E A \"ALL.PAT\" RET SPACE X X N");
    EXPECT_EQ(applied, changed);
    // Without this, a first run that changed nothing would make the comparison above hold by
    // itself.
    EXPECT_NE(applied, program);
}

// Both saves happen in one run. The program file that `installed` returns is not needed; the call
// still checks that the keys finish the run.
TEST_F(ComputerMenus, SaveColorsAndSaveFunctionKeysFromTheConsoleMenus) {
    installed(program, "A D E \"COLORS.PAT\" RET SPACE X E B \"KEYS.PAT\" RET SPACE X X X N");
    const Bytes colors = disk.read("COLORS.PAT");
    const Bytes keys = disk.read("KEYS.PAT");
    EXPECT_EQ(std::string(colors.begin(), colors.end()).substr(0, 7), "VCOLOR=");
    // One record of 128 bytes, so the colours and their filling fit without starting a second.
    EXPECT_EQ(colors.size(), 128u);
    // The first 11 characters are the complete first line with its line end, so the function-key
    // save must begin with FUNDLY and its value FE.
    EXPECT_EQ(std::string(keys.begin(), keys.end()).substr(0, 11), "FUNDLY=FE\r\n");
}

}  // namespace
