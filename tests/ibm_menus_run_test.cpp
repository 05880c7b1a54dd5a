// The IBM PC module through the menus of the built installer: the terminal
// menu's choices and preset as they reach the written program file, its
// help without a help file, and the first screens of the function key and
// colour editors as the console menu's B and C show them.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/user_area_data.h"
#include "tests/ibm_all_defaults.h"
#include "tests/installer_run.h"

namespace {

using qx::testing::Bytes;
using qx::testing::InstallerRun;

constexpr std::size_t at(std::uint16_t address) { return address + 0x200u; }
constexpr std::uint16_t kIbmFlags = qx::userarea::label::IBMFLG;
constexpr std::uint16_t kTerminalName = qx::userarea::label::CRTID;
constexpr std::uint16_t kMorpat = qx::userarea::label::MORPAT;
constexpr std::uint16_t kColours = qx::userarea::label::VCOLOR;

// One snapshot of a trace made with --attrs: the header, 25 rows of text and
// the attribute of every cell.
struct Snapshot {
    std::string header;
    std::vector<std::string> text;
    std::vector<std::string> attributes;  // two hex digits a cell

    // The text from `column` on, `length` characters, blanks past the row's end.
    std::string text_at(int row, int column, std::size_t length) const {
        std::string line = text.at(static_cast<std::size_t>(row));
        line.resize(std::max(line.size(), static_cast<std::size_t>(column) + length), ' ');
        return line.substr(static_cast<std::size_t>(column), length);
    }
    int attribute(int row, int column) const {
        return std::stoi(attributes.at(static_cast<std::size_t>(row)).substr(static_cast<std::size_t>(column) * 2, 2),
                         nullptr, 16);
    }
    // The one attribute of `length` cells from `column`, or -1 if they differ.
    int attribute_of(int row, int column, int length) const {
        const int first = attribute(row, column);
        for (int c = column; c < column + length; ++c)
            if (attribute(row, c) != first) return -1;
        return first;
    }
};

std::vector<Snapshot> snapshots_with_attributes(const std::string& trace) {
    std::vector<Snapshot> all;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("--- ")) continue;
        Snapshot snapshot{line, {}, {}};
        for (int row = 0; row < 25 && std::getline(lines, line); ++row) snapshot.text.push_back(line);
        for (int row = 0; row < 25 && std::getline(lines, line); ++row) snapshot.attributes.push_back(line);
        if (snapshot.attributes.size() == 25) all.push_back(snapshot);
    }
    return all;
}

// The index of the first snapshot from `from` on whose text holds `part`;
// the number of snapshots when there is none.
std::size_t first_showing(const std::vector<Snapshot>& all, const std::string& part, std::size_t from = 0) {
    for (std::size_t i = from; i < all.size(); ++i)
        for (const std::string& row : all[i].text)
            if (row.find(part) != std::string::npos) return i;
    return all.size();
}

Bytes bytes_at(const Bytes& file, std::uint16_t address, std::size_t count) {
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(at(address)),
                 file.begin() + static_cast<std::ptrdiff_t>(at(address) + count));
}

class IbmMenus : public ::testing::Test, public qx::testing::InstallerDisk {
protected:
    IbmMenus() {
        const qx::testing::ToolRun made = qx::testing::run_tool("qxsample", {"program", disk.file("QX.EXE")}, scratch);
        EXPECT_EQ(made.status, 0) << made.errors;
        program = disk.read("QX.EXE");
    }

    // Puts `bytes` into the program file at a user-area address.
    void put(std::uint16_t address, const Bytes& bytes) {
        std::copy(bytes.begin(), bytes.end(), program.begin() + static_cast<std::ptrdiff_t>(at(address)));
    }

    // The first screen that shows `part` in a run of `keys` with --attrs:
    // an editor's, reached from the console menu, whose leaving key must
    // lead back there; the run finishes with the program file unchanged.
    std::optional<Snapshot> first_editor_screen(const std::string& keys, const std::string& part) {
        disk.write("QX.EXE", program);
        host_options = {"--attrs"};
        const InstallerRun r = run(keys, {"QX"});
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(disk.read("QX.EXE"), program);
        const std::vector<Snapshot> all = snapshots_with_attributes(r.trace);
        const std::size_t index = first_showing(all, part);
        if (index == all.size()) {
            ADD_FAILURE() << "no screen shows " << part << "\n" << r.trace;
            return std::nullopt;
        }
        EXPECT_LT(first_showing(all, "Console Installation", index + 1), all.size())
            << "leaving the editor goes back to the console menu";
        return all[index];
    }

