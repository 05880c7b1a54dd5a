// The user-area sources (.qxu): the label table with the default bytes of
// the built-in copy, read by the assembler as the build runs it.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "data/user_area_data.h"
#include "tests/qxasm_run.h"
#include "tests/refusal_check.h"
#include "userarea/stamps.h"

namespace {

using qx::testing::assemble;
using qx::testing::Assembly;
using qx::testing::AssemblyRequest;
using qx::testing::Bytes;
using qx::testing::bytes;
using qx::testing::refused_at;
using qx::testing::TempFolder;
using qx::testing::Word;

// The copy spans 0x0100 to 0x0E49, as 0x0100 + 0x0D4A = 0x0E4A is the first address past it. Both
// numbers are written out here, so the assembler's output is measured against the test's own
// figures and not against constants it generated itself. A change to the user area's size must be
// made here too.
constexpr unsigned kCopyFirst = 0x0100;
constexpr std::size_t kCopySize = 0x0D4A;
// Passed to assemble by the tests that look at the user-area copy, source or header. A test that
// leaves it out runs the assembler without those outputs.
const AssemblyRequest kUserAreaOutputs = AssemblyRequest::with_user_area_outputs();

// The copy's bytes from `address` on.
Bytes copy_at(const Bytes& copy, unsigned address, std::size_t count) {
    // The first condition must come first: below kCopyFirst the unsigned subtraction would wrap. A
    // stretch that does not fit gives an empty result, which then compares unequal to the expected
    // bytes, so an absent or short copy shows up as a failed check. One byte from 0x0E49 fits a
    // full copy, two do not.
    if (address < kCopyFirst || address - kCopyFirst + count > copy.size()) return {};
    const auto start = copy.begin() + static_cast<std::ptrdiff_t>(address - kCopyFirst);
    return Bytes(start, start + static_cast<std::ptrdiff_t>(count));
}

// --- layouts that assemble ---------------------------------------------------

struct DefaultCase {
    // Also the suffix of the generated test's name, so it must be unique within the suite and made
    // of letters, digits or underscores.
    std::string name;
    std::string items;  // of `field F 0x0200 ...`, the only field beside a few below it
    Bytes expected;     // the bytes from 0x0200 on; every other byte of the copy is 0
};
// GoogleTest finds this by the argument's namespace and prints the case by its name; otherwise it
// would dump the struct's raw bytes.
void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.name; }

class UserAreaDefaults : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(UserAreaDefaults, GiveTheCopyItsBytes) {
    const TempFolder folder;
    // NEXT gives F an extent of 0x0300 - 0x0200 = 256 bytes. LOW, NEXT and LAST have no items of
    // their own; they are there as targets for word items, and NEXT and LAST are declared after
    // the line that refers to them.
    const std::string layout =
        "value CR 0x0D\n"
        "field LOW 0x0100\n"
        "field F 0x0200 " +
        GetParam().items +
        "\n"
        "field NEXT 0x0300\n"
        "field LAST 0x0E40\n";
    const Assembly assembly = assemble(folder, {{"layout.qxu", layout}}, kUserAreaOutputs);
    // Fatal, with the tool's own error text: without a successful run there is no copy worth
    // comparing.
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.errors;
    ASSERT_EQ(assembly.user_area_copy.size(), kCopySize);
    Bytes expected(kCopySize, 0);
    // F's bytes land at index 0x0200 - 0x0100 = 0x100. A case may expect at most the 256 bytes of
    // F's extent, since the checks below assume that the rest stays zero.
    std::copy(GetParam().expected.begin(), GetParam().expected.end(), expected.begin() + (0x0200 - kCopyFirst));
    // The first comparison narrows a failure down to F's own 256 bytes; the second one also
    // catches a stray byte written anywhere else in the copy.
    EXPECT_EQ(copy_at(assembly.user_area_copy, 0x0200, 0x100), copy_at(expected, 0x0200, 0x100));
    EXPECT_EQ(assembly.user_area_copy, expected);
}

