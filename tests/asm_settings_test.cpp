// The settings table's checks in qxasm: an item reached from the
// Installation Menu that looks like a setting but that the table cannot
// describe is an error at its line.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/qxasm_run.h"

namespace {

using qx::testing::assemble;
using qx::testing::Assembly;
using qx::testing::Source;
using qx::testing::TempFolder;

// The bad items name HITE, QXFLG and DEFUSR, so those names have to be defined here. Without them
// an item would be refused for an unknown name before its own mistake could count.
const Source kLayout{"layout.qxu",
                     "field UDATE 0x0117 5 1 0x54\n"
                     "field HITE 0x01E6 25\n"
                     "field WID 0x01E7 80\n"
                     "field QXFLG 0x01E8\n"
                     "field DEFUSR 0x0756\n"};

// The item A leads to `fields`, which bad.qxm defines, and bad.qxm leads back to main_menu, which
// is defined here. The two sources therefore need each other, and this link is what makes the bad
// item reachable from the Installation Menu.
const Source kFrame{"zz_frame.qxm",
                    "menu_frame\n"
                    "    help_line \"Help\"\n"
                    "    address_line \"Patch\"\n"
                    "    prompt NEWLINE \"Go: \"\n"
                    "    wrong_key wrong\n"
                    "    menu_columns 10 20\n"
                    "    value_column 30\n"
                    "script wrong\n"
                    "    RETURN\n"
                    "menu main_menu \"Installation Menu\"\n"
                    "    back main_menu \"Done\"\n"
                    "    A \"Fields\" fields\n"};

struct BadItem {
    const char* name;
    std::string item;    // line 4 of bad.qxm, an item of the field menu reached by A
    std::string phrase;  // what the message must say
};
// googletest finds this by argument lookup, so it has to stay in the namespace of BadItem. A
// failed case is then shown by its name.
void PrintTo(const BadItem& c, std::ostream* os) { *os << c.name; }

class SettingsTableRefusal : public ::testing::TestWithParam<BadItem> {};

TEST_P(SettingsTableRefusal, NamesTheItemsLine) {
    const TempFolder folder;
    const std::string source =
        "# fields\nfield_menu fields \"Fields\"\n    back main_menu \"Back\"\n" + GetParam().item + "\n";
    const Assembly assembly = assemble(folder, {kLayout, {"bad.qxm", source}, kFrame});
    EXPECT_EQ(assembly.run.status, 1);
    EXPECT_NE(assembly.run.errors.find("bad.qxm:4: error: "), std::string::npos) << assembly.run.errors;
    EXPECT_NE(assembly.run.errors.find(GetParam().phrase), std::string::npos) << assembly.run.errors;
    EXPECT_FALSE(assembly.any_output);
}

// Each item is meant to be wrong in one way. For example 8 254 is a good pair of limits in the
// first case, where the editor does not fit the shown value, while 254 8 is the mistake itself in
// the third.
INSTANTIATE_TEST_SUITE_P(
    Items, SettingsTableRefusal,
    ::testing::Values(
        BadItem{"ByteShownAsAWord", "    A \"Height\" WORDVAL HITE EDITBYTE 8 254",
                "EDITBYTE edits what BYTEVAL shows"},
        BadItem{"FlagShownAsANumber", "    A \"Wrap\" BYTEVAL HITE TOGGLE", "TOGGLE edits what ONOFF shows"},
        BadItem{"LimitsTheWrongWayRound", "    A \"Height\" BYTEVAL HITE EDITBYTE 254 8", "the wrong way round"},
        BadItem{"ABitOfAnotherMask", "    A \"Bit\" BITVAL 0x02 QXFLG TOGGLEBIT 0x04", "TOGGLEBIT switches"},
        BadItem{"ATextOfNoCharacters", "    A \"Path\" HEXNUM DEFUSR EDITSTR 0 counted", "takes 1 to 80"},
        BadItem{"NoSettingsEditor", "    A \"Pointer\" HEXNUM HITE SETPTR", "no setting's editor"}),
    [](const ::testing::TestParamInfo<BadItem>& param) { return std::string(param.param.name); });

TEST(SettingsTable, AStanzaThatEditsTwoTextsIsRefusedAtItsItem) {
    const TempFolder folder;
    const std::string source =
        "# fields\nfield_menu fields \"Fields\"\n    back main_menu \"Back\"\n"
        "    A \"Both\" HEXNUM DEFUSR both\n"
        "both:\n    INPUTSTR DEFUSR 8 counted\n    INPUTSTR HITE 2 text0\n    GOTO fields\n";
    const Assembly assembly = assemble(folder, {kLayout, {"bad.qxm", source}, kFrame});
    EXPECT_EQ(assembly.run.status, 1);
    EXPECT_NE(assembly.run.errors.find("bad.qxm:4: error: item A of fields edits 2 texts"), std::string::npos)
        << assembly.run.errors;
}

}  // namespace
