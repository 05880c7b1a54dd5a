// The printer branch end to end: the presets of the two printer lists, the
// printer name and driver abbreviation, the ports, busy handshaking, the
// printer defaults and the driver patch letter menus, each checked in the
// program file that a finished run writes.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "data/user_area_data.h"
#include "tests/installer_run.h"

namespace {

using qx::testing::Bytes;
using qx::testing::InstallerRun;

constexpr std::size_t at(std::uint16_t address) { return address + 0x200u; }
constexpr std::uint16_t kPrinterName = qx::userarea::label::PRNID;  // 40 bytes
constexpr std::uint16_t kDriver = qx::userarea::label::DEFPRN;      // 7 bytes
constexpr std::uint16_t kDevices = qx::userarea::label::LSTDEV;     // the primary, then the alternate output

// From each menu of the branch back to the closing screen, and finishing.
const std::string kFinishFromAList = " X X X X N";
const std::string kFinishFromTheInterface = " X X X N";
const std::string kFinishFromTheDefaults = " X X X N";

class PrinterDisk : public qx::testing::InstallerDisk {
public:
    PrinterDisk() {
        const qx::testing::ToolRun made = qx::testing::run_tool("qxsample", {"program", disk.file("QX.EXE")}, scratch);
        EXPECT_EQ(made.status, 0) << made.errors;
        program = disk.read("QX.EXE");
    }

    void put(std::uint16_t address, const std::string& bytes) {
        std::copy(bytes.begin(), bytes.end(), program.begin() + static_cast<std::ptrdiff_t>(at(address)));
    }
    static std::string text(const Bytes& file, std::uint16_t address, std::size_t length) {
        return std::string(file.begin() + static_cast<std::ptrdiff_t>(at(address)),
                           file.begin() + static_cast<std::ptrdiff_t>(at(address) + length));
    }

    // Runs `keys` on `program` as it stands; the written file must be
    // `program` with `changes` made, and nothing else.
    void expect_written(const std::string& keys, const std::vector<std::pair<std::uint16_t, std::string>>& changes) {
        disk.write("QX.EXE", program);
        const InstallerRun r = run(keys, {"QX"});
        ASSERT_EQ(r.status, 0) << keys << "\n" << r.errors << r.screen;
        Bytes expected = program;
        for (const auto& [address, bytes] : changes)
            std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<std::ptrdiff_t>(at(address)));
        const Bytes written = disk.read("QX.EXE");
        ASSERT_EQ(written.size(), expected.size()) << keys;
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(written[i], expected[i]) << keys << ": the byte of user-area address 0x" << std::hex << i - 0x200;
    }

    Bytes program;
};

class PrinterMenus : public ::testing::Test, public PrinterDisk {};

// --- the presets --------------------------------------------------------------

struct Preset {
    char list;  // '1' or '2'
    char key;
    std::string name;    // written to PRNID with CR, LF, 0x00
    std::string driver;  // written to DEFPRN with 0x00
};

const std::vector<Preset> kPresets = {
    {'1', 'A', "C.Itoh Prowriter", "C1550"},
    {'1', 'B', "Diablo 630 & 1610", "DIABLO"},
    {'1', 'C', "Epson FX80/100 or RX80/100", "FX80"},
    {'1', 'D', "Epson LX80", "LX80"},
    {'1', 'E', "Epson LQ-1500", "LQ1500"},
    {'1', 'F', "Epson MX80/100", "MX80"},
    {'1', 'G', "HP LaserJet, Portrait Mode", "HPLJET"},
    {'1', 'H', "HP LaserJet, Landscape Mode", "HPLAND"},
    {'1', 'I', "IBM Graphics Printer", "IBMGR"},
    {'1', 'J', "IBM Proprinter", "IBMPRO"},
    {'1', 'K', "Mannesmann Tally MT-160L", "MT160L"},
    {'1', 'L', "NEC Spinwriter", "SPINWR"},
    {'1', 'M', "NEC Spinwriter 3550", "SPIN50"},
    {'1', 'N', "NEC Pinwriter P2/3-3 or P2/3-6", "PINWRI"},
    {'1', 'O', "Okidata Plug and Play Printer", "OKIPNP"},
    {'1', 'P', "Okidata Microline 84 (Step 2)", "OKI84"},
    {'1', 'Q', "Okidata Models 92/93", "OKI92"},
    {'1', 'R', "Okidata Pacemark 2410", "OKIPM"},
    {'2', 'A', "Panasonic KX-P1090", "P1090"},
    {'2', 'B', "Qume Sprint Series", "QUME"},
    {'2', 'C', "Silver Reed EXP, Morrow MP Series", "SR550"},
    {'2', 'D', "Star Micronics Gemini-10X/15X", "GEM10X"},
    {'2', 'E', "Star Micronics Radix and SG Series", "STARLQ"},
    {'2', 'F', "Texas Instruments 855", "TI855"},
    {'2', 'G', "Toshiba 1340", "P1340"},
    {'2', 'H', "Toshiba 1351", "P1351"},
    {'2', 'I', "Toshiba 351", "P351"},
    {'2', 'J', "Draft Printer", "DRAFT"},
    {'2', 'K', "Typewriter Printer", "TYPEWR"},
    {'2', 'L', "Auto-Line Feed Printer", "AUTOLF"},
    {'2', 'M', "Simple Printer", "SIMPLE"},
    {'2', 'N', "Custom Printer", "CUSTOM"},
};

