// The menu script in the data-space sources: instructions from the opcode
// table, their operands, key tables, letter lists and patch lists, with the
// assembler run as the build runs it; and the disassembler that reads the
// assembled bytes back.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "script/disassembler.h"
#include "tests/qxasm_run.h"
#include "tests/refusal_check.h"

namespace {

using qx::testing::assemble;
using qx::testing::Assembly;
using qx::testing::AssemblyRequest;
using qx::testing::Bytes;
using qx::testing::bytes;
using qx::testing::refused_at;
using qx::testing::Source;
using qx::testing::TempFolder;
using qx::testing::Word;

// The fields that the scripts below name.
const Source kLayout{"layout.qxu",
                     "value CR 0x0D\n"
                     "field UDATE 0x0117 5 1 0x54\n"
                     "field LGLDRV 0x011A\n"
                     "field HITE 0x01E6 25\n"
                     "field WID 0x01E7 80\n"
                     "field DEFUSR 0x0756\n"
                     "field INIDOC 0x080D\n"
                     "field INIRLR 0x0821\n"};

// The addresses that kLayout above gives HITE and WID: literal, as the layout
// is this test's own source, not the product's. So are the numeric addresses
// written into the script sources below and the bytes they assemble to.
constexpr int kHite = 0x01E6;
// HITE and WID lie side by side, 0x01E6 and 0x01E7, which matters to the refusals further down:
// HITE+1 works out to the address of WID and is still refused, because an offset has to stay
// inside the field it starts from.
constexpr int kWid = 0x01E7;

// --- scripts that assemble ---------------------------------------------------

struct ScriptCase {
    // Becomes the last part of the test's name, so it has to be unique within the suite and made
    // of letters, digits or underscores, as googletest demands of parameter names.
    std::string name;
    std::string source;  // the file s.qxm, beside kLayout
    // Positions inside it count from 0 at the first byte of s.qxm, as kLayout adds no bytes of its
    // own. A new instruction in the middle of a source therefore shifts the operand words that
    // point past it, as well as the bytes after it.
    Bytes expected;      // the whole data space, the empty word fragment at its end
};
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScriptCase. Without it a failing case would be printed as a raw dump of the struct's memory
// instead of by its name.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class ScriptAssembly : public ::testing::TestWithParam<ScriptCase> {};

// Each case gets its own folder and its own run of the assembler, so no case sees what another one
// left behind. The sources are handed over layout first; a later test covers the reverse order.
TEST_P(ScriptAssembly, GivesTheExpectedBytes) {
    const TempFolder folder;
    const Assembly assembly = assemble(folder, {kLayout, {"s.qxm", GetParam().source}});
    // This has to stop the test: after a failed run the comparison below would only add a useless
    // difference in bytes, while the assembler's own message tells what went wrong.
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.errors;
    // The whole space is compared, not just the start, so label positions inside operands, padding
    // and the closing byte are all held fixed.
    EXPECT_EQ(assembly.space, GetParam().expected);
}

// Label operands are byte positions. In KeyTableWithTargetsBeforeAndAfter, CHOICE takes 1 byte,
// five keys take 3 bytes each (the key and its target word) and the default, stored as key 0,
// takes 3 more, so `ahead` lands on 1 + 15 + 3 = 19. LETTERS stores the last letter instead of a
// count: A to C gives 'C', the target word, three address words and then a key table. A list of
// patches ends with a zero word, and a counted string starts with its length, so the eight raw
// bytes in RawBytesTakeUserAreaAddressesAndTheBuiltInCopysBytes start with 8.
INSTANTIATE_TEST_SUITE_P(
    Sources, ScriptAssembly,
    ::testing::Values(
        ScriptCase{"EveryFixedOperandKind",
                   "script s\n"
                   "    SHOW \"IBM\"\n"
                   "    FINISH\n"
                   "    SETPTR 0x011A\n"
                   "    PRINT t\n"
                   "    PUTSTR c\n"
                   "    GOSUB s\n"
                   "    RETURN\n"
                   "    GOTO s\n"
                   "    NATIVE not_yet_available\n"
                   "    PUTBLK b\n"
                   "    PRINTTGT HITE\n"
                   "    EDITBYTE HITE 8 254\n"
                   "    EDITWORD INIDOC+3 1 32000\n"
                   "    EDITCHAR 0x04BC\n"
                   "    TOGGLE WID\n"
                   "    INPUTSTR DEFUSR 24 3\n"
                   "    PRINTCNT 0x0E7F\n"
                   "    TOGGLEBIT INIRLR-1 0x04\n"
                   "    EDITSTR DEFUSR 24 1\n"
                   "text t \"x\"\n"
                   "counted c \"ab\"\n"
                   "block b \"xyz\"\n",
                   bytes({0,
                          "IBM   ",
                          1,
                          2,
                          Word{0x011A},
                          3,
                          Word{68},
                          4,
                          Word{70},
                          5,
                          Word{0},
                          6,
                          9,
                          Word{0},
                          10,
                          Word{2},
                          11,
                          Word{73},
                          13,
                          Word{kHite},
                          14,
                          Word{kHite},
                          8,
                          254,
                          15,
                          Word{0x0810},
                          Word{1},
                          Word{32000},
                          16,
                          Word{0x04BC},
                          17,
                          Word{kWid},
                          20,
                          Word{0x0756},
                          24,
                          3,
                          21,
                          Word{0x0E7F},
                          22,
                          Word{0x0820},
                          0x04,
                          23,
                          Word{0x0756},
                          24,
                          1,
                          "x",
                          0,
                          2,
                          "ab",
                          Word{3},
                          "xyz",
                          0})},
        ScriptCase{
            "StringModesByName",
            "script s\n"
            "    INPUTSTR DEFUSR 6 text0\n"
            "    INPUTSTR DEFUSR 6 counted\n"
            "    EDITSTR DEFUSR 6 counted0\n"
            "    EDITSTR DEFUSR 6 line_text\n",
            bytes({20, Word{0x0756}, 6, 0, 20, Word{0x0756}, 6, 1, 23, Word{0x0756}, 6, 2, 23, Word{0x0756}, 6, 3, 0})},
        ScriptCase{"ScreenNamesKeepTheirCaseAndFillSixBytes",
                   "script s\n    SHOW \"a\"\n    SHOW \"Help1 \"\n    SHOW \"\\x01\\\"Q\"\n",
                   bytes({0, "a     ", 0, "Help1 ", 0, 0x01, "\"Q   ", 0})},
        ScriptCase{
            "KeyTableWithTargetsBeforeAndAfter",
            "script s\n"
            "back:\n"
            "    CHOICE\n"
            "        'A' back\n"
            "        \"B\" ahead\n"
            "        27 ahead\n"
            "        '?' back\n"
            "        '\\'' s\n"
            "        default ahead\n"
            "ahead:\n"
            "    RETURN\n",
            bytes({8, 'A', Word{0}, 'B', Word{19}, 27, Word{19}, '?', Word{0}, '\'', Word{0}, 0, Word{19}, 6, 0})},
        ScriptCase{"KeyTableOfTheDefaultAlone", "script wait\n    CHOICE\n        default wait\n",
                   bytes({8, 0, Word{0}, 0})},
        ScriptCase{"LettersFromAToTheLastThenTheKeyTable",
                   "script s\n"
                   "    LETTERS chosen\n"
                   "        A HITE\n"
                   "        B 0x0200\n"
                   "        C WID\n"
                   "        'X' s\n"
                   "        default chosen\n"
                   "chosen:\n"
                   "    RETURN\n",
                   bytes({19, 'C', Word{16}, Word{kHite}, Word{0x0200}, Word{kWid}, 'X', Word{0}, 0, Word{16}, 6, 0})},
        ScriptCase{"LettersOfTheLetterAAlone", "script s\n    LETTERS s\n        A 0x0E7F\n        default s\n",
                   bytes({19, 'A', Word{0}, Word{0x0E7F}, 0, Word{0}, 0})},
        ScriptCase{"PatchListPairsThenAZeroAddress",
                   "script s\n"
                   "    PATCHLIST\n"
                   "        HITE c\n"
                   "        0x0E7F c\n"
                   "        0x0100 empty   # outside the window, but its string is empty\n"
                   "    end\n"
                   "    RETURN\n"
                   "counted c \"ab\"\n"
                   "counted empty\n",
                   bytes({12, Word{kHite}, Word{16}, Word{0x0E7F}, Word{16}, Word{0x0100}, Word{19}, Word{0}, 6, 2,
                          "ab", 0, 0})},
        ScriptCase{"RawBytesServeAsTextCountedStringAndBlock",
                   "script s\n    PRINT r\n    PUTSTR r\n    PUTBLK r\nbytes r 1 \"x\"\n",
                   bytes({3, Word{9}, 4, Word{9}, 11, Word{9}, 1, "x", 0})},
        ScriptCase{"HelpDirectoryNamesATextFurtherDown",
                   "bytes help_dir \"IBM   \" word help_text 0\n"
                   "script s\n"
                   "    GOTO later\n"
                   "later:\n"
                   "    RETURN\n"
                   "bytes help_text \"hi\" 0x13 0\n",
                   bytes({"IBM   ", Word{13}, 0, 9, Word{12}, 6, "hi", 0x13, 0, 0})},
        ScriptCase{"RawBytesTakeUserAreaAddressesAndTheBuiltInCopysBytes",
                   "counted c defaults UDATE 3 address HITE defaults WID 1 defaults UDATE+1 2\n",
                   bytes({8, 5, 1, 0x54, Word{kHite}, 80, 1, 0x54, 0})},
        ScriptCase{"TextsNameFieldsWithOffsets", "text t BYTEVAL HITE ONOFF INIDOC+4 HEXNUM WID BITVAL 0x20 INIRLR-2\n",
                   bytes({0x0B, Word{kHite}, 0x06, Word{0x0811}, 0x03, Word{kWid}, 0x15, 0x20, Word{0x081F}, 0, 0})}),
    [](const ::testing::TestParamInfo<ScriptCase>& case_info) { return case_info.param.name; });

// Labels take no space. `s` and `first` therefore share position 0; the GOTO fills bytes 0 to 2,
// which puts `middle` at 3, and the one-byte RETURN there puts `last` at 4. `last` has no
// instruction after it and still gets a position, and the indented `middle:` is read as a label
// like the others.
TEST(ScriptLabels, LabelsInsideScriptsAreDataSpacePositions) {
    const TempFolder folder;
    const Assembly assembly =
        assemble(folder, {kLayout, {"s.qxm", "script s\nfirst:\n    GOTO last\n    middle:\n    RETURN\nlast:\n"}});
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.errors;
    // The constants are searched for one by one, so the test does not depend on their order in the
    // header or on what else the header declares.
    for (const char* line : {"std::uint16_t s = 0x0000;", "std::uint16_t first = 0x0000;",
                             "std::uint16_t middle = 0x0003;", "std::uint16_t last = 0x0004;"})
        EXPECT_NE(assembly.header.find(line), std::string::npos) << line << "\n" << assembly.header;
}

// WID is used before the file that defines it has been read, so the assembler cannot settle field
// names while it goes through the sources in order. The three bytes 17 and 0x01E7 show that the
// late definition still reaches the operand.
TEST(ScriptLabels, TheLayoutMayFollowTheScriptsThatNameItsFields) {
    const TempFolder folder;
    const Assembly assembly = assemble(folder, {{"s.qxm", "script s\n    TOGGLE WID\n"}, kLayout});
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.errors;
    EXPECT_EQ(assembly.space, bytes({17, Word{kWid}, 0}));
}

// No layout is passed, since RETURN names no field. The header and the source must agree on the
// namespace, or the definitions in one would not match the declarations in the other.
TEST(ScriptNamespace, ASecondDataSpaceTakesItsOwnNamespace) {
    const TempFolder folder;
    const Assembly assembly = assemble(folder, {{"s.qxm", "script s\n    RETURN\n"}},
                                       AssemblyRequest::with_arguments({"--namespace", "qx::test_data"}));
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.errors;
    EXPECT_NE(assembly.header.find("namespace qx::test_data {"), std::string::npos) << assembly.header;
    EXPECT_NE(assembly.source.find("namespace qx::test_data {"), std::string::npos);
    EXPECT_NE(assembly.source.find("#include \"out.h\""), std::string::npos);
    // Guards against a mix of both namespaces in one header. The search cannot be misled by the
    // requested name, because "qx::test_data" does not contain "qx::data".
    EXPECT_EQ(assembly.header.find("qx::data"), std::string::npos);
}

// The names fail in different ways: a trailing `::`, a space, a leading digit and a stray third
// colon. The script itself is valid, so the namespace argument is the only thing left to refuse,
// and status 2 marks the fault as one of usage.
TEST(ScriptNamespace, ANamespaceThatIsNoCppNameIsAUsageError) {
    const TempFolder folder;
    for (const char* name_space : {"qx::", "qx data", "1qx", "qx:::data"}) {
        const Assembly assembly = assemble(folder, {{"s.qxm", "script s\n    RETURN\n"}},
                                           AssemblyRequest::with_arguments({"--namespace", name_space}));
        EXPECT_EQ(assembly.run.status, 2) << name_space;
        EXPECT_FALSE(assembly.any_output) << name_space;
    }
}

// The positions follow from the instruction sizes: PRINT takes bytes 0 to 2, CHOICE with one key
// and its default takes 7 bytes from 3, so `edit` is at 0x000A; EDITBYTE takes 5 bytes, which puts
// GOTO at 0x000F and the text at 0x0012. Unlike the disassembly test below, the listing is
// expected to show a field name with its offset, INIDOC+2, rather than a bare address.
TEST(ScriptListing, TheListingDisassemblesScriptsWithTheirNames) {
    const TempFolder folder;
    const Assembly assembly =
        assemble(folder,
                 {kLayout,
                  {"s.qxm",
                   "script menu\n    PRINT t\n    CHOICE\n        'A' edit\n        default menu\n"
                   "edit:\n    EDITBYTE INIDOC+2 1 255\n    GOTO menu\ntext t \"x\"\n"}},
                 AssemblyRequest::with_listing());
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.errors;
    // The line breaks at the end of the instruction strings pin the end of the line, so trailing
    // extra text fails. Table entries carry no position of their own, only the indent, and
    // position 0x000A shows up twice: once for the label and once for its instruction.
    for (const char* line :
         {"0x0000    PRINT t\n", "0x0003    CHOICE\n", "              'A' edit\n", "              default menu\n",
          "0x000A  edit  ", "0x000A    EDITBYTE INIDOC+2 1 255\n", "0x000F    GOTO menu\n", "0x0012  t  "})
        EXPECT_NE(assembly.listing.find(line), std::string::npos) << line << "\n" << assembly.listing;
}

// --- scripts that are refused ----------------------------------------------

struct BadScript {
    std::string name;
    std::string source;  // the file bad.qxm, beside kLayout
    // Counted from 1 within bad.qxm. A faulty table entry is named by its own line, but a table
    // without its default, or a patch list without `end`, is named by the line that opened it,
    // since there is no single line where the missing part belongs.
    int line;            // the line the error must name
    std::string phrase;  // what the message must say
};
// Does for refusals what the overload for ScriptCase does above: the case shows up by name in a
// failure.
void PrintTo(const BadScript& c, std::ostream* os) { *os << c.name; }

class ScriptRefusal : public ::testing::TestWithParam<BadScript> {};

// The layout is valid and comes first, so the error can only come from the script. Checking file,
// line and phrase together keeps a case from passing because the assembler stumbled over something
// else in the same source.
TEST_P(ScriptRefusal, NamesTheLineAndTheFault) {
    const TempFolder folder;
    const Assembly assembly = assemble(folder, {kLayout, {"bad.qxm", GetParam().source}});
    EXPECT_TRUE(refused_at(assembly.run, "bad.qxm", GetParam().line, GetParam().phrase));
    // A refused source must not leave a partial result that a build could go on to use.
    EXPECT_FALSE(assembly.any_output);
}

// Several cases sit right beside a value that is accepted elsewhere here: SETPTR takes 0x011A but
// not 0x0119, 0x0E7F is a valid address but 0x0E80 is not, and string mode 3 passes where 4 fails.
// 'A' and "A" are the same key, which is why KeyTwice mixes the two spellings.
// PatchOutsideTheWindow needs a string that is not empty, because the same address 0x0100 is
// allowed with an empty one. When changing a source, keep the line number in step: an added line
// moves the fault.
INSTANTIATE_TEST_SUITE_P(
    Sources, ScriptRefusal,
    ::testing::Values(
        // raw bytes from the user area
        BadScript{"DefaultsPastTheBuiltInCopy", "bytes b\n    defaults INIRLR 0x0700\n", 2, "does not hold"},
        BadScript{"DefaultsWithoutACount", "bytes b defaults HITE\n", 1, "needs a count"},
        BadScript{"AddressOfNoField", "bytes b address NOSUCH\n", 1, "no user-area field"},
        // labels and targets
        BadScript{"UndefinedTarget", "script s\n    RETURN\n    GOTO nowhere\n", 3, "unknown label nowhere"},
        BadScript{"UndefinedKeyTarget", "script s\n    CHOICE\n        'A' nowhere\n        default s\n", 3,
                  "unknown label nowhere"},
        BadScript{"JumpToAText", "script s\n    GOTO t\ntext t \"x\"\n", 2, "GOTO needs a script label; t is a text"},
        BadScript{"PrintOfACountedString", "script s\n    PRINT c\ncounted c \"x\"\n", 2,
                  "PRINT needs a text; c is a counted string"},
        BadScript{"PutstrOfAText", "script s\n    PUTSTR t\ntext t \"x\"\n", 2, "PUTSTR needs a counted string"},
        BadScript{"PutblkOfACountedString", "script s\n    PUTBLK c\ncounted c \"x\"\n", 2, "PUTBLK needs a block"},
        BadScript{"PrintOfAScriptLabel", "script s\n    PRINT s\n", 2, "PRINT needs a text; s is a script label"},
        BadScript{"DuplicateLabelInAScript", "script s\n    RETURN\ns:\n    RETURN\n", 3, "duplicate label s"},
        BadScript{"LabelWithAnInstruction", "script s\nloop: RETURN\n", 2, "stands alone"},
        BadScript{"InstructionOnTheScriptLine", "script s RETURN\n", 1, "stands alone on its line"},
        BadScript{"ReservedLabel", "script s\nnew:\n    RETURN\n", 2, "reserved"},
        // mnemonics and operands
        BadScript{"UnknownMnemonic", "script s\n    PRIMT t\n", 2, "unknown mnemonic PRIMT"},
        BadScript{"NotAnInstruction", "script s\n    \"x\"\n", 2, "instruction or a label"},
        BadScript{"OneOperandTooMany", "script s\n    RETURN 5\n", 2, "5 is one operand too many"},
        BadScript{"MissingOperand", "script s\n    EDITBYTE HITE 8\n", 2,
                  "EDITBYTE needs a byte (0 to 255) as its operand 3"},
        BadScript{"StringForAByte", "script s\n    EDITBYTE HITE \"8\" 9\n", 2, "needs a byte"},
        BadScript{"ByteOutOfRange", "script s\n    EDITBYTE HITE 8 256\n", 2, "256 is out of range"},
        BadScript{"WordOutOfRange", "script s\n    EDITWORD HITE 0 65536\n", 2, "65536 is out of range"},
        BadScript{"StringModeOutOfRange", "script s\n    INPUTSTR DEFUSR 24 4\n", 2, "string mode (0 to 3)"},
        BadScript{"ScreenNameTooLong", "script s\n    SHOW \"CONSOLE\"\n", 2, "screen name"},
        BadScript{"EmptyScreenName", "script s\n    SHOW \"\"\n", 2, "screen name"},
        BadScript{"UnknownNativeRoutine", "script s\n    NATIVE launch\n", 2, "launch is none"},
        BadScript{"LabelForATarget", "script s\n    GOTO 0x0000\n", 2, "GOTO needs a script label, not 0x0000"},
        // addresses
        BadScript{"UnknownFieldName", "script s\n    EDITBYTE NOSUCH 1 2\n", 2, "NOSUCH is no user-area field"},
        BadScript{"AValueEntryIsNoField", "script s\n    TOGGLE CR\n", 2, "CR is no user-area field"},
        BadScript{"OffsetPastTheField", "script s\n    TOGGLE HITE+1\n", 2, "HITE+1 lies past the end of HITE"},
        BadScript{"SignWithoutANumber", "script s\n    TOGGLE HITE+\n", 2, "needs a number after the sign"},
        BadScript{"AddressPastTheImageBuffer", "script s\n    TOGGLE 0x0E80\n", 2, "user-area address"},
        BadScript{"SetptrBelowTheWindow", "script s\n    SETPTR 0x0119\n", 2, "0x0119 lies outside it"},
        BadScript{"SetptrPastTheWindow", "script s\n    SETPTR 0x0E80\n", 2, "write window"},
        BadScript{"SetptrOfAStamp", "script s\n    SETPTR UDATE\n", 2, "UDATE (0x0117) lies outside it"},
        BadScript{"TextAddressUnknown", "text t BYTEVAL NOSUCH\n", 1, "NOSUCH is no user-area field"},
        // key tables
        BadScript{"KeyTableWithoutItsDefault", "script s\n    CHOICE\n        'A' s\n    RETURN\n", 2,
                  "key table without its default entry"},
        BadScript{"KeyTableEndingTheSource", "script s\n    CHOICE\n        'A' s\n", 2,
                  "key table without its default entry"},
        BadScript{"KeyTwice", "script s\n    CHOICE\n        'A' s\n        \"A\" s\n        default s\n", 4,
                  "key 'A' is in the table twice"},
        BadScript{"LowerCaseKey", "script s\n    CHOICE\n        'a' s\n        default s\n", 3, "upper-cased"},
        BadScript{"KeyZero", "script s\n    CHOICE\n        0 s\n        default s\n", 3, "default TARGET"},
        BadScript{"KeyOfTwoCharacters", "script s\n    CHOICE\n        \"AB\" s\n        default s\n", 3,
                  "a key is one character"},
        BadScript{"KeyWithoutItsTarget", "script s\n    CHOICE\n        'A'\n        default s\n", 3, "KEY TARGET"},
        BadScript{"OperandOnTheChoiceLine", "script s\n    CHOICE s\n        default s\n", 2, "one operand too many"},
        // letter lists
        BadScript{"LettersWithAGap", "script s\n    LETTERS s\n        A HITE\n        C WID\n        default s\n", 4,
                  "B comes here, not C"},
        BadScript{"LettersWithoutLetters", "script s\n    LETTERS s\n        default s\n", 2, "letter lines"},
        BadScript{"LetterOutsideTheWindow", "script s\n    LETTERS s\n        A 0x0117\n        default s\n", 3,
                  "letter A needs an address in the write window"},
        BadScript{"KeyThatALetterTakes",
                  "script s\n    LETTERS s\n        A HITE\n        B WID\n        'B' s\n"
                  "        default s\n",
                  5, "one of the letters"},
        BadScript{"LetterAfterTheKeys",
                  "script s\n    LETTERS s\n        A HITE\n        'X' s\n        B WID\n"
                  "        default s\n",
                  5, "the letters come first"},
        BadScript{"LettersWithoutTarget", "script s\n    LETTERS\n        A HITE\n        default s\n", 2,
                  "LETTERS needs the script label"},
        BadScript{"LettersWithoutTheirDefault", "script s\n    LETTERS s\n        A HITE\n", 2,
                  "key table without its default entry"},
        // patch lists
        BadScript{"PatchOutsideTheWindow",
                  "script s\n    PATCHLIST\n        HITE c\n        0x0100 c\n    end\n"
                  "counted c \"x\"\n",
                  4, "PATCHLIST address 0x0100 lies outside the write window"},
        BadScript{"PatchListWithoutItsEnd", "script s\n    PATCHLIST\n        HITE c\n    RETURN\ncounted c \"x\"\n", 2,
                  "PATCHLIST without its last line `end`"},
        BadScript{"PatchAddressZero", "script s\n    PATCHLIST\n        0 c\n    end\ncounted c \"x\"\n", 3,
                  "address of 0 would end the list"},
        BadScript{"PatchOfAText", "script s\n    PATCHLIST\n        HITE t\n    end\ntext t \"x\"\n", 3,
                  "PATCHLIST needs a counted string; t is a text"},
        BadScript{"PatchWithoutItsString", "script s\n    PATCHLIST\n        HITE\n    end\n", 3,
                  "ADDRESS COUNTED_LABEL"}),
    [](const ::testing::TestParamInfo<BadScript>& case_info) { return case_info.param.name; });

// --- the disassembler reads back what the assembler wrote -------------------

// The position constants of a generated header, by position.
std::map<std::uint16_t, std::string> labels_of(const std::string& header) {
    // Keyed by position, so it can hold one name for each. Where two labels share a position,
    // try_emplace keeps the one that comes first in the header.
    std::map<std::uint16_t, std::string> labels;
    // Matches exactly four upper-case hex digits, the form ScriptLabels checks. The regex needs to
    // be a named object that outlives the loop, because sregex_iterator keeps a pointer to it and
    // not a copy.
    const std::regex constant("std::uint16_t (\\w+) = 0x([0-9A-F]{4});");
    for (auto it = std::sregex_iterator(header.begin(), header.end(), constant); it != std::sregex_iterator(); ++it)
        labels.try_emplace(static_cast<std::uint16_t>(std::stoul((*it)[2].str(), nullptr, 16)), (*it)[1].str());
    return labels;
}

// Makes a round trip: the list is joined into one script, assembled, and read back instruction by
// instruction against the same list. That works only while each entry is spelled exactly as the
// disassembler prints it, so the screen name is padded to six characters, the bit mask is the
// decimal 4 and key 27 is a number. Field names cannot appear, as the disassembler is given names
// for positions only.
TEST(ScriptDisassembly, GivesBackTheInstructionsAsTheyWereWritten) {
    // Written the way the disassembler writes: addresses in four hex digits,
    // names for the positions, tables indented.
    const std::vector<std::string> instructions{
        "SHOW \"IBM   \"",
        "FINISH",
        "SETPTR 0x011A",
        "PRINT t",
        "PUTSTR c",
        "GOSUB s",
        "RETURN",
        "GOTO s",
        "NATIVE closing_name",
        "PUTBLK b",
        "PRINTTGT 0x01E6",
        "EDITBYTE 0x01E6 8 254",
        "EDITWORD 0x0810 1 32000",
        "EDITCHAR 0x04BC",
        "TOGGLE 0x01E7",
        "INPUTSTR 0x0756 24 3",
        "PRINTCNT 0x0E7F",
        "TOGGLEBIT 0x0820 4",
        "EDITSTR 0x0756 24 1",
        "CHOICE\n    'A' s\n    '\\'' s\n    27 s\n    default s",
        "LETTERS s\n    A 0x01E6\n    B 0x0E7F\n    'X' s\n    default s",
        "PATCHLIST\n    0x01E6 c\n    0x0100 c\n    end",
    };
    std::string source = "script s\n";
    for (const std::string& instruction : instructions) {
        std::string indented = "    " + instruction;
        // Moves the lines of a table one level deeper, to sit below their instruction: "CHOICE\n
        // 'A' s" becomes CHOICE after four spaces and 'A' after eight. The search resumes just
        // past the line break already handled, so the loop moves on and ends at the last one.
        for (std::size_t at = indented.find('\n'); at != std::string::npos; at = indented.find('\n', at + 1))
            indented.insert(at + 1, "    ");
        source += indented + "\n";
    }
    // `c` has to stay empty: the patch list above pairs it with 0x0100, which lies outside the
    // write window and is accepted for an empty string only. `t` has to come first, because the
    // last check expects it right after the final instruction.
    source += "text t \"x\"\ncounted c\nblock b \"xyz\"\n";

    const TempFolder folder;
    // No layout is needed, as the addresses are written as numbers.
    const Assembly assembly = assemble(folder, {{"s.qxm", source}});
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.errors << source;
    const std::map<std::uint16_t, std::string> labels = labels_of(assembly.header);
    qx::script::DisassemblyNames names;
    // Refers to `labels` by reference, so the map must live as long as `names` is used. A position
    // without a label gives an empty string.
    names.position = [&](std::uint16_t position) {
        const auto found = labels.find(position);
        return found == labels.end() ? std::string() : found->second;
    };

    // Nothing but the returned `next` moves the walk forward. SHOW at 0 takes its opcode and six
    // name bytes, so FINISH is read at 7, and a wrong length anywhere makes the instructions after
    // it come out wrong.
    std::uint16_t position = 0;
    for (const std::string& instruction : instructions) {
        // Starts at 0 in each round, so a call that failed to set it would be caught below and not
        // reuse the value from the round before.
        std::uint16_t next = 0;
        EXPECT_EQ(qx::script::disassemble(assembly.space, position, &next, names), instruction);
        // Ends the test at once, since without progress the remaining comparisons would read the
        // same instruction again.
        ASSERT_GT(next, position);
        position = next;
    }
    // The text t follows the script's last instruction.
    EXPECT_EQ(names.position(position), "t");
}

// One instruction to read straight from bytes, without the assembler, so that a case can hold what
// the assembler would refuse to write. `next` is the position that reading should stop at.
struct RawCase {
    std::string name;
    Bytes space;
    std::uint16_t position;
    std::string text;
    std::uint16_t next;
};
void PrintTo(const RawCase& c, std::ostream* os) { *os << c.name; }

class RawDisassembly : public ::testing::TestWithParam<RawCase> {};

// Starts `next` at 0xFFFF, a value no case expects, so that a call which leaves it alone cannot
// pass. No names are passed, hence targets come out as hex numbers.
TEST_P(RawDisassembly, ShowsWhatTheBytesHold) {
    std::uint16_t next = 0xFFFF;
    EXPECT_EQ(qx::script::disassemble(GetParam().space, GetParam().position, &next), GetParam().text);
    EXPECT_EQ(next, GetParam().next);
}

// Bytes that run out still give the part that could be read. EDITBYTE needs 5 bytes and has 4
// here, so its address and first byte are shown and `next` stops at 4, the size of the space; a
// start beyond the end leaves `next` where it was. In KeyTableCutShort the lone 'B' has no target
// word and is not shown. In LettersBelowA the last letter '@' is one below 'A', which makes a list
// of no letters, so the default follows directly and the instruction takes 1 + 1 + 2 + 3 = 7
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Bytes, RawDisassembly,
    ::testing::Values(
        RawCase{"NumbersWithoutANamer", bytes({5, Word{0x1234}}), 0, "GOSUB 0x1234", 3},
        RawCase{"UnassignedOpcodes", bytes({7, 18, 24, 255}), 1, "(no opcode 18)", 2},
        RawCase{"OpcodeOfTwentyFour", bytes({24}), 0, "(no opcode 24)", 1},
        RawCase{"NativeNumberWithoutAName", bytes({10, Word{999}}), 0, "NATIVE 999", 3},
        RawCase{"ScreenNameWithOddBytes", bytes({0, "A\"\\", 0x01, 0x80, ' '}), 0, "SHOW \"A\\\"\\\\\\x01\\x80 \"", 7},
        RawCase{"InstructionCutShort", bytes({14, Word{0x01E6}, 8}), 0, "EDITBYTE 0x01E6 8 (past the end)", 4},
        RawCase{"KeyTableCutShort", bytes({8, 'A', Word{3}, 'B'}), 0, "CHOICE\n    'A' 0x0003 (past the end)", 5},
        RawCase{"PositionPastTheEnd", bytes({6}), 4, "(past the end)", 4},
        RawCase{"LettersBelowA", bytes({19, '@', Word{9}, 0, Word{7}}), 0, "LETTERS 0x0009\n    default 0x0007", 7},
        RawCase{"PatchListWithoutItsEnd", bytes({12, Word{0x01E6}, Word{5}}), 0,
                "PATCHLIST\n    0x01E6 0x0005 (past the end)", 5}),
    [](const ::testing::TestParamInfo<RawCase>& case_info) { return case_info.param.name; });

}  // namespace
