// Settings from the shell on the built installer: --show against the menus'
// own screens, --show after --set, texts that need escapes, the refusals,
// the command-line errors, and --changed applied to a default file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/settings_table.h"
#include "tests/settings_run.h"

namespace qx::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string line_of(const std::string& text, const std::string& begins) {
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        if (line.starts_with(begins)) return line;
    }
    return "";
}

// The value of KEYS in --show's output.
std::string shown_value(const std::string& out, const std::string& keys) {
    const std::string line = line_of(out, keys + "=");
    return line.substr(keys.size() + 1, line.find("  # ") - keys.size() - 1);
}

class SettingsFromTheShell : public ::testing::Test {
protected:
    SettingsDisk disk;
};

// One setting of each kind: the menu's screen shows on the item's line (or,
// for a text, under the title) what --show prints.
TEST_F(SettingsFromTheShell, ShowOfADefaultFileAgreesWithTheMenusScreens) {
    struct Case {
        std::string keys;           // the setting
        std::string menu_keys;      // the keys to its menu
        std::string screen_begins;  // the screen line that shows it
        std::string screen_value;   // the value as the screen shows it
    };
    const std::vector<Case> cases{
        {"A.A.C.A", "A A C", "A  Height", "25"},
        {"C.C.J", "C C", "J  Dot command buffer", "500"},
        {"A.A.C.E", "A A C", "E  Cursor wrap", "OFF"},
        {"C.C.B", "C C", "B  Quillex resident", "OFF"},
        {"B.D.D", "B D", "D  NLQ/bidirectional", "ON"},
        {"B.D.G", "B D", "G  Strike-out character", "\"-\""},
        {"A.A.B", "A A", "Quillex is currently installed for:", "IBM PC Compatible"},
    };
    const SettingsRun shown = disk.run({"--show", "QX.EXE"});
    ASSERT_EQ(shown.status, 0) << shown.errors;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        disk.menu_run(c.menu_keys);
        const std::string row = line_of(disk.screen(), c.screen_begins);
        ASSERT_NE(row, "") << disk.screen();
        EXPECT_NE(row.find(c.screen_value), std::string::npos) << row;
        const std::string value = shown_value(shown.out, c.keys);
        if (value.starts_with('"') && !c.screen_value.starts_with('"'))
            EXPECT_EQ(value, "\"" + c.screen_value + "\"");
        else
            EXPECT_EQ(value, c.screen_value);
    }
}

TEST_F(SettingsFromTheShell, ShowPrintsEverySettingInMenuOrderInTheLineForm) {
    const SettingsRun shown = disk.run({"--show", "QX.EXE"});
    ASSERT_EQ(shown.status, 0) << shown.errors;
    EXPECT_EQ(line_of(shown.out, "A.A.C.A="),
              "A.A.C.A=25  # Installation Menu > Console Installation > Terminal Selection > Screen Sizing > Height "
              "(8 to 254)");
    std::size_t lines = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = shown.out.find('\n', start)) != std::string::npos; start = end + 1, ++lines)
        ASSERT_TRUE(shown.out.substr(start).starts_with(std::string(data::kSettings.at(lines).keys) + "="));
    EXPECT_EQ(lines, data::kSettings.size());
}

TEST_F(SettingsFromTheShell, ShowOfABranchAMenuWithoutSettingsAndAnUnknownPath) {
    const SettingsRun branch = disk.run({"--show=A.A.C", "QX.EXE"});
    EXPECT_EQ(branch.status, 0);
    EXPECT_EQ(branch.out.substr(0, 8), "A.A.C.A=");
    EXPECT_EQ(std::count(branch.out.begin(), branch.out.end(), '\n'), 5);
    const SettingsRun one = disk.run({"--show=a.a.c.b", "QX.EXE"});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 1);
    const SettingsRun none = disk.run({"--show=A.D", "QX.EXE"});  // Screen Patches: a letter menu
    EXPECT_EQ(none.status, 0) << none.errors;
    EXPECT_EQ(none.out, "");
    const SettingsRun unknown = disk.run({"--show=A.Z", "QX.EXE"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.errors, "qxinstal: --show=A.Z: no menu item has this key path\n");
    const SettingsRun half = disk.run({"--show=A.A.", "QX.EXE"});
    EXPECT_EQ(half.status, 2);
}