// A word item stores an address with its offset applied: NEXT+3 is 0x0303, F-1 is 0x01FF, and
// LAST+9 is 0x0E49, the copy's last byte. A counted item's length covers what stands inside it:
// 0xFF and a word make 3, and a nested counted "ab" (a length byte and two characters) with 0x0D
// makes 4. Both ends of a seq belong to it, so seq 7 7 is one byte, while zeros 0 adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Layouts, UserAreaDefaults,
    ::testing::Values(
        DefaultCase{"NumbersAndStrings", "1 0xFF \"ab\\x00\\\"\"", bytes({1, 0xFF, "ab", 0, "\""})},
        DefaultCase{"WordsOfNumbersAndFields", "word 0x1234 word NEXT word NEXT+3 word F-1 word LOW",
                    bytes({Word{0x1234}, Word{0x0300}, Word{0x0303}, Word{0x01FF}, Word{0x0100}})},
        DefaultCase{"WordOfAFieldFurtherDown", "word LAST+9", bytes({Word{0x0E49}})},
        DefaultCase{"Sequences", "seq 0xA0 0xA3 seq 7 7", bytes({0xA0, 0xA1, 0xA2, 0xA3, 7})},
        DefaultCase{"Zeros", "zeros 3 9 zeros 0 8", bytes({0, 0, 0, 9, 8})},
        DefaultCase{"CountedStrings", "counted \"<B>\" counted \"\" counted ( 0xFF word NEXT ) counted ( )",
                    bytes({3, "<B>", 0, 3, 0xFF, Word{0x0300}, 0})},
        DefaultCase{"CountedOfCountedItems", "counted ( counted \"ab\" 0x0D )", bytes({4, 2, "ab", 0x0D})},
        DefaultCase{"LineTexts", "line \"IBM PC\" line \"\"", bytes({"IBM PC", 0x0D, 0x0A, 0, 0x0D, 0x0A, 0})},
        DefaultCase{"FcbFileNames", "fcb 0 \"QXMSGS\" \"OVR\" fcb 2 \"A\" \"\"",
                    bytes({0, "QXMSGS  OVR", 2, "A          "})},
        DefaultCase{"AtMovesOnWithinTheField", "1 at 0x0204 2 at 0x0205 3 at 0x02FF 4",
                    [] {
                        // The 1 stands at 0x0200, three zeros fill the gap, and the 2 stands at
                        // 0x0204. The next item's place is then already 0x0205, so the second "at"
                        // moves by nothing and is still accepted.
                        Bytes expected = bytes({1, 0, 0, 0, 2, 3});
                        // Padding to 0xFF bytes puts the 4 at index 255, address 0x02FF, the last
                        // one before NEXT.
                        expected.resize(0xFF, 0);
                        expected.push_back(4);
                        return expected;
                    }()},
        DefaultCase{"ItemsOnContinuationLines", "1\n    2 # a comment\n\t\"x\"", bytes({1, 2, "x"})},
        DefaultCase{"AFieldFilledToItsExtent", "zeros 255 7",
                    [] {
                        // 255 zeros and the 7 make exactly 256 bytes, the whole extent of F; one
                        // more byte would reach NEXT at 0x0300.
                        Bytes expected(255, 0);
                        expected.push_back(7);
                        return expected;
                    }()}),
    [](const ::testing::TestParamInfo<DefaultCase>& case_info) { return case_info.param.name; });