void PrintTo(const Preset& preset, std::ostream* out) {
    *out << "list " << preset.list << " " << preset.key << " (" << preset.name << ", " << preset.driver << ")";
}

// The keys from the main menu to a preset's list.
std::string to_list(char list) { return list == '1' ? "B A A" : "B A A 2"; }

class PresetChoice : public ::testing::TestWithParam<Preset>, public PrinterDisk {};

// PRNID and DEFPRN start as other texts of full length, so that every
// preset changes both and the bytes after its 0x00 must stay as they were.
TEST_P(PresetChoice, WritesTheNameAndTheDriverAndNothingElse) {
    const Preset& preset = GetParam();
    put(kPrinterName, std::string(37, 'n') + "\r\n" + std::string(1, '\0'));
    put(kDriver, std::string("OLDDRV") + std::string(1, '\0'));
    expect_written(
        to_list(preset.list) + " " + preset.key + kFinishFromAList,
        {{kPrinterName, preset.name + "\r\n" + std::string(1, '\0')}, {kDriver, preset.driver + std::string(1, '\0')}});
}

INSTANTIATE_TEST_SUITE_P(AllPresets, PresetChoice, ::testing::ValuesIn(kPresets),
                         [](const ::testing::TestParamInfo<Preset>& preset_info) {
                             std::string name =
                                 std::string("List") + preset_info.param.list + "_" + preset_info.param.key + "_";
                             for (const char c : preset_info.param.name)
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

TEST_F(PrinterMenus, TheListShowsTheNewPrinterAtOnceAndTheClosingScreenToo) {
    const InstallerRun list = run("B A A C", {"QX"});
    EXPECT_NE(list.screen.find("Current printer:  Epson FX80/100 or RX80/100\n"), std::string::npos) << list.screen;
    EXPECT_NE(list.screen.find("List of Printers #1"), std::string::npos);
    const InstallerRun closing = run("B A A 2 N X X X X", {"QX"});
    EXPECT_NE(closing.screen.find("\nCustom Printer\n"), std::string::npos) << closing.screen;
}

TEST_F(PrinterMenus, EachListsOwnNumberIsAWrongKeyThatShowsTheSameList) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"B A A 1 SPACE", "List of Printers #1"},
        {"B A A 2 2 SPACE", "List of Printers #2"},
    };
    for (const auto& [keys, title] : cases) {
        const InstallerRun r = run(keys, {"QX"});
        EXPECT_NE(r.trace.find("not on the menu"), std::string::npos) << keys;
        EXPECT_EQ(r.screen.rfind(title, 0), 0u) << keys << "\n" << r.screen;
    }
    const InstallerRun back = run("B A A 2 1 X", {"QX"});
    EXPECT_EQ(back.screen.rfind("Printer Selection", 0), 0u) << back.screen;
}

// --- the name and the driver typed in -------------------------------------------

TEST_F(PrinterMenus, ThePrinterNameAndTheDriverAbbreviation) {
    const std::string nul(1, '\0');
    const std::string thirty_seven(37, 'p');
    struct Case {
        std::string keys;  // from the printer selection menu
        std::uint16_t address;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {"B N", kPrinterName, "Draft Printer\r\n" + nul},
        {"B Y \"Daisy 3\" RET", kPrinterName, "Daisy 3\r\n" + nul},
        {"B Y RET", kPrinterName, "\r\n" + nul},
        // The 38th character is refused by line input.
        {"B Y \"" + thirty_seven + "q\" RET", kPrinterName, thirty_seven + "\r\n" + nul},
        {"C N", kDriver, "DRAFT" + nul},
        // Stored as typed, capitalised when finishing; at most 6 characters.
        {"C Y \"lq1500x\" RET", kDriver, "LQ1500" + nul},
        {"C Y \"ti\" RET", kDriver, "TI" + nul + "FT" + nul},
    };
    for (const Case& c : cases) {
        disk.write("QX.EXE", program);
        const InstallerRun r = run("B A " + c.keys + " X X X N", {"QX"});
        EXPECT_EQ(r.status, 0) << c.keys << r.errors;
        EXPECT_EQ(text(disk.read("QX.EXE"), c.address, c.stored.size()), c.stored) << c.keys;
    }
}