    Bytes program;
};

TEST_F(IbmMenus, TheTerminalMenuScreenIsPlainTextLineByLine) {
    const InstallerRun r = run("A A A", {"QX"});
    const std::vector<std::string> expected = {
        "Terminal Menu",
        "",
        "A  IBM Compatible using video RAM directly.  (Fastest way to display",
        "   characters on highly IBM compatible machines.)",
        "",
        "B  IBM Compatible using ROM BIOS calls only.  (Removes \"snow\" from some",
        "   screens, but is slower.  Also used for 25% IBM compatible machines.)",
        "",
        "C  Set all IBM screen and function key defaults",
        "",
        "X  Done with this menu",
        "?  Help",
        "",
        "Enter your menu selection...",
    };
    std::vector<std::string> shown;
    std::istringstream lines(r.screen);
    for (std::string line; std::getline(lines, line);) shown.push_back(line);
    while (!shown.empty() && shown.back().empty()) shown.pop_back();
    EXPECT_EQ(shown, expected);
}

// Every field that the preset writes holds something else before, so that
// each entry shows in the written file; every other byte stays as it was.
TEST_F(IbmMenus, TheIbmPresetReachesTheProgramFileByteForByte) {
    const std::vector<qx::testing::PresetWrite> writes = qx::testing::ibm_all_defaults();
    ASSERT_EQ(writes.size(), 41u);
    // The fill leaves a scroll width and a directory size that FINISH would
    // refuse: the preset must mend them.
    for (const qx::testing::PresetWrite& write : writes) put(write.address, Bytes(write.bytes.size(), 0xA5));
    disk.write("QX.EXE", program);
    const InstallerRun r = run("A A A C X X X N", {"QX"});
    ASSERT_EQ(r.status, 0) << r.errors << r.screen;
    Bytes expected = program;
    for (const qx::testing::PresetWrite& write : writes)
        std::copy(write.bytes.begin(), write.bytes.end(),
                  expected.begin() + static_cast<std::ptrdiff_t>(at(write.address)));
    const Bytes written = disk.read("QX.EXE");
    for (const qx::testing::PresetWrite& write : writes)
        EXPECT_EQ(bytes_at(written, write.address, write.bytes.size()), write.bytes) << std::hex << write.address;
    EXPECT_EQ(written, expected);
}

// Each choice comes back to terminal selection, which shows the name it
// left; the last choice decides the flags and the name. Lower-case keys
// choose as capitals do.
TEST_F(IbmMenus, TheChoicesOneAfterAnother) {
    struct Case {
        std::vector<std::string> choices;
        std::uint8_t flags;
        const Bytes& name;
    };
    const std::vector<Case> cases = {
        {{"A"}, 0x07, qx::testing::kVideoRamName},
        {{"b"}, 0x01, qx::testing::kRomBiosName},
        {{"B", "C"}, 0x07, qx::testing::kVideoRamName},
        {{"c", "b"}, 0x01, qx::testing::kRomBiosName},
        {{"A", "B", "C", "a"}, 0x07, qx::testing::kVideoRamName},
    };
    put(kIbmFlags, {0x00});
    put(kTerminalName, {'Z', '-', '1', '9', '\r', '\n', 0});
    for (const Case& c : cases) {
        disk.write("QX.EXE", program);
        std::string keys = "A A";
        std::vector<std::string> names_shown = {"Z-19"};
        for (const std::string& choice : c.choices) {
            keys += " A " + choice;
            names_shown.push_back(choice == "b" || choice == "B" ? "IBM PC ROM Compatible" : "IBM PC Compatible");
        }
        const InstallerRun r = run(keys + " X X X N", {"QX"});
        ASSERT_EQ(r.status, 0) << keys << r.errors;
        std::vector<std::string> shown;
        const std::string intro = "installed for:  ";
        for (std::size_t p = r.trace.find(intro); p != std::string::npos; p = r.trace.find(intro, p + 1)) {
            const std::size_t start = p + intro.size();
            shown.push_back(r.trace.substr(start, r.trace.find('\n', start) - start));
        }
        EXPECT_EQ(shown, names_shown) << keys;
        const Bytes written = disk.read("QX.EXE");
        EXPECT_EQ(written[at(kIbmFlags)], c.flags) << keys;
        EXPECT_EQ(bytes_at(written, kTerminalName, c.name.size()), c.name) << keys;
    }
}