TEST_F(SettingsFromTheShell, ShowRefusesAProgramFileThatStartUpRefuses) {
    disk.disk.write("SHORT.EXE", Bytes(1000, 0x41));
    const SettingsRun shown = disk.run({"--show", "SHORT.EXE"});
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(shown.out, "");
    EXPECT_NE(shown.errors, "");
}

// What --set stores, read back by --show; texts that need escapes round-trip.
TEST_F(SettingsFromTheShell, ShowAfterSetGivesTheValueBack) {
    struct Case {
        std::string keys;
        std::string value;  // as given to --set
        std::string shown;  // as --show gives it back
    };
    const std::vector<Case> cases{
        {"A.A.C.A", "8", "8"},
        {"A.A.C.A", " 030", "30"},
        {"C.C.J", "8000", "8000"},
        {"A.A.C.E", "on", "ON"},
        {"D.C.A.D.B", "OFF", "OFF"},
        {"B.D.G", "\"\\\"\"", "\"\\\"\""},
        {"D.C.E.A", "\\", "\"\\\\\""},
        {"A.A.B", "\"a\\\"b\\\\c\\x01\\xfe\\x7F\"", ""},  // \x7F cannot be typed: refused below
        {"A.A.B", "\"a\\\"b\\\\c\\x01\\xFE\\x1B\\x80\"", "\"a\\\"b\\\\c\\x01\\xFE\\x1B\\x80\""},
        {"A.A.B", "say \"hi\"", "\"say \\\"hi\\\"\""},
        {"D.B.D.C", "\"\\x80\\xFF\"", "\"\\x80\\xFF\""},
        {"B.A.C", "ab-1", "\"AB-1\""},
        {"C.D.A", "", "\"\""},
        {"D.C.D.C", "\"4-2-1\"", "\"4-2-1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys + "=" + c.value);
        disk.make_sample("QX.EXE");
        const SettingsRun set = disk.run({"--set", c.keys + "=" + c.value, "QX.EXE"});
        if (c.shown.empty()) {
            EXPECT_EQ(set.status, 1);
            continue;
        }
        ASSERT_EQ(set.status, 0) << set.errors;
        const SettingsRun shown = disk.run({"--show=" + c.keys, "QX.EXE"});
        EXPECT_EQ(shown_value(shown.out, c.keys), c.shown);
        // What --show prints, --set takes back to the same bytes.
        const Bytes once = disk.file();
        ASSERT_EQ(disk.run({"--set", c.keys + "=" + c.shown, "QX.EXE"}).status, 0);
        EXPECT_EQ(disk.file(), once);
    }
}

TEST_F(SettingsFromTheShell, AnEmptyValueLeavesANumberAFlagAndACharacterAsTheyAre) {
    const Bytes before = disk.file();
    const SettingsRun set = disk.run({"--set", "A.A.C.A=", "--set", "A.A.C.E=", "--set", "B.D.G=", "QX.EXE"});
    EXPECT_EQ(set.status, 0) << set.errors;
    EXPECT_EQ(disk.file(), before);
}

TEST_F(SettingsFromTheShell, EveryRefusalNamesTheKeyPathTheValueAndWhatTheItemTakes) {
    struct Case {
        std::string assignment;
        std::string message;
    };
    const std::vector<Case> cases{
        {"A.A.C.A=300", "qxinstal: A.A.C.A: 300 is not from 8 to 254\n"},
        {"A.A.C.A=7", "qxinstal: A.A.C.A: 7 is not from 8 to 254\n"},
        {"A.A.C.A=abc", "qxinstal: A.A.C.A: abc is not a number from 8 to 254\n"},
        {"A.A.C.A=00025", "qxinstal: A.A.C.A: 00025 is not from 8 to 254 (its prompt takes 4 characters)\n"},
        {"C.C.L=65536", "qxinstal: C.C.L: 65536 is not from 0 to 30000\n"},
        {"A.A.C.E=yes", "qxinstal: A.A.C.E: yes is not ON or OFF\n"},
        {"B.D.G=ab", "qxinstal: B.D.G: ab is not 1 character\n"},
        {"B.A.C=ABCDEFG", "qxinstal: B.A.C: ABCDEFG is not at most 6 characters\n"},
        {"A.A.B=\"a\\x08\"", "qxinstal: A.A.B: \"a\\x08\" holds the byte \\x08, which its prompt cannot take\n"},
        {"A.A.B=\"open", "qxinstal: A.A.B: \"open lacks its closing quote\n"},
        {"A.A.B=\"a\"b", "qxinstal: A.A.B: \"a\"b goes on after its closing quote\n"},
        {"A.A.B=\"\\q\"", "qxinstal: A.A.B: \"\\q\" has an escape other than \\\", \\\\ and \\xNN\n"},
        {"Z.Z=1", "qxinstal: Z.Z: no menu item has this key path (qxinstal --show lists the settings)\n"},
        {"A.A.C=1",
         "qxinstal: A.A.C: this is the menu Screen Sizing, not a setting (--show=A.A.C lists its settings)\n"},
        {"B.B=1", "qxinstal: B.B: Driver Extraction is not a setting: it runs a tool of its own\n"},
        {"C.D.B=X", "qxinstal: C.D.B: Messages and menus file is not a setting: it runs a tool of its own\n"},
    };
    const Bytes before = disk.file();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        // A good --set before the refused one: all or nothing.
        const SettingsRun set = disk.run({"--set", "A.A.C.B=100", "--set", c.assignment, "--save", "s.pat", "QX.EXE"});
        EXPECT_EQ(set.status, 1);
        EXPECT_EQ(set.errors, c.message);
        EXPECT_EQ(disk.file(), before);
        EXPECT_FALSE(std::filesystem::exists(disk.disk.file("s.pat")));
    }
}

