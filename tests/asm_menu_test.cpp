// Menus declared by their items (menu, field_menu, letter_menu and the
// menu_frame they share), and the check of SHOW names against the help
// sources, with the assembler run as the build runs it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "script/native_routines.h"
#include "tests/qxasm_run.h"
#include "tests/refusal_check.h"

namespace {

using qx::testing::assemble;
using qx::testing::Assembly;
using qx::testing::Bytes;
using qx::testing::bytes;
using qx::testing::refused_at;
using qx::testing::Source;
using qx::testing::TempFolder;
using qx::testing::Word;

// The addresses reach the expected bytes: HITE stands there as Word{0x01E6}, so a change here must
// be made there too. UDATE at 0x0117 lies outside the write window and serves the refusals about
// it. Sources may add an offset to a field, as in INIDOC+9, which is 0x080D + 9 = 0x0816.
const Source kLayout{"layout.qxu",
                     "field UDATE 0x0117 5 1 0x54\n"
                     "field HITE 0x01E6 25\n"
                     "field WID 0x01E7 80\n"
                     "field QXFLG 0x01E8\n"
                     "field DEFUSR 0x0756\n"
                     "field INIDOC 0x080D\n"
                     "field INIRLR 0x0821\n"};

// The frame in a file of its own, which sorts after the menus that use it.
const Source kFrame{"zz_frame.qxm",
                    "menu_frame\n"
                    "    help_line \"Help\"\n"
                    "    address_line \"Patch\"\n"
                    "    prompt NEWLINE \"Go: \"\n"
                    "    wrong_key wrong\n"
                    "    menu_columns 10 20\n"
                    "    value_column 30\n"
                    "script wrong\n"
                    "    RETURN\n"};

// The operands of NATIVE are taken from the enum the script machine uses, not written as numbers,
// so the assembler has to number the routines as that enum does.
constexpr int kItemEditor = static_cast<int>(qx::script::NativeRoutine::item_editor);
constexpr int kAddressPatcher = static_cast<int>(qx::script::NativeRoutine::address_patcher);

// This test holds fixed bytes and offsets, while MenuExpansion below only compares two assembler
// runs with each other. A change in how an instruction is encoded would move both sides there
// alike; it shows up here.
TEST(MenuDeclaration, ALetterMenuGivesItsScriptStanzasAndScreen) {
    const TempFolder folder;
    // The target of `back` is m itself, at offset 0, so X, the jump after an edit and the jump
    // after a wrong key all carry Word{0}. The "=" key needs no line of its own in a letter menu,
    // and without a `help` line the table has no "?" entry.
    const Assembly assembly = assemble(folder, {kLayout,
                                                {"m.qxm",
                                                 "letter_menu m \"T\"\n"
                                                 "    back m \"B\"\n"
                                                 "    A HITE \"h\"\n"},
                                                kFrame});
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.errors;
    // The offsets follow from the lengths. PRINT takes 3 bytes and LETTERS 15: the opcode, 5 for A
    // with its two words, and 3 each for "=", X and the default. That puts m_edit at 18. Its 6
    // bytes put m_address at 24, whose 9 bytes put m_wrong_key at 33, whose 6 bytes put m_text at
    // 39. The text has 41 bytes with its closing 0, so wrong starts at 80. A longer title or item
    // name moves wrong, and Word{80} must follow.
    EXPECT_EQ(assembly.space,
              bytes({// m: the screen, then LETTERS to m_edit (18) with "=" (24), X and the default (33)
                     3, Word{39}, 19, 'A', Word{18}, Word{0x01E6}, '=', Word{24}, 'X', Word{0}, 0, Word{33},
                     // m_edit, m_address, m_wrong_key (wrong lies at 80)
                     10, Word{kItemEditor}, 9, Word{0}, 10, Word{kAddressPatcher}, 10, Word{kItemEditor}, 9, Word{0}, 5,
                     Word{80}, 9, Word{0},
                     // m_text
                     0x1A, "T", 0x02, 0x02, 0x13, "A  HITE", 0x04, 30, 0x03, Word{0x01E6}, "h", 0x02, 0x02, "=  Patch",
                     0x02, "X  B", 0x02, 0x11, 0x02, "Go: ", 0,
                     // wrong, then the empty word fragment
                     6, 0}));
    // A generated label is the menu's name with a suffix, and the header gives its offset in four
    // hexadecimal digits: 18 is 0x0012, 24 is 0x0018, 33 is 0x0021 and 39 is 0x0027. These must
    // agree with the words in the bytes above.
    for (const char* label : {"m_edit = 0x0012;", "m_address = 0x0018;", "m_wrong_key = 0x0021;", "m_text = 0x0027;"})
        EXPECT_NE(assembly.header.find(label), std::string::npos) << label << "\n" << assembly.header;
}

// --- each declaration gives the bytes of the menu written out -----------------

struct DeclarationCase {
    // Becomes part of the test's name through the lambda at the end of the list, so it must be
    // unique there and hold only letters, digits and underscores, as GoogleTest demands.
    std::string name;
    // In a field menu the address is written once, behind its layout code, and becomes the
    // editor's first operand: `BYTEVAL HITE "lines" EDITBYTE 8 254` gives BYTEVAL HITE on the
    // screen and EDITBYTE HITE 8 254 in the stanza. The word `counted` behind EDITSTR becomes mode
    // 1, which is kCountAndText in script/string_editors.cpp.
    std::string declared;  // the file m.qxm, beside kLayout and kFrame
    // Label names may differ from the generated ones (t for m_text), because only bytes are
    // compared, but the order may not. The stanzas of the items come first in key order, then the
    // menu's own stanzas, with wrong_key last of all; the texts follow, and behind them the
    // counted strings of PATCHLIST.
    std::string written;   // the same menu as a script and its texts
};
void PrintTo(const DeclarationCase& c, std::ostream* os) { *os << c.name; }

// Holds no state and only gives TEST_P its parameter. Each case runs as a test of its own, so one
// menu that comes out wrong does not hide the others.
class MenuExpansion : public ::testing::TestWithParam<DeclarationCase> {};

TEST_P(MenuExpansion, GivesTheBytesOfTheWrittenMenu) {
    // Both runs have a file called m.qxm, so each gets its own folder and neither can meet the
    // other's files.
    const TempFolder declared_folder;
    // The frame supplies what the declaration leaves out: the wording of the help, address and
    // prompt lines, the columns and the wrong-key script. Its prompt, for example, appears in the
    // written form as the end of the last screen text.
    const Assembly declared = assemble(declared_folder, {kLayout, {"m.qxm", GetParam().declared}, kFrame});
    ASSERT_EQ(declared.run.status, 0) << declared.run.errors;
    const TempFolder written_folder;
    // The written form declares no menu, yet it needs kFrame too, because its GOSUB goes to the
    // script wrong that stands there. The same file in both runs also adds the same bytes to both
    // sides.
    const Assembly written = assemble(written_folder, {kLayout, {"m.qxm", GetParam().written}, kFrame});
    // A failure here means that the long form of the case does not assemble, not that the
    // expansion is wrong.
    ASSERT_EQ(written.run.status, 0) << written.run.errors;
    // The whole space is compared, so a fragment that is missing, doubled or out of place fails as
    // well, even where each instruction is right.
    EXPECT_EQ(declared.space, written.space);
}

// Columns come from kFrame unless the menu sets its own. With menu_columns 10 20 the leads "one"
// and "two" stand at 10 and 20, and "three", on a further line, starts again at 10. The value
// column is 30, and `columns 35` replaces it for one menu. An intro is cut into texts at its
// instructions: two PRINTTGT with text between them give t1, t2 and t3, while SETPTR and NATIVE in
// a row give only t1 and t2. SKIPIFKEY and RESUME enclose the key lines, and `noskip` leaves both
// out.
INSTANTIATE_TEST_SUITE_P(
    Sources, MenuExpansion,
    ::testing::Values(
        DeclarationCase{"MenuOfMenusWithLeadsOverTwoLinesAndAnAddressKey",
                        "menu m \"Title\"\n"
                        "    help \"HLP\"\n"
                        "    back up \"Up\"\n"
                        "    address\n"
                        "    A \"Sub\" up \"one\" \"two\"\n"
                        "        \"three\"\n"
                        "    B \"Tool\" NATIVE not_yet_available\n"
                        "script up\n"
                        "    RETURN\n",
                        "script m\n"
                        "    PRINT t\n"
                        "    CHOICE\n"
                        "        'A' up\n"
                        "        'B' tool\n"
                        "        '=' patch\n"
                        "        'X' up\n"
                        "        '?' help\n"
                        "        default wrong_key\n"
                        "tool:\n"
                        "    NATIVE not_yet_available\n"
                        "    GOTO m\n"
                        "patch:\n"
                        "    NATIVE address_patcher\n"
                        "    NATIVE item_editor\n"
                        "    GOTO m\n"
                        "help:\n"
                        "    SHOW \"HLP\"\n"
                        "    GOTO m\n"
                        "wrong_key:\n"
                        "    GOSUB wrong\n"
                        "    GOTO m\n"
                        "text t CLS \"Title\" NEWLINE NEWLINE SKIPIFKEY\n"
                        "    \"A  Sub\" DOTSTO 10 \"one\" PADTO 20 \"two\" NEWLINE PADTO 10 \"three\" NEWLINE\n"
                        "    \"B  Tool\" NEWLINE\n"
                        "    \"=  Patch\" NEWLINE\n"
                        "    NEWLINE \"X  Up\" NEWLINE \"?  Help\" NEWLINE RESUME NEWLINE \"Go: \"\n"
                        "script up\n"
                        "    RETURN\n"},
        DeclarationCase{"FieldMenuWithEveryKindOfAction",
                        "field_menu m \"Fields\"\n"
                        "    back m \"Back\"\n"
                        "    columns 35\n"
                        "    A \"Height\" BYTEVAL HITE \"lines\" EDITBYTE 8 254\n"
                        "    B \"Bit\" BITVAL 0x04 QXFLG TOGGLEBIT 0x04\n"
                        "    C \"Path\" HEXNUM DEFUSR EDITSTR 24 counted\n"
                        "    D \"Tool\" WORDVAL INIDOC+3 NATIVE not_yet_available\n"
                        "    E \"Own\" ONOFF INIRLR-1 own\n"
                        "own:\n"
                        "    TOGGLE INIRLR-1\n"
                        "    GOTO m\n",
                        "script m\n"
                        "    PRINT t\n"
                        "    CHOICE\n"
                        "        'A' a\n"
                        "        'B' b\n"
                        "        'C' c\n"
                        "        'D' d\n"
                        "        'E' own\n"
                        "        'X' m\n"
                        "        default wrong_key\n"
                        "a:\n    EDITBYTE HITE 8 254\n    GOTO m\n"
                        "b:\n    TOGGLEBIT QXFLG 0x04\n    GOTO m\n"
                        "c:\n    EDITSTR DEFUSR 24 1\n    GOTO m\n"
                        "d:\n    NATIVE not_yet_available\n    GOTO m\n"
                        "own:\n    TOGGLE INIRLR-1\n    GOTO m\n"
                        "wrong_key:\n    GOSUB wrong\n    GOTO m\n"
                        "text t CLS \"Fields\" NEWLINE NEWLINE SKIPIFKEY\n"
                        "    \"A  Height\" DOTSTO 35 BYTEVAL HITE \"lines\" NEWLINE\n"
                        "    \"B  Bit\" DOTSTO 35 BITVAL 0x04 QXFLG NEWLINE\n"
                        "    \"C  Path\" DOTSTO 35 HEXNUM DEFUSR NEWLINE\n"
                        "    \"D  Tool\" DOTSTO 35 WORDVAL INIDOC+3 NEWLINE\n"
                        "    \"E  Own\" DOTSTO 35 ONOFF INIRLR-1 NEWLINE\n"
                        "    NEWLINE \"X  Back\" NEWLINE RESUME NEWLINE \"Go: \"\n"},
        DeclarationCase{"FieldMenuWithItemsThatShowNoField",
                        "field_menu m \"Fields\"\n"
                        "    back m \"Back\"\n"
                        "    A \"Height\" BYTEVAL HITE EDITBYTE 8 254\n"
                        "    B \"Clear\" clear\n"
                        "    C \"Tool\" NATIVE not_yet_available\n"
                        "clear:\n"
                        "    TOGGLE HITE\n"
                        "    GOTO m\n",
                        "script m\n"
                        "    PRINT t\n"
                        "    CHOICE\n"
                        "        'A' a\n"
                        "        'B' clear\n"
                        "        'C' c\n"
                        "        'X' m\n"
                        "        default wrong_key\n"
                        "a:\n    EDITBYTE HITE 8 254\n    GOTO m\n"
                        "c:\n    NATIVE not_yet_available\n    GOTO m\n"
                        "clear:\n    TOGGLE HITE\n    GOTO m\n"
                        "wrong_key:\n    GOSUB wrong\n    GOTO m\n"
                        "text t CLS \"Fields\" NEWLINE NEWLINE SKIPIFKEY\n"
                        "    \"A  Height\" DOTSTO 30 BYTEVAL HITE NEWLINE\n"
                        "    \"B  Clear\" NEWLINE\n"
                        "    \"C  Tool\" NEWLINE\n"
                        "    NEWLINE \"X  Back\" NEWLINE RESUME NEWLINE \"Go: \"\n"},
        DeclarationCase{"LetterMenuWithItsExceptions",
                        "letter_menu m \"Letters\"\n"
                        "    back up \"Up\"\n"
                        "    after_wrong_key m\n"
                        "    after_edit up\n"
                        "    A INIDOC+9 \"Tab mask\"\n"
                        "    B \"^pq\" 0x0498\n"
                        "    '2' \"More\" up\n"
                        "script up\n"
                        "    RETURN\n",
                        "script m\n"
                        "    PRINT t\n"
                        "    LETTERS edit\n"
                        "        A INIDOC+9\n"
                        "        B 0x0498\n"
                        "        '2' up\n"
                        "        '=' patch\n"
                        "        'X' up\n"
                        "        default wrong_key\n"
                        "edit:\n    NATIVE item_editor\n    GOTO up\n"
                        "patch:\n    NATIVE address_patcher\n    NATIVE item_editor\n    GOTO up\n"
                        "wrong_key:\n    GOSUB wrong\n    GOTO m\n"
                        "text t CLS \"Letters\" NEWLINE NEWLINE SKIPIFKEY\n"
                        "    \"A  INIDOC+9\" DOTSTO 30 HEXNUM INIDOC+9 \"Tab mask\" NEWLINE\n"
                        "    \"B  ^pq\" DOTSTO 30 HEXNUM 0x0498 NEWLINE\n"
                        "    \"2  More\" NEWLINE\n"
                        "    NEWLINE \"=  Patch\" NEWLINE \"X  Up\" NEWLINE RESUME NEWLINE \"Go: \"\n"
                        "script up\n"
                        "    RETURN\n"},
        DeclarationCase{"IntroWithPrintedTargetsLinesAndNoSkip",
                        "menu m \"Intro\"\n"
                        "    back m \"Back\"\n"
                        "    noskip\n"
                        "    intro \"Now: \" PRINTTGT HITE PADTO 15 \"And: \" PRINTTGT WID NEWLINE\n"
                        "    line \"A note\" BYTEVAL WID\n"
                        "    A \"Ask\" ask\n"
                        "ask:\n"
                        "    PRINT question\n"
                        "    CHOICE\n"
                        "        'Y' m\n"
                        "        default m\n"
                        "text question \"?\"\n",
                        "script m\n"
                        "    PRINT t1\n"
                        "    PRINTTGT HITE\n"
                        "    PRINT t2\n"
                        "    PRINTTGT WID\n"
                        "    PRINT t3\n"
                        "    CHOICE\n"
                        "        'A' ask\n"
                        "        'X' m\n"
                        "        default wrong_key\n"
                        "ask:\n"
                        "    PRINT question\n"
                        "    CHOICE\n"
                        "        'Y' m\n"
                        "        default m\n"
                        "wrong_key:\n    GOSUB wrong\n    GOTO m\n"
                        "text t1 CLS \"Intro\" NEWLINE NEWLINE \"Now: \"\n"
                        "text t2 PADTO 15 \"And: \"\n"
                        "text t3 NEWLINE \"A note\" BYTEVAL WID NEWLINE \"A  Ask\" NEWLINE\n"
                        "    NEWLINE \"X  Back\" NEWLINE NEWLINE \"Go: \"\n"
                        "text question \"?\"\n"},
        // Two intro instructions in a row share one gap; the lettered items
        // fill the left column first (the larger half), the other keys follow.
        DeclarationCase{"PresetsInTwoColumnsUnderAnIntroThatSetsThePatchPointer",
                        "menu m \"Two\"\n"
                        "    back m \"Back\"\n"
                        "    intro \"At: \" SETPTR HITE NATIVE not_yet_available \"Now\" NEWLINE\n"
                        "    two_columns 20\n"
                        "    A \"One\" PATCHLIST HITE (1 2) WID (\"ab\" CR LF 0)\n"
                        "    B \"Two\" up\n"
                        "    C \"Three\" PATCHLIST HITE (3) \"lead\"\n"
                        "    '2' \"More\" up\n"
                        "script up\n"
                        "    RETURN\n",
                        "script m\n"
                        "    PRINT t1\n"
                        "    SETPTR HITE\n"
                        "    NATIVE not_yet_available\n"
                        "    PRINT t2\n"
                        "    CHOICE\n"
                        "        'A' a\n"
                        "        'B' up\n"
                        "        'C' c\n"
                        "        '2' up\n"
                        "        'X' m\n"
                        "        default wrong_key\n"
                        "a:\n    PATCHLIST\n        HITE a1\n        WID a2\n        end\n    GOTO m\n"
                        "c:\n    PATCHLIST\n        HITE c1\n        end\n    GOTO m\n"
                        "wrong_key:\n    GOSUB wrong\n    GOTO m\n"
                        "text t1 CLS \"Two\" NEWLINE NEWLINE \"At: \"\n"
                        "text t2 \"Now\" NEWLINE SKIPIFKEY\n"
                        "    \"A  One\" PADTO 20 \"C  Three\" DOTSTO 10 \"lead\" NEWLINE\n"
                        "    \"B  Two\" NEWLINE\n"
                        "    \"2  More\" NEWLINE\n"
                        "    NEWLINE \"X  Back\" NEWLINE RESUME NEWLINE \"Go: \"\n"
                        "counted a1 1 2\n"
                        "counted a2 \"ab\" CR LF 0\n"
                        "counted c1 3\n"
                        "script up\n"
                        "    RETURN\n"},
        // The entry instruction runs before the screen, again after "?"
        // and after a wrong key, which come back to the menu's label.
        DeclarationCase{"EntryInstructionBeforeTheScreen",
                        "menu m \"Entry\"\n"
                        "    help \"HLP\"\n"
                        "    back m \"Back\"\n"
                        "    entry SETPTR HITE\n"
                        "    A \"Put\" NATIVE not_yet_available\n",
                        "script m\n"
                        "    SETPTR HITE\n"
                        "    PRINT t\n"
                        "    CHOICE\n"
                        "        'A' a\n"
                        "        'X' m\n"
                        "        '?' help\n"
                        "        default wrong_key\n"
                        "a:\n    NATIVE not_yet_available\n    GOTO m\n"
                        "help:\n    SHOW \"HLP\"\n    GOTO m\n"
                        "wrong_key:\n    GOSUB wrong\n    GOTO m\n"
                        "text t CLS \"Entry\" NEWLINE NEWLINE SKIPIFKEY \"A  Put\" NEWLINE\n"
                        "    NEWLINE \"X  Back\" NEWLINE \"?  Help\" NEWLINE RESUME NEWLINE \"Go: \"\n"}),
    [](const ::testing::TestParamInfo<DeclarationCase>& case_info) { return case_info.param.name; });

// --- declarations that are refused --------------------------------------------

// The help sources of every refused source: SHOW "MAIN" alone has its screen.
const Source kHelp{"help.qxh", "screen MAIN\nThe main menu.\nend\n"};

struct BadDeclaration {
    std::string name;
    std::string source;  // the file bad.qxm, beside kLayout, kHelp and (unless `no_frame`) kFrame
    int line;            // the line of bad.qxm the error must name
    std::string phrase;  // what the message must say
    // Needed where the frame itself is the subject. With kFrame present, WithoutAFrame would find
    // its frame, and the sources that declare a menu_frame of their own would clash with the one
    // in zz_frame.qxm. The default lets the other cases leave this value out.
    bool no_frame = false;
};
void PrintTo(const BadDeclaration& c, std::ostream* os) { *os << c.name; }

// Separate from MenuExpansion because a GoogleTest fixture is tied to one parameter type.
class MenuRefusal : public ::testing::TestWithParam<BadDeclaration> {};

TEST_P(MenuRefusal, NamesTheLineAndTheFault) {
    const TempFolder folder;
    std::vector<Source> sources{kLayout, kHelp, {"bad.qxm", GetParam().source}};
    if (!GetParam().no_frame) sources.push_back(kFrame);
    const Assembly assembly = assemble(folder, sources);
    EXPECT_TRUE(refused_at(assembly.run, "bad.qxm", GetParam().line, GetParam().phrase));
    EXPECT_FALSE(assembly.any_output);
}

// Some cases sit right at a limit. A counted string has one byte for its count, so the 256 bytes
// of PatchPairOfTooManyBytes are the shortest length refused. A screen name fills 6 bytes: TERMSZ
// fits and is refused because no such screen exists, while CONSOLE with its 7 letters is refused
// for its form. Others catch in the build what would end the installation later: op_patchlist
// cancels on an address outside the write window, and string_operands cancels on a string mode it
// does not know.
INSTANTIATE_TEST_SUITE_P(
    Sources, MenuRefusal,
    ::testing::Values(
        // the heading and the options
        BadDeclaration{"WithoutATitle", "menu m\n    back m \"B\"\n", 1, "a label name and a title string"},
        BadDeclaration{"WithoutItsBackLine", "# a menu\nmenu m \"T\"\n    A \"x\" m\n", 2, "needs its line `back"},
        BadDeclaration{"BackWithoutItsText", "menu m \"T\"\n    back m\n", 2, "back TARGET \"text\""},
        BadDeclaration{"OptionTwice", "menu m \"T\"\n    back m \"B\"\n    help \"A\"\n    help \"B\"\n", 4,
                       "help is given twice (first at "},
        BadDeclaration{"UnknownOption", "menu m \"T\"\n    back m \"B\"\n    title \"x\"\n", 3, "unknown line title"},
        BadDeclaration{"TwoValueColumns", "field_menu m \"T\"\n    back m \"B\"\n    columns 30 40\n", 3, "columns N"},
        BadDeclaration{"IntroPrintingNoAddress", "menu m \"T\"\n    back m \"B\"\n    intro \"x\" PRINTTGT \"y\"\n", 3,
                       "PRINTTGT in an intro needs the address"},
        BadDeclaration{"IntroPointingNowhere", "menu m \"T\"\n    back m \"B\"\n    intro \"x\" SETPTR \"y\"\n", 3,
                       "SETPTR in an intro needs the address"},
        BadDeclaration{"IntroRunningNoRoutine", "menu m \"T\"\n    back m \"B\"\n    intro \"x\" NATIVE\n", 3,
                       "NATIVE in an intro needs the name"},
        BadDeclaration{"TwoColumnsInAFieldMenu", "field_menu m \"T\"\n    back m \"B\"\n    two_columns 30\n", 3,
                       "two_columns is for a menu"},
        BadDeclaration{
            "TwoColumnsSplitByALine",
            "menu m \"T\"\n    back m \"B\"\n    two_columns 30\n    A \"a\" m\n    line \"x\"\n    B \"b\" m\n", 5,
            "stand together"},
        BadDeclaration{"AddressOptionInALetterMenu", "letter_menu m \"T\"\n    back m \"B\"\n    address\n", 3,
                       "always has its \"=\" line"},
        BadDeclaration{"EntryWithoutAnInstruction", "menu m \"T\"\n    back m \"B\"\n    entry\n", 3,
                       "entry needs the instruction"},
        BadDeclaration{"EntryWithABadInstruction", "menu m \"T\"\n    back m \"B\"\n    entry SETPTR NOSUCH\n", 3,
                       "NOSUCH"},
        BadDeclaration{"AfterEditWithoutAnEditor", "menu m \"T\"\n    back m \"B\"\n    after_edit m\n", 3, "has none"},
        BadDeclaration{"WithoutAFrame", "\nmenu m \"T\"\n    back m \"B\"\n", 2, "needs the menu_frame", true},
        BadDeclaration{"FrameTwice", "menu_frame\n    help_line \"H\"\nmenu_frame\n", 3, "menu_frame is declared twice",
                       true},
        BadDeclaration{"FrameLackingALine",
                       "menu_frame\n    help_line \"H\"\n    address_line \"P\"\n    wrong_key w\n    menu_columns 9\n"
                       "    value_column 9\n",
                       1, "lacks its line prompt", true},
        // items
        BadDeclaration{"LowerCaseKey", "menu m \"T\"\n    back m \"B\"\n    a \"x\" m\n", 3, "upper-case"},
        BadDeclaration{"BackKeyAsAnItem", "menu m \"T\"\n    back m \"B\"\n    X \"x\" m\n", 3, "the back key"},
        BadDeclaration{"HelpKeyAsAnItem", "menu m \"T\"\n    back m \"B\"\n    '?' \"x\" m\n", 3, "the help key"},
        BadDeclaration{"KeyTwice", "menu m \"T\"\n    back m \"B\"\n    A \"x\" m\n    A \"y\" m\n", 4,
                       "key 'A' is in the table twice"},
        BadDeclaration{"ItemWithoutItsName", "menu m \"T\"\n    back m \"B\"\n    A m\n", 3, "needs its name"},
        BadDeclaration{"ItemWithoutAnAction", "menu m \"T\"\n    back m \"B\"\n    A \"x\"\n", 3,
                       "needs what its key does"},
        BadDeclaration{"LeadThatIsNoString", "menu m \"T\"\n    back m \"B\"\n    A \"x\" m 5\n", 3,
                       "as strings, not 5"},
        BadDeclaration{"EditorInAMenuOfMenus", "menu m \"T\"\n    back m \"B\"\n    A \"x\" TOGGLE\n", 3,
                       "TOGGLE is none"},
        BadDeclaration{"PatchListWithoutPairs", "menu m \"T\"\n    back m \"B\"\n    A \"x\" PATCHLIST\n", 3,
                       "it has none"},
        BadDeclaration{"PatchPairWithoutItsBytes",
                       "menu m \"T\"\n    back m \"B\"\n    A \"x\" PATCHLIST HITE WID (1)\n", 3,
                       "the address HITE lacks its ( RAW... )"},
        BadDeclaration{"PatchPairUnclosed", "menu m \"T\"\n    back m \"B\"\n    A \"x\" PATCHLIST HITE (1 2\n", 3,
                       "lacks its closing )"},
        BadDeclaration{
            "PatchPairOfTooManyBytes",
            "menu m \"T\"\n    back m \"B\"\n    A \"x\" PATCHLIST HITE (\"" + std::string(256, 'a') + "\")\n", 3,
            "at most 255 fit its count"},
        BadDeclaration{"PatchPairBelowTheWindow", "menu m \"T\"\n    back m \"B\"\n    A \"x\" PATCHLIST UDATE (1)\n",
                       3, "window"},
        BadDeclaration{"UnknownTarget", "menu m \"T\"\n    back m \"B\"\n    A \"x\" nowhere\n", 3,
                       "unknown label nowhere"},
        BadDeclaration{"UnknownNative", "menu m \"T\"\n    back m \"B\"\n    A \"x\" NATIVE launch\n", 3,
                       "launch is none"},
        BadDeclaration{"FieldWithoutALayoutCode", "field_menu m \"T\"\n    back m \"B\"\n    A \"x\" HITE TOGGLE\n", 3,
                       "needs the layout code"},
        BadDeclaration{"FieldWithoutALayoutCodeBeforeANative",
                       "field_menu m \"T\"\n    back m \"B\"\n    A \"x\" HITE NATIVE not_yet_available\n", 3,
                       "needs the layout code"},
        BadDeclaration{"FieldOfALayoutCodeWithoutOne",
                       "field_menu m \"T\"\n    back m \"B\"\n    A \"x\" PADTO 9 TOGGLE\n", 3,
                       "needs the layout code"},
        BadDeclaration{"FieldThatIsNoField",
                       "field_menu m \"T\"\n    back m \"B\"\n    A \"x\" BYTEVAL NOSUCH TOGGLE\n", 3,
                       "NOSUCH is no user-area field"},
        BadDeclaration{"FieldEditorWithAMissingLimit",
                       "field_menu m \"T\"\n    back m \"B\"\n    A \"x\" BYTEVAL HITE EDITBYTE 8\n", 3,
                       "EDITBYTE needs a byte (0 to 255) as its operand 3"},
        BadDeclaration{"FieldEditorThatIsNoEditor",
                       "field_menu m \"T\"\n    back m \"B\"\n    A \"x\" ONOFF HITE PRINT\n", 3, "PRINT is none"},
        BadDeclaration{"FieldStringModeUnknown",
                       "field_menu m \"T\"\n    back m \"B\"\n    A \"x\" HEXNUM DEFUSR EDITSTR 24 counted1\n", 3,
                       "string mode"},
        BadDeclaration{"LettersWithAGap", "letter_menu m \"T\"\n    back m \"B\"\n    A HITE\n    C WID\n", 4,
                       "B comes here, not C"},
        BadDeclaration{"LetterWithoutItsAddress", "letter_menu m \"T\"\n    back m \"B\"\n    A \"x\"\n", 3,
                       "needs the address of its item"},
        BadDeclaration{"LetterOutsideTheWindow", "letter_menu m \"T\"\n    back m \"B\"\n    A UDATE\n", 3,
                       "write window"},
        BadDeclaration{"GeneratedLabelTaken", "text m_text \"x\"\nmenu m \"T\"\n    back m \"B\"\n", 2,
                       "duplicate label m_text"},
        BadDeclaration{"OwnScriptWithABadLine", "menu m \"T\"\n    back m \"B\"\n    A \"x\" own\nown:\n    PRIMT x\n",
                       5, "unknown mnemonic PRIMT"},
        // SHOW names and help directories
        BadDeclaration{"ScreenNotInTheHelpSources", "script s\n    SHOW \"MAIN\"\n    SHOW \"NOPE\"\n", 3,
                       "SHOW \"NOPE\" names no help screen"},
        // Names are compared padded, byte for byte: case counts.
        BadDeclaration{"ScreenInOtherCase", "script s\n    SHOW \"Main\"\n", 2, "SHOW \"Main\" names no help screen"},
        BadDeclaration{"HelpOfADeclaredMenu", "menu m \"T\"\n    back m \"B\"\n    help \"TERMSZ\"\n", 3,
                       "SHOW \"TERMSZ\" names no help screen"},
        BadDeclaration{"HelpDirectoryEntryWithoutItsLabel", "help_directory d\n    \"IBM\"\n", 2,
                       "a help-directory entry is \"SCREEN\" LABEL"},
        BadDeclaration{"HelpDirectoryNameTooLong", "help_directory d\n    \"CONSOLE\" t\ntext t \"x\"\n", 2,
                       "a help-directory entry is \"SCREEN\" LABEL"}),
    [](const ::testing::TestParamInfo<BadDeclaration>& case_info) { return case_info.param.name; });

// --- SHOW names and the help sources --------------------------------------------

TEST(ShowCheck, EveryShownScreenIsInTheHelpSourcesOrAHelpDirectory) {
    const TempFolder folder;
    // MAIN is found in kHelp and IBM in the directory; either place is enough. The script shows
    // IBM before the directory is declared, so the check cannot be made while the lines are being
    // read, only once all names are known.
    const Assembly assembly = assemble(folder, {kHelp,
                                                {"s.qxm",
                                                 "script s\n    SHOW \"MAIN\"\n    SHOW \"IBM\"\n"
                                                 "help_directory module_help\n    \"IBM\" ibm_text\n"
                                                 "bytes ibm_text \"hi\" 0\n"}});
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.errors;
    // Each SHOW takes 7 bytes, its opcode 0 and the name padded with blanks to 6, so the two fill
    // offsets 0 to 13. The directory entry at 14 is the padded name and the word of its label, and
    // the 0 at 22 closes the directory. That puts ibm_text at 23, the value of the word. Of the
    // last two zeros the first belongs to ibm_text, and the second is the empty word fragment.
    EXPECT_EQ(assembly.space, bytes({0, "MAIN  ", 0, "IBM   ", "IBM   ", Word{23}, 0, "hi", 0, 0}));
}

// NOPE is the same name that ScreenNotInTheHelpSources sees refused with kHelp present. The
// absence of a help source turns the check off instead of making each name unknown, so small
// sources can be assembled alone.
TEST(ShowCheck, WithoutHelpSourcesNoNameIsChecked) {
    const TempFolder folder;
    const Assembly assembly = assemble(folder, {{"s.qxm", "script s\n    SHOW \"NOPE\"\n"}});
    EXPECT_EQ(assembly.run.status, 0) << assembly.run.errors;
}

TEST(ShowCheck, AnErrorOfTheHelpSourcesNamesItsLine) {
    const TempFolder folder;
    const Assembly assembly =
        assemble(folder, {{"bad.qxh", "screen MAIN\nx\nend\nscreen main\nend\n"}, {"s.qxm", "script s\n    RETURN\n"}});
    EXPECT_TRUE(refused_at(assembly.run, "bad.qxh", 4));
    EXPECT_FALSE(assembly.any_output);
}

}  // namespace