TEST_F(IbmMenus, XAndWrongKeysInTheTerminalMenu) {
    disk.write("QX.EXE", program);
    const InstallerRun r = run("A A A Q SPACE X X X X N", {"QX"});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.trace.find("Enter your menu selection...Q"), std::string::npos);
    EXPECT_NE(r.trace.find("not on the menu"), std::string::npos);
    EXPECT_EQ(disk.read("QX.EXE"), program);
}

// A copy of the installer with no help file beside it, and none on drive C:
// the terminal menu's help is the module's own, while terminal selection's
// help is not available.
TEST_F(IbmMenus, TheTerminalMenusHelpNeedsNoHelpFile) {
    namespace fs = std::filesystem;
    fs::create_directory(scratch.path() / "bin");
    installer_path = (scratch.path() / "bin" / "qxinstal").string();
    fs::copy_file(std::string(QX_BUILD_DIR) + "/qxinstal", installer_path);
    disk.write("QX.EXE", program);
    const InstallerRun r = run("A A A ? SPACE X ? SPACE", {"QX"});
    EXPECT_EQ(r.status, 3) << r.errors;
    const std::size_t help = r.trace.find("Terminal Menu - Help");
    ASSERT_NE(help, std::string::npos) << r.trace;
    EXPECT_NE(r.trace.find("Enter your menu selection...", help), std::string::npos) << "the menu after its help";
    const std::size_t not_available = r.trace.find("Help is not available");
    ASSERT_NE(not_available, std::string::npos) << "a help file was found after all";
    EXPECT_GT(not_available, help);
    EXPECT_NE(r.trace.find("Terminal Selection", not_available), std::string::npos);
}

TEST_F(IbmMenus, TheFunctionKeyEditorsFirstScreenFromTheConsoleMenu) {
    const std::optional<Snapshot> shown = first_editor_screen("A B X X X N", "Remaining");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->header, "--- wait 3 row 4 col 16") << "the cursor on F1";

    const std::vector<std::pair<int, std::string>> texts = {
        {0, "Use the arrow keys to move to the function key to be displayed or changed,"},
        {1, "and then type the RETURN key.  When all done, type X.  To turn on-screen"},
        {2, "funcion key labels on and off, type L."},
        {6, "Highlighted"},
        {7, "if already"},
        {8, "defined."},
        {10, "Remaining"},
        {11, "space: 135"},
    };
    for (const auto& [row, text] : texts) {
        EXPECT_EQ(shown->text_at(row, 0, text.size()), text) << row;
        EXPECT_EQ(shown->attribute_of(row, 0, static_cast<int>(text.size())), 0x07) << row;
    }
    // By default F1 to F10 and Shift+F1 to Shift+F10 are defined.
    struct Kind {
        const char* prefix;
        int column;
        int attribute;
    };
    for (const Kind& kind :
         {Kind{"", 16, 0x0F}, Kind{"Ctrl+", 26, 0x07}, Kind{"Shift+", 40, 0x0F}, Kind{"Alt+", 56, 0x07}}) {
        for (int n = 1; n <= 10; ++n) {
            const std::string name = std::string(kind.prefix) + "F" + std::to_string(n);
            const int length = static_cast<int>(name.size());
            EXPECT_EQ(shown->text_at(3 + n, kind.column, name.size() + 1), name + " ") << name;
            EXPECT_EQ(shown->attribute_of(3 + n, kind.column, length), kind.attribute) << name;
            EXPECT_EQ(shown->attribute(3 + n, kind.column + length), 0x07) << name << ": only the name is highlighted";
        }
    }
    // The label lines on the two bottom rows: each slot's marker in normal
    // video, its label in reverse.
    EXPECT_EQ(shown->text_at(24, 0, 16), "1Help   2Undo   ");
    for (const int row : {23, 24})
        for (int column = 0; column < 79; ++column)
            EXPECT_EQ(shown->attribute(row, column), column % 8 == 0 ? 0x07 : 0x70) << row << "," << column;
}