TEST_F(SettingsFromTheShell, CommandLineErrors) {
    const std::vector<std::vector<std::string>> cases{
        {"--changed", "QX.EXE"},
        {"--set", "A.A.C.A=9", "--changed", "QX.EXE"},
        {"--set", "A.A.C.A", "QX.EXE"},
        {"--set", "=9", "QX.EXE"},
        {"--keys", "k.txt", "--set", "A.A.C.A=9", "QX.EXE"},
        {"--keys", "k.txt", "--show", "QX.EXE"},
        {"--keys", "k.txt", "--save", "s.pat", "--changed", "QX.EXE"},
        {"--screen", "s.txt", "--show", "QX.EXE"},
        {"--show", "--set", "A.A.C.A=9", "QX.EXE"},
        {"--show", "--save", "s.pat", "QX.EXE"},
        {"--show", "--", "QX.EXE", "-L"},
        {"--set", "A.A.C.A=9", "--", "QX.EXE", "-X"},
        {"--show"},
    };
    const Bytes before = disk.file();
    for (const std::vector<std::string>& words : cases) {
        SCOPED_TRACE(words.front() + " " + words[1 % words.size()]);
        const SettingsRun r = disk.run(words);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.errors.find("(qxinstal --help lists the options)"), std::string::npos) << r.errors;
        EXPECT_EQ(disk.file(), before);
    }
}