// --- ports ------------------------------------------------------------------------

struct PortCase {
    std::string keys;  // in the port selection menu
    std::string primary_and_alternate;
};

TEST_F(PrinterMenus, PortLettersWriteTheirDeviceCode) {
    // Neither byte starts as a device code, so each change shows.
    put(kDevices, "\x55\x66");
    const std::vector<PortCase> cases = {
        {"A", "\xFF\x66"},
        {"B", std::string("\x00\x66", 2)},
        {"C", "\x01\x66"},
        {"D", "\x02\x66"},
        {"E", "\x03\x66"},
        {"F", "\x11\x66"},
        {"G", "\x12\x66"},
        {"H", "\x55\xFF"},
        {"I", std::string("\x55\x00", 2)},
        {"J", "\x55\x01"},
        {"K", "\x55\x02"},
        {"L", "\x55\x03"},
        {"M", "\x55\x11"},
        {"N", "\x55\x12"},
        // After a primary letter the screen points at the alternate byte again.
        {"C N", "\x01\x12"},
        {"N C", "\x01\x12"},
        {"A ? SPACE H", "\xFF\xFF"},
    };
    for (const PortCase& c : cases)
        expect_written("B E A " + c.keys + " X" + kFinishFromTheInterface, {{kDevices, c.primary_and_alternate}});
}

// --- busy handshaking ---------------------------------------------------------------

TEST_F(PrinterMenus, BusyHandshakingItems) {
    expect_written(
        "B E B B Y C Y D \"1\" RET E \"0\" RET F \"65535\" RET X" + kFinishFromTheInterface,
        {{0x046D, "\xFF"}, {0x046E, "\xFF"}, {0x046F, "\x01"}, {0x0496, std::string(1, '\0')}, {0x0463, "\xFF\xFF"}});
    // Characters before ETX/ACK start at 1; the delay at 0 but stops at 255.
    disk.write("QX.EXE", program);
    const InstallerRun r = run("B E B D \"0\" RET RET E \"256\" RET RET", {"QX"});
    EXPECT_NE(r.trace.find("1-255"), std::string::npos);
    EXPECT_NE(r.trace.find("0-255"), std::string::npos);
}

// --- printer defaults ---------------------------------------------------------------

TEST_F(PrinterMenus, EveryPrinterDefaultInOneRun) {
    expect_written(
        "B D A Y B Y C Y D Y E Y F Y G \"*\" RET H \"21\" RET I \"22\" RET J \"23\" RET K \"24\" RET "
        "L \"25\" RET M \"26\" RET" +
            kFinishFromTheDefaults,
        {{0x0465, "\xFF\xFF\xFF"},                 // PPAUSE, PFFEED, PNODOC
         {0x0818, std::string(2, '\0') + "\xFF"},  // .bp and .uj were ON, .ul OFF
         {0x04BC, "*"},
         {0x081B, "\x15\x16\x17\x18\x1A\x19"}});  // 0x081F is the roll (M), 0x0820 the height (L)
}

TEST_F(PrinterMenus, EveryWidthAndHeightOfThePrinterDefaultsStartsAtOne) {
    std::string keys = "B D";
    // Each 0 is refused with the range message, and RETURN then keeps the value.
    for (const char item : std::string("HIJKLM")) keys += std::string(" ") + item + " \"0\" RET RET";
    expect_written(keys + kFinishFromTheDefaults, {});
}

// --- the driver patch letter menus ---------------------------------------------------

struct LetterCase {
    std::string keys;  // from the main menu to the item editor
    std::uint16_t address;
    std::string menu_after;  // the title of the menu that follows the editor
    std::string finish;      // from that menu to the end
};