TEST_F(IbmMenus, TheColourEditorsFirstScreenFromTheConsoleMenu) {
    const std::optional<Snapshot> shown = first_editor_screen("A C ESC X X N", "Italics/color");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->header, "--- wait 3 row 14 col 18") << "the cursor on Normal text's Character";

    struct Text {
        int row;
        int column;
        std::string text;
    };
    const std::vector<Text> texts = {
        {0, 0, "Use the arrow keys to move the cursor to the color you wish to change"},
        {1, 0, "and type a function key to select a color as follows:"},
        {3, 8, "F1 black"},
        {3, 22, "F2 blue"},
        {3, 37, "F3 green"},
        {3, 52, "F4 cyan"},
        {4, 8, "F5 red"},
        {4, 22, "F6 magenta"},
        {4, 37, "F7 yellow"},
        {4, 52, "F8 white"},
        {6, 0, "After picking a color you may also toggle it as bold or blinking"},
        {7, 0, "with two additional function keys:"},
        {9, 8, "F9 bold"},
        {9, 22, "F10 blink"},
        {11, 0, "Note that you may see interdependencies as you make changes."},
        {13, 18, "Character"},
        {13, 37, "Background"},
        {13, 56, "Example"},
        {23, 0, "Type the ESC key to quit without making changes, or X when done."},
    };
    for (const Text& t : texts) {
        EXPECT_EQ(shown->text_at(t.row, t.column, t.text.size()), t.text) << t.text;
        EXPECT_EQ(shown->attribute_of(t.row, t.column, static_cast<int>(t.text.size())), 0x07) << t.text;
    }
    // The default colours: each kind's name, its colours in fields of 18
    // columns, and its sample in the kind's own attribute.
    struct Row {
        std::string kind;
        std::string character;
        int attribute;
    };
    const std::vector<Row> rows = {
        {"Normal text", "white", 0x07},        {"Strike-out", "white+bold", 0x0F},
        {"Errors", "white+blink", 0x87},       {"Underline", "blue", 0x01},
        {"Subscript", "white+bold", 0x0F},     {"Superscript", "white+bold", 0x0F},
        {"Bold & double", "white+bold", 0x0F}, {"Italics/color", "white+bold", 0x0F},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = 14 + static_cast<int>(i);
        const Row& expected = rows[i];
        EXPECT_EQ(shown->text_at(row, 3, expected.kind.size()), expected.kind);
        EXPECT_EQ(shown->text_at(row, 18, 18), expected.character + std::string(18 - expected.character.size(), ' '))
            << expected.kind;
        EXPECT_EQ(shown->text_at(row, 37, 18), "black" + std::string(13, ' ')) << expected.kind;
        EXPECT_EQ(shown->attribute_of(row, 18, 37), 0x07) << expected.kind;
        EXPECT_EQ(shown->text_at(row, 56, 11), "Abcde 12345") << expected.kind;
        EXPECT_EQ(shown->attribute_of(row, 56, 11), expected.attribute) << expected.kind;
    }
}

// The editors' changes, made through the console menu, are in the file that
// FINISH writes: F1 becomes ^K^D (its old entry goes, the new one ends the
// part) and Underline red on black.
TEST_F(IbmMenus, TheEditorsChangesReachTheProgramFile) {
    disk.write("QX.EXE", program);
    const InstallerRun r = run("A B RET Y ^K ^D END END X C DOWN DOWN DOWN F5 X X X N", {"QX"});
    ASSERT_EQ(r.status, 0) << r.errors << r.screen;
    const Bytes written = disk.read("QX.EXE");
    const Bytes old_part = bytes_at(program, kMorpat, 120);
    ASSERT_EQ(Bytes(old_part.begin(), old_part.begin() + 5), (Bytes{0x02, 0x00, 0x3B, 0x01, 0x0A}));
    Bytes new_part(old_part.begin() + 5, old_part.begin() + 117);
    new_part.insert(new_part.end(), {0x02, 0x00, 0x3B, 0x02, 0x0B, 0x04, 0x00, 0x00, 0x00});
    EXPECT_EQ(bytes_at(written, kMorpat, new_part.size()), new_part);
    Bytes colours = bytes_at(program, kColours, 24);
    colours[8] = 0xF8;
    colours[9] = 0x04;
    EXPECT_EQ(bytes_at(written, kColours, 24), colours);
}

}  // namespace