// A valid value of each setting, drawn at random.
std::string random_value(const userarea::Setting& setting, std::mt19937& random) {
    const auto between = [&](unsigned low, unsigned high) {
        return std::uniform_int_distribution<unsigned>(low, high)(random);
    };
    switch (setting.kind) {
    case userarea::SettingKind::byte_number:
    case userarea::SettingKind::word_number: return std::to_string(between(setting.minimum, setting.maximum));
    case userarea::SettingKind::flag:
    case userarea::SettingKind::flag_bit: return between(0, 1) != 0 ? "ON" : "OFF";
    case userarea::SettingKind::character:
        return std::string(1, static_cast<char>(between('#', '~')));  // a raw value, so no quote first
    case userarea::SettingKind::text: break;
    }
    std::string text = "\"";
    const unsigned length = between(0, setting.maximum);
    for (unsigned i = 0; i < length; ++i) {
        const unsigned c = between(0x20, 0xFF);
        if (c == '"' || c == '\\' || c >= 0x7F) {
            constexpr char kHex[] = "0123456789ABCDEF";
            const unsigned byte = c == '"' || c == '\\' || c == 0x7F ? 0x1B : c;
            text += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
        } else {
            text += static_cast<char>(c);
        }
    }
    return text + "\"";
}

TEST_F(SettingsFromTheShell, ChangedTurnsADefaultFileIntoThisOne) {
    // A default file gives an empty file.
    const SettingsRun empty = disk.run({"--save", "-", "--changed", "QX.EXE"});
    EXPECT_EQ(empty.status, 0) << empty.errors;
    EXPECT_EQ(empty.out, "");

    std::mt19937 random(20240607);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        disk.make_sample("QX.EXE");
        disk.make_sample("FRESH.EXE");
        std::vector<std::string> words;
        for (int i = 0; i < 25; ++i) {
            const auto& setting =
                data::kSettings.at(std::uniform_int_distribution<std::size_t>(0, data::kSettings.size() - 1)(random));
            // Screen sizes at random would fail the screen checks of finishing.
            if (setting.keys.starts_with("A.A.C.")) continue;
            words.push_back("--set");
            words.push_back(std::string(setting.keys) + "=" + random_value(setting, random));
        }
        words.insert(words.end(), {"--save", "changed.pat", "--changed", "QX.EXE"});
        const SettingsRun set = disk.run(words);
        ASSERT_EQ(set.status, 0) << set.errors;
        const SettingsRun applied = disk.run({"--apply", "changed.pat", "FRESH.EXE"});
        ASSERT_EQ(applied.status, 0) << applied.errors;
        const SettingsRun whole = disk.run({"--save", "-", "QX.EXE"});
        const SettingsRun fresh = disk.run({"--save", "-", "FRESH.EXE"});
        EXPECT_EQ(fresh.out, whole.out);
        EXPECT_EQ(disk.run({"--show", "FRESH.EXE"}).out, disk.run({"--show", "QX.EXE"}).out);
        // And only what differs: a second --changed of the fresh file is the same text.
        const SettingsRun again = disk.run({"--save", "-", "--changed", "FRESH.EXE"});
        const Bytes first = disk.file("changed.pat");
        std::string first_text(first.begin(), first.end());
        while (!first_text.empty() && first_text.back() == 0x1A) first_text.pop_back();
        EXPECT_EQ(again.out, first_text);
    }
}

TEST_F(SettingsFromTheShell, SetGoesAfterEveryApplyAndWritesAnOutputCopy) {
    disk.disk.write("h.pat", Bytes{'H', 'I', 'T', 'E', '=', '1', 'E', '\r', '\n'});
    const SettingsRun set =
        disk.run({"--apply", "h.pat", "--set", "A.A.C.A=40", "--apply", "h.pat", "--output", "NEW.EXE", "QX.EXE"});
    ASSERT_EQ(set.status, 0) << set.errors;
    EXPECT_EQ(shown_value(disk.run({"--show=A.A.C.A", "NEW.EXE"}).out, "A.A.C.A"), "40");
    EXPECT_EQ(shown_value(disk.run({"--show=A.A.C.A", "QX.EXE"}).out, "A.A.C.A"), "25");
}

}  // namespace
}  // namespace qx::testing