TEST(UserAreaTable, TheGeneratedFilesGiveTheTableInOrderAndAConstantForEveryField) {
    const TempFolder folder;
    // The addresses fall from LDATE at 0x0431 to LGLDRV at 0x011A, which the in_address_order line
    // between them allows. The table must keep the order of the source and not sort by address.
    const Assembly assembly = assemble(folder,
                                       {{"layout.qxu",
                                         "value CR 0x0D\nvalue TRUE 0xFF\n"
                                         "field DISPLA 0x0100\nfield UDATE 0x0117 5 1 0x54\nfield LDATE 0x0431\n"
                                         "in_address_order\n"
                                         "field LGLDRV 0x011A \"AB\"\nunnamed 0x0130\nfield SHYSTR 0x0131\n"}},
                                       kUserAreaOutputs);
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.errors;

    std::vector<std::pair<std::string, std::string>> table;
    // The name group may be empty, as it is for an unnamed entry; the number must have exactly
    // four upper-case hex digits, so byte values are matched in their widened form, such as
    // 0x000D.
    const std::regex entry("\\{\"(\\w*)\", (0x[0-9A-F]{4})\\}");
    const std::string& source = assembly.user_area_source;
    // The matches point into the source text, which therefore has to outlive the loop; str()
    // copies each group out. A default-constructed iterator marks the end.
    for (auto it = std::sregex_iterator(source.begin(), source.end(), entry); it != std::sregex_iterator(); ++it)
        table.emplace_back((*it)[1].str(), (*it)[2].str());
    const std::vector<std::pair<std::string, std::string>> expected{
        {"CR", "0x000D"},    {"TRUE", "0x00FF"},   {"DISPLA", "0x0100"}, {"UDATE", "0x0117"},
        {"LDATE", "0x0431"}, {"LGLDRV", "0x011A"}, {"", "0x0130"},       {"SHYSTR", "0x0131"}};
    EXPECT_EQ(table, expected) << source;

    const std::string& header = assembly.user_area_header;
    // Two values, five named fields and one unnamed entry make 8: entries without a constant of
    // their own count as well.
    EXPECT_NE(header.find("kLabelCount = 8;"), std::string::npos) << header;
    for (const char* line : {"std::uint16_t DISPLA = 0x0100;", "std::uint16_t LDATE = 0x0431;",
                             "std::uint16_t LGLDRV = 0x011A;", "std::uint16_t SHYSTR = 0x0131;"})
        EXPECT_NE(header.find(line), std::string::npos) << line << "\n" << header;
    // The byte values are table entries, not addresses; TRUE would meet the curses macro.
    EXPECT_EQ(header.find(" CR = "), std::string::npos);
    EXPECT_EQ(header.find(" TRUE = "), std::string::npos);
    EXPECT_NE(source.find("#include \"ua.h\""), std::string::npos);
    // UDATE's three bytes fill 0x0117 to 0x0119 and LGLDRV starts at 0x011A, so one read of five
    // bytes covers both fields, although LDATE stands between them in the source.
    EXPECT_EQ(copy_at(assembly.user_area_copy, 0x0117, 5), bytes({5, 1, 0x54, 'A', 'B'}));
}

TEST(UserAreaTable, TheMenusSeeTheFieldsWithoutTheUserAreaOutputs) {
    const TempFolder folder;
    // The menu text names F, which the layout file defines. No user-area outputs are requested, so
    // the name has to be resolved from the layout alone.
    const Assembly assembly = assemble(folder, {{"m.qxm", "text t BYTEVAL F\n"}, {"layout.qxu", "field F 0x0200 7\n"}});
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.errors;
    // The data space holds F's address 0x0200 and not its default byte 7.
    EXPECT_EQ(assembly.space, bytes({0x0B, Word{0x0200}, 0, 0}));
    EXPECT_FALSE(folder.exists("ua.h"));
}

// Calls the tool directly instead of through assemble, because the point here is which
// combinations of arguments it accepts. Status 2 is expected for each refused combination.
TEST(UserAreaUsage, TheUserAreaOutputsComeTogetherAndNeedALayout) {
    const TempFolder folder;
    folder.write("layout.qxu", bytes({"field F 0x0200\n"}));
    const std::vector<std::string> data_space{"--header", folder.file("out.h"), "--source", folder.file("out.cpp")};
    // Puts the data-space outputs in front of each call's own arguments, so that the calls differ
    // just in their user-area part. Only the exit status is kept.
    const auto run = [&](std::vector<std::string> more) {
        std::vector<std::string> arguments = data_space;
        arguments.insert(arguments.end(), more.begin(), more.end());
        return qx::testing::run_tool("qxasm", arguments, folder).status;
    };
    EXPECT_EQ(run({"--user-area-header", folder.file("ua.h"), folder.file("layout.qxu")}), 2);
    EXPECT_EQ(run({"--user-area-source", folder.file("ua.cpp"), folder.file("layout.qxu")}), 2);
    // Here the binary output is asked for, but no layout is given to build it from.
    EXPECT_EQ(run({"--user-area-binary", folder.file("ua.bin")}), 2);
    // Has to run before the accepted call below, which writes ua.bin into the same folder.
    EXPECT_FALSE(folder.exists("out.h") || folder.exists("ua.h") || folder.exists("ua.cpp") || folder.exists("ua.bin"));
    // The binary may be requested without the header and the source; those two are the pair that
    // must come together.
    EXPECT_EQ(run({"--user-area-binary", folder.file("ua.bin"), folder.file("layout.qxu")}), 0);
    // The layout's one field has no bytes, yet the binary has the full size.
    EXPECT_EQ(folder.read("ua.bin").size(), kCopySize);
}