TEST_F(PrinterMenus, DriverPatchLettersEditTheirItems) {
    const std::vector<LetterCase> cases = {
        {"B C A A", 0x0498, "Custom Print Controls and Printer Initialisation", " X X X X N"},
        {"B C A G", 0x04BD, "Custom Print Controls and Printer Initialisation", " X X X X N"},
        {"B C A L", 0x05F7, "Custom Print Controls and Printer Initialisation", " X X X X N"},
        {"B C B A", 0x04C3, "CUSTOM and SIMPLE Driver Controls #1", " X X X X N"},
        {"B C B O", 0x0517, "CUSTOM and SIMPLE Driver Controls #1", " X X X X N"},
        {"B C B 2 A", 0x051D, "CUSTOM and SIMPLE Driver Controls #2", " X X X X N"},
        {"B C B 2 1 2 O", 0x0597, "CUSTOM and SIMPLE Driver Controls #2", " X X X X N"},
        {"B C = \"ULINI\" RET", 0x0484, "Driver Patches", " X X X N"},
        // The special I/O letters come back to the interface menu.
        {"B E C E", 0x05F7, "Printer Interface", " X X X N"},
        {"B E C = \"ULSTI\" RET", 0x0479, "Printer Interface", " X X X N"},
    };
    for (const LetterCase& c : cases) {
        disk.write("QX.EXE", program);
        const InstallerRun shown = run(c.keys + " \"ab\" X", {"QX"});
        EXPECT_EQ(shown.screen.rfind(c.menu_after, 0), 0u) << c.keys << "\n" << shown.screen;
        expect_written(c.keys + " \"ab\" X" + c.finish, {{c.address, "\xAB"}});
    }
}

TEST_F(PrinterMenus, AWrongKeyInALetterMenuLeadsToItsParent) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"B C A ? SPACE", "Driver Patches"},
        {"B C B 1 SPACE", "Driver Patches"},
        {"B C B 2 2 SPACE", "Driver Patches"},
        {"B E C ? SPACE", "Printer Interface"},
    };
    for (const auto& [keys, parent] : cases) {
        const InstallerRun r = run(keys, {"QX"});
        EXPECT_NE(r.trace.find("not on the menu"), std::string::npos) << keys;
        EXPECT_EQ(r.screen.rfind(parent, 0), 0u) << keys << "\n" << r.screen;
    }
}

// --- the printer interface routines reached through the menus -----------------

// The port screen names both output devices, whatever the bytes hold.
TEST_F(PrinterMenus, ThePortScreenNamesBothDevices) {
    struct Case {
        std::string codes;
        const char* primary;
        const char* alternate;
    };
    const Case cases[] = {
        {"\xFF\x11", "LST", "COM1"},
        {std::string("\x00\x03", 2), "AUX", "LPT3"},
        {"\x02\x12", "LPT2", "COM2"},
        {"\x55\x01", "unknown (55 hex)", "LPT1"},
    };
    for (const Case& c : cases) {
        put(kDevices, c.codes);
        disk.write("QX.EXE", program);
        const InstallerRun r = run("B E A", {"QX"});
        EXPECT_TRUE(r.shows(std::string("Primary printer output:  ") + c.primary)) << r.screen;
        EXPECT_TRUE(r.shows(std::string("Alternate printer output:  ") + c.alternate)) << r.screen;
    }
}

// Busy handshaking's A switches the busy test between its two forms; the
// hook is OFF only when it starts with 0x0C, so a routine of the user's is ON.
TEST_F(PrinterMenus, TheBusyTestSwitchFromEachState) {
    constexpr std::uint16_t kHook = qx::userarea::label::ULOSTA;
    const std::string on = "\x90\x90\xC3";
    const std::string off = "\x0C\xFF\xC3";
    struct Case {
        std::string before;
        const char* answer;
        std::string after;
    };
    const Case cases[] = {
        {on, "Y", off},
        {off, "Y", on},
        {"\xE9\x34\x12", "Y", off},                 // a routine of the user's
        {std::string("\x0C\x00\x00", 3), "Y", on},  // 0x0C alone counts as OFF
        {on, "N", on},
        {off, "N", off},
    };
    for (const Case& c : cases) {
        put(kHook, c.before);
        expect_written(std::string("B E B A ") + c.answer + " X" + kFinishFromTheInterface, {{kHook, c.after}});
    }
}

// Item B of the printer menu runs the driver extraction on an overlay of the
// drive, and comes back to the printer menu.
TEST_F(PrinterMenus, DriverExtractionIsReachedFromThePrinterMenu) {
    const qx::testing::ToolRun made =
        qx::testing::run_tool("qxsample", {"overlay", disk.file("QXPRINT.OVR"), "3"}, scratch);
    ASSERT_EQ(made.status, 0) << made.errors;
    const Bytes old_overlay = disk.read("QXPRINT.OVR");
    disk.write("QX.EXE", program);
    const InstallerRun r = run("B B \"QXPRINT.OVR\" RET \"2\" RET SPACE X X N", {"QX"});
    ASSERT_EQ(r.status, 0) << r.errors << r.screen;
    EXPECT_NE(r.trace.find("The new printer overlay is complete."), std::string::npos) << r.trace;
    EXPECT_EQ(disk.read("QXPRINT.BAK"), old_overlay);
    EXPECT_LT(disk.read("QXPRINT.OVR").size(), old_overlay.size());
    EXPECT_EQ(disk.read("QX.EXE"), program);
}

}  // namespace