// --- layouts that are refused ------------------------------------------------

struct BadLayout {
    std::string name;
    std::string source;  // the file bad.qxu
    int line;            // the line the error must name
    std::string phrase;  // what the message must say
};
void PrintTo(const BadLayout& c, std::ostream* os) { *os << c.name; }

class UserAreaRefusal : public ::testing::TestWithParam<BadLayout> {};

// All outputs are requested, so any_output would reveal a file written before the error was found.
TEST_P(UserAreaRefusal, NamesTheLineAndWritesNothing) {
    const TempFolder folder;
    const Assembly assembly = assemble(folder, {{"bad.qxu", GetParam().source}}, kUserAreaOutputs);
    EXPECT_TRUE(refused_at(assembly.run, "bad.qxu", GetParam().line, GetParam().phrase));
    EXPECT_FALSE(assembly.any_output);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, UserAreaRefusal,
    ::testing::Values(
        // names
        BadLayout{"DuplicateField", "field A 0x0200\nfield B 0x0210\nfield A 0x0220\n", 3, "duplicate name A"},
        BadLayout{"FieldNamedLikeAValue", "value CR 0x0D\nfield CR 0x0200\n", 2, "duplicate name CR"},
        BadLayout{"ReservedFieldName", "field class 0x0200\n", 1, "reserved"},
        BadLayout{"FieldWithoutName", "field 0x0200\n", 1, "field needs a name"},
        // order and addresses
        BadLayout{"FallingAddress", "field A 0x0200\nfield B 0x0300\nfield C 0x0250\n", 3,
                  "C at 0x0250 does not lie above B at 0x0300"},
        BadLayout{"SameAddressTwice", "field A 0x0200\nunnamed 0x0200\n", 2, "does not lie above A"},
        BadLayout{"FallingBeforeTheOrderLine",
                  "field UDATE 0x0117\nfield LGLDRV 0x011A\nfield LDATE 0x0431\n"
                  "field PRNID 0x0434\nfield HITE 0x01E6\n",
                  5, "in_address_order"},
        BadLayout{"FallingAfterTheOrderLine",
                  "field LDATE 0x0431\nin_address_order\nfield A 0x0200\n"
                  "field B 0x0100\n",
                  4, "B at 0x0100 does not lie above A"},
        BadLayout{"AddressBelowTheCopy", "field A 0x00FF\n", 1, "outside the user area's copy"},
        BadLayout{"AddressPastTheCopy", "field A 0x0E4A\n", 1, "outside the user area's copy"},
        BadLayout{"ValueAfterAField", "field A 0x0200\nvalue CR 0x0D\n", 2, "value entries come first"},
        BadLayout{"ValueOfTwoBytes", "value BIG 0x100\n", 1, "hold a byte"},
        BadLayout{"ValueWithBytes", "value CR 0x0D 0x0A\n", 1, "no bytes"},
        BadLayout{"SecondOrderLine", "in_address_order\nfield A 0x0200\nin_address_order\n", 3, "a second"},
        // extents
        BadLayout{"BytesPastTheNextEntry", "field A 0x0200\n    1 2\n    \"abc\"\nfield B 0x0204\n", 3,
                  "the bytes of A run to 0x0204, past its extent of 4 bytes: the next entry, B, is at 0x0204"},
        BadLayout{"BytesPastAnUnnamedEntry", "field A 0x0200 zeros 2\nunnamed 0x0201\n", 1,
                  "the next entry, the unnamed entry at 0x0201"},
        BadLayout{"BytesPastTheUserArea", "field A 0x0E48 1 2 3\n", 1, "the user area ends at 0x0E49"},
        BadLayout{"OverlapAcrossTheOrderLine", "field A 0x0200 1\nin_address_order\nfield B 0x0200 2\n", 3,
                  "byte 0x0200 of B is given already by A"},
        BadLayout{"AtPastTheField", "field A 0x0200 at 0x0210 1\nfield B 0x0208\n", 1, "past its extent"},
        BadLayout{"AtGoingBack", "field A 0x0200 1 2 at 0x0201\n", 1, "goes back"},
        BadLayout{"AtInsideACountedString", "field A 0x0200 counted ( 1 at 0x0205 )\n", 1, "inside a counted string"},
        // items
        BadLayout{"ByteOutOfRange", "field A 0x0200\n    256\n", 2, "byte 256 is out of range"},
        BadLayout{"WordOutOfRange", "field A 0x0200 word 0x10000\n", 1, "out of range"},
        BadLayout{"WordOfAnUnknownName", "field A 0x0200 word NOSUCH\n", 1, "NOSUCH is no field"},
        BadLayout{"WordOfAValue", "value CR 0x0D\nfield A 0x0200 word CR\n", 2, "CR is no field"},
        BadLayout{"WordPastItsField", "field A 0x0200 word B+2\nfield B 0x0210 zeros 2\nfield C 0x0212\n", 1,
                  "B+2 lies past the end of B"},
        BadLayout{"SequenceBackwards", "field A 0x0200 seq 5 4\n", 1, "runs backwards"},
        BadLayout{"CountedStringTooLong", "field A 0x0200 counted ( zeros 256 )\n", 1, "at most 255"},
        BadLayout{"CountedWithoutItsParenthesis", "field A 0x0200 counted ( 1 2\n", 1, "without its closing )"},
        BadLayout{"CountedOfANumber", "field A 0x0200 counted 5\n", 1, "counted needs a \"string\" or ( items )"},
        BadLayout{"FcbNameTooLong", "field A 0x0200 fcb 0 \"QXMESSAGE\" \"OVR\"\n", 1, "too long"},
        BadLayout{"FcbWithoutItsType", "field A 0x0200 fcb 0 \"QX\"\n", 1, "fcb needs a \"TYP\""},
        BadLayout{"LineOfANumber", "field A 0x0200 line 5\n", 1, "line needs a \"string\""},
        BadLayout{"UnknownItem", "field A 0x0200 1\n    bits 3\n", 2, "unknown item bits"},
        BadLayout{"UnknownDirective", "field A 0x0200\nfeild B 0x0300\n", 2, "unknown directive feild"},
        BadLayout{"CharacterItem", "field A 0x0200 'x'\n", 1, "unknown item 'x'"}),
    [](const ::testing::TestParamInfo<BadLayout>& case_info) { return case_info.param.name; });

// --- the layout built into the installer ----------------------------------------

TEST(ShippedUserArea, TheStampsOfTheCopyAreThoseAProgramFileMustCarry) {
    // Reads the tables compiled into the test from the generated data; no assembler runs here.
    for (const qx::userarea::VersionStamp& stamp : qx::userarea::kVersionStamps) {
        SCOPED_TRACE(stamp.label);
        const auto entry = std::find_if(qx::userarea::kLabelTable.begin(), qx::userarea::kLabelTable.end(),
                                        [&](const qx::userarea::LabelEntry& e) { return e.name == stamp.label; });
        // Fatal because the entry is dereferenced next; it also ends the test before the remaining
        // stamps are checked.
        ASSERT_NE(entry, qx::userarea::kLabelTable.end());
        EXPECT_EQ(entry->value, stamp.address);
        // The copy's index 0 is address kCopyFirst, so a stamp at 0x0117 begins at index 0x17.
        const std::size_t at = stamp.address - qx::userarea::kCopyFirst;
        for (std::size_t i = 0; i < stamp.value.size(); ++i)
            EXPECT_EQ(qx::userarea::kDefaultCopy[at + i], stamp.value[i]);
    }
}

}  // namespace
