// The user area's layout: the label table, its lookups and extents, and the
// default copy of 0x0100 to 0x0E49 with the tables the IBM console module
// reads (function keys, their labels, the video attribute routine).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <numeric>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/user_area_data.h"
#include "userarea/label_table.h"
#include "userarea/stamps.h"

namespace {

namespace ua = qx::userarea;
using Bytes = std::vector<std::uint8_t>;

// Takes the characters alone and adds no closing zero; a case that expects one appends it as
// Bytes{0} or kLineEnd.
Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// The left side is taken by value and extended, so a chain such as bytes_of("PAS") + Bytes{...} +
// bytes_of("PLI") builds up one field from text and numbers without changing its operands.
Bytes operator+(Bytes left, const Bytes& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// Passes the name on unchanged, without capitalising or trimming it, so the tests see the lookup's
// own rules. An empty optional means that no entry has this name.
std::optional<std::uint16_t> lookup(std::string_view name) {
    const Bytes raw = bytes_of(name);
    return ua::label_lookup(raw);
}

// The default bytes from `address` on.
Bytes defaults(std::uint16_t address, std::size_t count) {
    // The address must not lie below kCopyFirst, and address + count must not exceed kCopyEnd, as
    // the iterators are formed without a check. For example, 96 bytes from 0x0597 start at index
    // 0x0497.
    const std::size_t at = address - ua::kCopyFirst;
    return {ua::kDefaultCopy.begin() + static_cast<std::ptrdiff_t>(at),
            ua::kDefaultCopy.begin() + static_cast<std::ptrdiff_t>(at + count)};
}

// Needs an address from kCopyFirst up to the byte before kCopyEnd, like defaults.
std::uint8_t default_byte(std::uint16_t address) { return ua::kDefaultCopy[address - ua::kCopyFirst]; }

// True for a count of 0 as well, since all_of holds for an empty stretch; a caller that computes
// its count must make sure that something is left to check.
bool all_zero(std::uint16_t address, std::size_t count) {
    const Bytes stretch = defaults(address, count);
    return std::all_of(stretch.begin(), stretch.end(), [](std::uint8_t b) { return b == 0; });
}

// --- the label table --------------------------------------------------------

TEST(LabelTable, Has163EntriesOf154NamedAnd9Unnamed) {
    EXPECT_EQ(ua::kLabelCount, 163u);
    // An unnamed entry has an empty name but a real address. It can't be looked up, yet it ends
    // the extent of the entry below it, so it has to be counted in the table.
    const auto unnamed = std::count_if(ua::kLabelTable.begin(), ua::kLabelTable.end(),
                                       [](const ua::LabelEntry& entry) { return entry.name.empty(); });
    EXPECT_EQ(unnamed, 9);
    EXPECT_EQ(ua::kLabelCount - static_cast<std::size_t>(unnamed), 154u);
}

TEST(LabelTable, OpensWithTheByteValuesThenTheEntrySlotsAndTheStamps) {
    struct Expected {
        std::string_view name;
        std::uint16_t value;
    };
    // Entries 1 to 5 are byte values, 6 to 13 the slots up to RAM1ST, 14 to 16 the three stamps.
    // With entry 17, LGLDRV, the address falls back from 0x0677 to 0x011A. The tests below rely on
    // these positions through the indices 5 and 16.
    const std::vector<Expected> expected{
        {"CR", 0x0D},       {"LF", 0x0A},       {"ESC", 0x1B},      {"TRUE", 0xFF},     {"FALSE", 0x00},
        {"DISPLA", 0x0100}, {"STRING", 0x0103}, {"LSTOUT", 0x0106}, {"LSOSTA", 0x0109}, {"LSTIN", 0x010C},
        {"LSISTA", 0x010F}, {"LSTRNG", 0x0112}, {"RAM1ST", 0x0115}, {"UDATE", 0x0117},  {"LDATE", 0x0431},
        {"IDATE", 0x0677},  {"LGLDRV", 0x011A},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        EXPECT_EQ(ua::kLabelTable[i].name, expected[i].name);
        EXPECT_EQ(ua::kLabelTable[i].value, expected[i].value);
    }
}

TEST(LabelTable, AddressesRiseFromLgldrvOnAndEveryAddressIsUnique) {
    // Entries 6 to 16 (slots and stamps) rise among themselves; from entry
    // 17 on the table follows the user area. No two entries share an address.
    std::set<std::uint16_t> seen;
    // Index 5 is DISPLA, the first entry that is an address; the five byte values before it lie
    // below kCopyFirst and would fail the range check.
    for (std::size_t i = 5; i < ua::kLabelCount; ++i) {
        const ua::LabelEntry& entry = ua::kLabelTable[i];
        SCOPED_TRACE("entry " + std::to_string(i + 1) + " " + std::string(entry.name));
        // insert reports false in its second member when the address has been seen already, so a
        // duplicate fails at the later of the two entries.
        EXPECT_TRUE(seen.insert(entry.value).second);
        EXPECT_GE(entry.value, ua::kCopyFirst);
        EXPECT_LT(entry.value, ua::kCopyEnd);
        // Index 5 has a byte value before it, not an address, and at index 16 the table steps back
        // from IDATE at 0x0677 to LGLDRV at 0x011A. From each of these two points the addresses
        // must rise.
        if (i != 5 && i != 16) {
            EXPECT_GT(entry.value, ua::kLabelTable[i - 1].value);
        }
    }
    std::set<std::string_view> names;
    for (const ua::LabelEntry& entry : ua::kLabelTable) {
        // The unnamed entries share the empty name, so they are left out of the check for
        // duplicates.
        if (!entry.name.empty()) {
            EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
        }
    }
}

TEST(LabelLookup, FindsWholeNamesExactlyAsWritten) {
    struct Case {
        std::string_view term;
        std::optional<std::uint16_t> value;
    };
    const std::vector<Case> cases{
        {"CR", 0x000D},     // a byte value, not an address
        {"FALSE", 0x0000},  // found, although its value is 0
        {"HITE", 0x01E6},         {"FUNLAB", 0x0D19},
        {"LGLDRV", 0x011A},       {"hite", std::nullopt},  // the caller capitalises; lookup is exact
        {"HIT", std::nullopt},                             // a prefix of a name
        {"HITES", std::nullopt},                           // a name followed by more
        {"NOSUCH", std::nullopt}, {"", std::nullopt},      // unnamed entries never match
    };
    // Compares optionals, so FALSE, found with the value 0, stays distinct from a name that is not
    // found.
    for (const Case& c : cases) EXPECT_EQ(lookup(c.term), c.value) << "term " << c.term;
}

// Ties the constants in the generated header to the table in the generated source. An empty
// optional is unequal to any value, so a missing name fails here too.
TEST(LabelLookup, AgreesWithTheGeneratedFieldConstants) {
    EXPECT_EQ(lookup("UDATE"), ua::label::UDATE);
    EXPECT_EQ(lookup("MORPAT"), ua::label::MORPAT);
    EXPECT_EQ(lookup("CRTPAT"), ua::label::CRTPAT);
    EXPECT_EQ(lookup("EXTRA"), ua::label::EXTRA);
}

TEST(ItemExtent, RunsToTheNextHigherEntryAndStopsAt0x0E49) {
    struct Case {
        std::string_view what;
        std::uint16_t address;
        std::uint16_t extent;
    };
    // The extent ends at the next higher address, not at the next entry of the table: UDATE is
    // followed by LDATE at 0x0431 there, but its extent stops at LGLDRV, 0x011A - 0x0117 = 3.
    // FUNLAB has no entry above it and runs to the end, 0x0E4A - 0x0D19 = 305. An address inside a
    // field gets what remains of it: INIDOC has 20 bytes, so INIDOC+9 has 11.
    const std::vector<Case> cases{
        {"CRTPAT, up to LDATE", ua::label::CRTPAT, 128},
        {"PRNPAT, up to IDATE", ua::label::PRNPAT, 128},
        {"FUNLAB, up to the end", ua::label::FUNLAB, 305},
        {"DELSTR, up to an unnamed entry", ua::label::DELSTR, 5},
        {"RAM1ST, up to UDATE", ua::label::RAM1ST, 2},
        {"UDATE, up to LGLDRV", ua::label::UDATE, 3},
        {"LGLDRV", ua::label::LGLDRV, 17},
        {"FUNTBL", ua::label::FUNTBL, 171},
        {"VIDATT", ua::label::VIDATT, 139},
        {"UPRCTL", ua::label::UPRCTL, 351},
        {"NOTYPE", ua::label::NOTYPE, 37},
        {"EXTRA", ua::label::EXTRA, 1024},
        {"inside INIDOC (INIDOC+9)", static_cast<std::uint16_t>(ua::label::INIDOC + 9), 11},
        {"the last byte", 0x0E49, 1},
        {"past the user area", 0x0E4A, 0},
        {"the top of memory", 0xFFFF, 0},
        // The value names count as every other entry does, below 0x0100 too:
        // FALSE (0x00) runs to LF (0x0A), LF to CR (0x0D), CR to ESC (0x1B),
        // ESC to TRUE (0xFF), TRUE to DISPLA (0x0100).
        {"FALSE, up to LF", 0x0000, 10},
        {"LF, up to CR", 0x000A, 3},
        {"CR, up to ESC", 0x000D, 14},
        {"ESC, up to TRUE", 0x001B, 0x00FF - 0x001B},
        {"TRUE, up to DISPLA", 0x00FF, 1},
        {"between two value names", 0x0009, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ua::item_extent(c.address), c.extent) << c.what;
}

TEST(ItemExtent, OfEveryFieldReachesTheNextEntryInAddressOrder) {
    // Works out each field's successor by sorting, independently of item_extent, and so covers the
    // fields that the hand-written cases above leave out.
    std::vector<std::uint16_t> addresses;
    for (const ua::LabelEntry& entry : ua::kLabelTable)
        if (entry.value >= ua::kCopyFirst) addresses.push_back(entry.value);
    std::sort(addresses.begin(), addresses.end());
    // The end of the copy stands in as the successor of the highest field.
    addresses.push_back(ua::kCopyEnd);
    // Stops one short of the list's end, as each step reads the address after its own; the last
    // one, kCopyEnd, serves just as a successor.
    for (std::size_t i = 0; i + 1 < addresses.size(); ++i)
        EXPECT_EQ(addresses[i] + ua::item_extent(addresses[i]), addresses[i + 1]) << std::hex << addresses[i];
}

// --- the default copy ---------------------------------------------------------

TEST(VersionStamps, AgreeWithTheTableAndTheDefaultCopy) {
    // Three places state a stamp: the stamp list, the label table and the default copy. A new
    // stamp value has to reach both the list and the copy, or this test fails.
    for (const ua::VersionStamp& stamp : ua::kVersionStamps) {
        SCOPED_TRACE(stamp.label);
        EXPECT_EQ(lookup(stamp.label), stamp.address);
        EXPECT_EQ(defaults(stamp.address, 3), Bytes(stamp.value.begin(), stamp.value.end()));
    }
    // The order of the list is fixed as well: UDATE, LDATE, IDATE.
    EXPECT_EQ(ua::kVersionStamps[0].address, 0x0117);
    EXPECT_EQ(ua::kVersionStamps[1].address, 0x0431);
    EXPECT_EQ(ua::kVersionStamps[2].address, 0x0677);
}

// The zero check at the end covers 0x17 bytes, 0x0100 to 0x0116, and stops just before the UDATE
// stamp at 0x0117.
TEST(DefaultCopy, CoversTheEntrySlotsAndTheUserArea) {
    EXPECT_EQ(ua::kCopyFirst, 0x0100);
    EXPECT_EQ(ua::kCopyEnd, 0x0E4A);
    EXPECT_EQ(ua::kDefaultCopy.size(), 0x0E4Au - 0x0100u);
    // The installer's own line delay (0x0103) and pause flag (0x0105) start
    // at 0; no entry slot holds anything in the copy.
    EXPECT_TRUE(all_zero(0x0100, 0x17));
}

// A run of expected bytes somewhere in a field; it need not cover the whole field.
// user_area_source_test.cpp has a different struct of the same name, and the unnamed namespaces
// keep the two apart.
struct DefaultCase {
    std::string_view field;
    std::uint16_t offset;  // from the field's address
    Bytes bytes;
};
void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.field << '+' << c.offset; }

class DefaultValue : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultValue, StandsAtItsAddress) {
    const std::optional<std::uint16_t> address = lookup(GetParam().field);
    // Fatal, because the address is dereferenced on the next line; a misspelt field name in a case
    // ends here.
    ASSERT_TRUE(address.has_value());
    // Adding two 16-bit values gives an int, so the sum is cast back to an address.
    const auto at = static_cast<std::uint16_t>(*address + GetParam().offset);
    // The number of expected bytes decides how much of the copy is read; bytes of the field after
    // them are not looked at by this case.
    EXPECT_EQ(defaults(at, GetParam().bytes.size()), GetParam().bytes);
}

// Closes the texts of CRTID and PRNID: carriage return, line feed and a zero byte.
const Bytes kLineEnd{0x0D, 0x0A, 0x00};

// Two-byte numbers stand low byte first: PRNDLY's 0x20, 0x4E is 0x4E20 = 20000, and INIRLI's 0xF4,
// 0x01 is 500. The offsets into UPRCTL are written as an address minus the field's own, 0x0498, so
// 0x04BC - 0x0498 is offset 36. Counted texts begin with their length, such as the 17 before
// DOLLAR's pattern. FUNLAB's bytes after the 2 are the addresses 0x0D1E and 0x0D82, where the
// label lines tested further down begin.
INSTANTIATE_TEST_SUITE_P(
    Fields, DefaultValue,
    ::testing::Values(
        // console
        DefaultCase{"LGLDRV", 0, bytes_of("ABCDEFGHIJKLMNOP") + Bytes{0}}, DefaultCase{"DELSTR", 0, {0x01, 0x7F}},
        DefaultCase{"SHYSTR", 0, {0x01, '='}}, DefaultCase{"FUNDLY", 0, {254}},
        DefaultCase{"IBMFLG", 0, {0x07, 0x00, 0x30}}, DefaultCase{"HITE", 0, {25}}, DefaultCase{"WID", 0, {80}},
        DefaultCase{"SCROLL", 0, {20}}, DefaultCase{"DIRSIZ", 0, {5}},
        DefaultCase{"CRTID", 0, bytes_of("IBM PC Compatible") + kLineEnd}, DefaultCase{"ERASCR", 0, {0x01, 0x1A}},
        DefaultCase{"ERAEOL", 0, {0x01, 0x14}}, DefaultCase{"LINDEL", 0, {0x01, 0x12}},
        DefaultCase{"LININS", 0, {0x01, 0x05}}, DefaultCase{"TRMINI", 0, {0xFF, 0x2A, 0x02}},  // use ERASCR at 0x022A
        DefaultCase{"VCOLOR", 0, {0x00, 0x07, 0xFF, 0x08, 0xFF, 0x80, 0xFF, 0x00, 0xF8, 0x01, 0xFF, 0x08,
                                  0xFF, 0x08, 0xFF, 0x08, 0xFF, 0x08, 0,    0,    0,    0,    0,    0}},
        DefaultCase{"BOXCHR", 0, {0xC4, 0xB3, 0xDA, 0xC0, 0xBF, 0xD9, 0x00, 0x00}},
        DefaultCase{"DXOFF", 0, {0x00, 0x00, 0xD0, 0x07, 0xE8, 0x03, 0xC8, 0x00, 0xC8, 0x00, 0x00, 0x00}},
        // printer
        DefaultCase{"PRNID", 0, bytes_of("Draft Printer") + kLineEnd},
        DefaultCase{"DEFPRN", 0, bytes_of("DRAFT") + Bytes{0, 0}}, DefaultCase{"PRNDLY", 0, {0x20, 0x4E}},
        DefaultCase{"LCHRMX", 0, {128}}, DefaultCase{"LSTDEV", 0, {0x01, 0x01}}, DefaultCase{"DATSEP", 0, {','}},
        DefaultCase{"UPRCTL", 0x04BC - 0x0498, {'-', 0x01, 0x0C}},
        DefaultCase{"UPRCTL", 0x04C3 - 0x0498, {0x02, 0x0D, 0x0A, 0, 0, 0, 0x01, 0x0D}},
        DefaultCase{"UPRCTL", 0x04D5 - 0x0498, {0x01, 0x08}},
        DefaultCase{"UPRCTL", 0x04E7 - 0x0498, {0x01, 0x20, 0, 0, 0, 0, 0x01, 0x20, 0, 0, 0, 0, 0x01, 0x20}},
        DefaultCase{"UPRCTL", 0x0595 - 0x0498, {3, 2, 0xA0, 0xA1}},
        DefaultCase{"UPRCTL", 0x05F5 - 0x0498, {0xFE, 0xFF}},
        // editing defaults
        DefaultCase{"INITID", 0, {0x00}}, DefaultCase{"MSFILE", 0, Bytes{0} + bytes_of("QXMSGS  OVR")},
        DefaultCase{"MDFILE", 0, Bytes{0} + bytes_of("MAINDICT") + bytes_of("CMP")},
        DefaultCase{"DEFUSR", 0, {0x01, '\\'}}, DefaultCase{"BAKTYP", 0, bytes_of("BAK$B$$A$$C$")},
        DefaultCase{"NOTYPE", 0, bytes_of("COMEXEOVR$?$CMDCMP") + Bytes{0}},
        DefaultCase{"DIRFIL", 0, bytes_of("???????????")},
        DefaultCase{"NOTYPE", 36, {0x00}},  // DIRFIL's drive byte when it is shown
        DefaultCase{"EDCOND", 0,
                    bytes_of("PAS") + Bytes{0x01, 0xFF} + bytes_of("PLI") + Bytes{0x03, 0xFF} + bytes_of("C  ") +
                        Bytes{0x03, 0xFF} + bytes_of("H  ") + Bytes{0x03, 0xFF, 0, 0, 0, 0x07, 0x00}},
        DefaultCase{"INIDOC", 0, {3, 8, 66, 1, 0, 0xFF, 28, 2, 2, 0x07, 8, 0xFF, 0xFF, 0x00, 12, 8, 12, 10, 3, 8}},
        DefaultCase{"INIRLR", 0, {1, 65, 1, 0, 11, 0, 6, 11, 16, 21, 26, 31, 36, 41, 46, 51, 56, 0}},
        DefaultCase{"INIRLI", 0, {0xFF, 0xF4, 0x01, 0x64, 0x00}},  // ON, 500, 100
        DefaultCase{"INIFIN", 0, bytes_of("WU    ")}, DefaultCase{"STFILL", 0, {'_'}},
        DefaultCase{"INIEDT", 0, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x00, 1, 3, 0x00}},
        DefaultCase{"BBLOCK", 0, Bytes{3} + bytes_of("<B>") + Bytes{0, 3} + bytes_of("<K>")},
        DefaultCase{"DFAST", 0, {50, 0}}, DefaultCase{"DELFLG", 0, {0x01}},  // ON, as the word processor stores it here
        DefaultCase{"SHARE", 0, {1}}, DefaultCase{"SPFLAG", 0, {0x77, 0xFF, 24, 145, 2}},
        DefaultCase{"FDATE", 0, Bytes{6} + bytes_of("3 1, 4")},
        DefaultCase{"DOLLAR", 0, Bytes{17} + bytes_of("--,---,---,---.99") + Bytes{0, 0}},
        DefaultCase{"FUNLAB", 0, {2, 0x1E, 0x0D, 0x82, 0x0D}}),
    [](const ::testing::TestParamInfo<DefaultCase>& case_info) {
        // The offset is part of the name because test names must be unique and some fields occur
        // more than once, as in NOTYPE_0 and NOTYPE_36.
        return std::string(case_info.param.field) + "_" + std::to_string(case_info.param.offset);
    });

// NOP, NOP, RET: a call to an unpatched hook returns at once. The extent of 3 is checked too, as
// the next entry follows directly and leaves no room for longer code in the hook itself.
TEST(DefaultCopy, EveryHookIsNopNopRet) {
    for (const std::string_view hook : {"UCRPOS", "INISUB", "UNISUB", "UCNSTA", "UCONI", "UCONO", "ULOSTA", "ULSTO",
                                        "ULISTA", "ULSTI", "ULPORT", "ULUNPT", "ONCUR", "OFFCUR"}) {
        const std::optional<std::uint16_t> address = lookup(hook);
        ASSERT_TRUE(address.has_value()) << hook;
        EXPECT_EQ(ua::item_extent(*address), 3u) << hook;
        // The parentheses keep the commas inside the braces from splitting the macro's arguments.
        EXPECT_EQ(defaults(*address, 3), (Bytes{0x90, 0x90, 0xC3})) << hook;
    }
}

TEST(DefaultCopy, PatchAreasAndUnnamedStretchesAreZero) {
    // Each unnamed stretch is checked over its whole extent, up to the next entry, so a new label
    // inside a stretch shortens what is checked here.
    for (const ua::LabelEntry& entry : ua::kLabelTable) {
        if (entry.name.empty()) {
            EXPECT_TRUE(all_zero(entry.value, ua::item_extent(entry.value))) << std::hex << entry.value;
        }
    }
    EXPECT_TRUE(all_zero(ua::label::CRTPAT, 128));
    EXPECT_TRUE(all_zero(ua::label::PRNPAT, 128));
    EXPECT_TRUE(all_zero(ua::label::EXTRA, 1024));
}

TEST(DefaultCopy, PrinterSendsEveryHighCharacterAsItself) {
    // One byte for each character from 0xA0 to 0xFF: 0x100 - 0xA0 = 96. The table starts at 0x0597
    // and ends with 0x05F6, the last byte of UPRCTL.
    const Bytes sent = defaults(0x0597, 96);
    Bytes expected(96);
    // The start value has the type of a byte, so the count runs from 0xA0 to exactly 0xFF in the
    // last element.
    std::iota(expected.begin(), expected.end(), std::uint8_t{0xA0});
    EXPECT_EQ(sent, expected);
}

TEST(DefaultCopy, WordCharactersAreDigitsLettersAnd1E1FInBothHalves) {
    // LGLCHR is a bit map of 256 characters in 32 bytes, the highest bit of a byte standing for
    // the lowest character. 'A' is 0x41, so its byte is number 8 and its bit number 1: 0x7F
    // shifted left by 1 is 0xFE, whose top bit is set. For 0x40, bit 0 of the same byte is clear.
    const auto is_word_character = [](unsigned c) {
        return ((default_byte(static_cast<std::uint16_t>(ua::label::LGLCHR + c / 8)) << (c % 8)) & 0x80) != 0;
    };
    for (unsigned c = 0; c < 256; ++c) {
        // Dropping the top bit makes the upper half expect the same as the lower one: 0xC1 is
        // judged like 0x41.
        const unsigned low = c & 0x7F;
        const bool expected = low == 0x1E || low == 0x1F || (low >= '0' && low <= '9') || (low >= 'A' && low <= 'Z') ||
                              (low >= 'a' && low <= 'z');
        EXPECT_EQ(is_word_character(c), expected) << "character " << c;
    }
    // The same lower half as raw bytes. 0xFF, 0xC0 sets ten bits from 0x30 on, the digits; 0x7F,
    // 0xFF, 0xFF, 0xE0 sets 7 + 8 + 8 + 3 = 26 bits from 0x41 on, and again from 0x61 on, the
    // letters. Written out, they also pin the order of the bits, which the loop takes from its own
    // helper.
    EXPECT_EQ(defaults(ua::label::LGLCHR, 16),
              (Bytes{0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0xFF, 0xC0, 0x7F, 0xFF, 0xFF, 0xE0, 0x7F, 0xFF, 0xFF, 0xE0}));
    EXPECT_TRUE(is_word_character('A'));
    EXPECT_FALSE(is_word_character('!'));
}

// --- function-key table ---------------------------------------------------------

struct KeyEntry {
    // What the key sends; in the default table these are two bytes, 0x00 and the scan code.
    Bytes keys;
    Bytes translation;
    // Needed to compare whole vectors of entries with EXPECT_EQ.
    bool operator==(const KeyEntry&) const = default;
};

struct TablePart {
    std::vector<KeyEntry> entries;
    std::uint16_t end_marker = 0;  // address of the part's zero length byte
    // Address of the part that follows, or 0 in the last part.
    std::uint16_t link = 0;
};

// Walks one part from `address`; stops at the field's end if no marker comes.
TablePart read_part(std::uint16_t address, std::uint16_t limit) {
    TablePart part;
    std::uint16_t at = address;
    // An entry is a length byte, the key's bytes, a second length byte and the translation; a zero
    // in place of the first length ends the part. The first entry is 2, 0x00, 0x48, 1, 0x05 and
    // takes five bytes. The limit is tested before the byte is read, and once for each entry, not
    // within one.
    while (at < limit && default_byte(at) != 0) {
        KeyEntry entry;
        const std::uint8_t key_length = default_byte(at++);
        entry.keys = defaults(at, key_length);
        at = static_cast<std::uint16_t>(at + key_length);
        const std::uint8_t translation_length = default_byte(at++);
        entry.translation = defaults(at, translation_length);
        at = static_cast<std::uint16_t>(at + translation_length);
        part.entries.push_back(std::move(entry));
    }
    // With a marker present this is its address; otherwise it is the first address at or past the
    // limit, which the tests notice through their check of the used length.
    part.end_marker = at;
    // The link is the two bytes after the marker, low byte first.
    part.link = static_cast<std::uint16_t>(default_byte(static_cast<std::uint16_t>(at + 1)) |
                                           default_byte(static_cast<std::uint16_t>(at + 2)) << 8);
    return part;
}

TEST(FunctionKeyTable, FirstPartTranslatesTheCursorAndEditingKeys) {
    // The order of the entries counts, not just their set, as the vectors are compared element by
    // element.
    const std::vector<KeyEntry> expected{
        {{0x00, 0x48}, {0x05}},       {{0x00, 0x50}, {0x18}},
        {{0x00, 0x4B}, {0x13}},       {{0x00, 0x4D}, {0x04}},
        {{0x00, 0x49}, {0x12}},       {{0x00, 0x51}, {0x03}},
        {{0x00, 0x47}, {0x11, 0x05}}, {{0x00, 0x4F}, {0x11, 0x18}},
        {{0x00, 0x73}, {0x01}},       {{0x00, 0x74}, {0x06}},
        {{0x00, 0x77}, {0x11, 0x12}}, {{0x00, 0x75}, {0x11, 0x03}},
        {{0x00, 0x0F}, {0x0F, 0x05}}, {{0x00, 0x72}, {0x0B, 0x04, 0x10, 0x12, 0x0D}},
        {{0x00, 0x00}, {0x00}},       {{0x00, 0x84}, {0x17}},
        {{0x00, 0x76}, {0x1A}},       {{0x00, 0x52}, {0x16}},
        {{0x00, 0x53}, {0x7F}},       {{0x00, 0x03}, {0x00}},
    };
    // 171 is FUNTBL's extent, so the walk can't run on into the next field's entries.
    const std::uint16_t end = ua::label::FUNTBL + 171;
    const TablePart part = read_part(ua::label::FUNTBL, end);
    EXPECT_EQ(part.entries, expected);
    // The table goes on in a second part outside FUNTBL, at MORPAT, which the next test reads.
    EXPECT_EQ(part.link, ua::label::MORPAT);
    // 20 entries of 109 bytes; the IBM preset's 107 bytes are the first 19
    // (104 bytes), the marker and the link.
    EXPECT_EQ(part.end_marker - ua::label::FUNTBL, 109);
    // The marker and the link take three bytes, so 109 + 3 = 112 bytes are used and the remaining
    // 59 of the field must be zero.
    EXPECT_TRUE(all_zero(static_cast<std::uint16_t>(part.end_marker + 3),
                         static_cast<std::size_t>(end - (part.end_marker + 3))));
}

TEST(FunctionKeyTable, SecondPartDefinesF1ToF10AndShiftF1ToShiftF10In120Bytes) {
    const TablePart part = read_part(ua::label::MORPAT, ua::label::MORPAT + 255);
    // Fatal, since front() and back() below need entries to be there.
    ASSERT_EQ(part.entries.size(), 20u);
    std::size_t translation_bytes = 0;
    for (std::size_t i = 0; i < part.entries.size(); ++i) {
        // F1 to F10 have the scan codes 0x3B to 0x44, and Shift+F1 to Shift+F10 have 0x54 to 0x5D:
        // entry 9 gives 0x44, entry 10 starts again at 0x54.
        const auto scan_code = static_cast<std::uint8_t>(i < 10 ? 0x3B + i : 0x54 + (i - 10));
        EXPECT_EQ(part.entries[i].keys, (Bytes{0x00, scan_code})) << "entry " << i;
        EXPECT_FALSE(part.entries[i].translation.empty()) << "entry " << i;
        translation_bytes += part.entries[i].translation.size();
    }
    EXPECT_EQ(part.entries.front().translation, (Bytes{0x0A}));                   // F1: help
    EXPECT_EQ(part.entries.back().translation, (Bytes{0x11, 0x13, 0x0F, 0x0F}));  // Shift+F10
    // Each entry adds two length bytes and two key bytes, so 20 * 4 + 37 = 117 bytes come before
    // the marker; the marker and link bring it to the 120 checked below.
    EXPECT_EQ(translation_bytes, 37u);
    EXPECT_EQ(part.link, 0u);  // the last part
    const std::size_t used = part.end_marker + 3u - ua::label::MORPAT;
    EXPECT_EQ(used, 120u);
    EXPECT_EQ(255 - used, 135u);  // the function key editor's remaining space
    // Looks at the 8 bytes from offset 120 up to offset 128, not at the full 255.
    EXPECT_TRUE(all_zero(static_cast<std::uint16_t>(ua::label::MORPAT + used), 128 - used));
}

// --- function-key labels -------------------------------------------------------

struct Cell {
    char character;
    std::uint8_t attribute;
};

// A label line as the screen shows it: one cell for each byte from 0x20 up,
// 0x01 switching to normal video and 0x02 to reverse.
std::vector<Cell> show_label_line(std::uint16_t address, std::size_t& length) {
    std::vector<Cell> cells;
    // A line starts in normal video, so characters before the first switch get 0x07.
    std::uint8_t attribute = 0x07;
    std::uint16_t at = address;
    for (; default_byte(at) != 0; ++at) {
        const std::uint8_t byte = default_byte(at);
        // The switch bytes change the attribute of the cells that follow and take no column
        // themselves. Other bytes below 0x20 are reported as failures, but the walk goes on, so
        // one run shows them all.
        if (byte == 0x01)
            attribute = 0x07;
        else if (byte == 0x02)
            attribute = 0x70;
        else if (byte >= 0x20)
            cells.push_back({static_cast<char>(byte), attribute});
        else
            ADD_FAILURE() << "control byte " << int{byte} << " in the label line at " << address;
    }
    // Counts the bytes in memory, with the switches and the closing zero, and so is larger than
    // the number of cells.
    length = at + 1u - address;
    return cells;
}

std::string label_of(const std::vector<Cell>& cells, std::size_t slot) {
    std::string text;
    // A slot is 8 columns wide and its first column is the marker, so slot 0 has its label in
    // columns 1 to 7. Slot 9 would reach column 79, but the line has 79 cells and the bound on the
    // size stops it at column 78.
    for (std::size_t column = slot * 8 + 1; column < slot * 8 + 8 && column < cells.size(); ++column)
        text += cells[column].character;
    // Removes the blanks at the end. For a label of blanks alone the search gives npos, and npos +
    // 1 wraps to 0, which leaves an empty text.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(FunctionKeyLabels, TwoLinesOfMarkersAndReverseVideoLabels) {
    struct Line {
        std::uint16_t address;
        std::string_view markers;
        std::string_view first_label;
        std::string_view last_label;
    };
    // The two addresses are those stored at the start of FUNLAB. Read downwards, the markers
    // number the keys: in the last slot the 1 of the upper line stands over the 0 of the lower
    // one, for 10.
    for (const Line& line :
         {Line{0x0D1E, "         1", "Align", "Ruler"}, Line{0x0D82, "1234567890", "Help", "Done"}}) {
        SCOPED_TRACE(line.address);
        std::size_t length = 0;
        const std::vector<Cell> cells = show_label_line(line.address, length);
        // 79 cells, 19 video switches and the closing zero make 99 bytes. A label changed in the
        // data must keep its width and its switches for this to hold.
        EXPECT_EQ(length, 99u);
        // The bottom right corner of the screen is left alone: 79 columns.
        ASSERT_EQ(cells.size(), 79u);
        for (std::size_t column = 0; column < cells.size(); ++column) {
            if (column % 8 == 0) {
                // Columns 0, 8, up to 72 hold the markers, so column / 8 picks one of the ten
                // characters in the expected text.
                EXPECT_EQ(cells[column].character, line.markers[column / 8]) << column;
                EXPECT_EQ(cells[column].attribute, 0x07) << column;
            } else {
                EXPECT_EQ(cells[column].attribute, 0x70) << column;
            }
        }
        EXPECT_EQ(label_of(cells, 0), line.first_label);
        EXPECT_EQ(label_of(cells, 9), line.last_label);
    }
}

TEST(FunctionKeyLabels, TheLinesLieWithinFunlabAndTheRestIsZero) {
    std::size_t first = 0;
    std::size_t second = 0;
    show_label_line(0x0D1E, first);
    show_label_line(0x0D82, second);
    // The upper line with its closing zero must end before the lower one begins: 0x0D1E + 99 =
    // 0x0D81 leaves one byte between them.
    EXPECT_LE(0x0D1Eu + first, 0x0D82u);
    // The lower line ends at 0x0D82 + 99 = 0x0DE5, and the 101 bytes from there to 0x0E49 must be
    // zero.
    EXPECT_TRUE(all_zero(static_cast<std::uint16_t>(0x0D82 + second), 0x0E4Au - (0x0D82u + second)));
}

// --- the video attribute routine --------------------------------------------------

struct Listing {
    std::uint16_t first_address = 0;
    Bytes bytes;
    // Kept as text so the test can report each such line; reading goes on after a gap.
    std::vector<std::string> gaps;  // lines whose address does not follow the line before
};

// The hand-assembled listing: lines that begin with a 4-digit address, then
// the instruction's bytes in hex, each followed by a blank.
Listing read_listing(const std::string& path) {
    std::ifstream in(path);
    // The address must stand at the very start of the line, followed by two blanks, and the hex
    // digits must be upper case. A byte without a blank after it is not picked up, so the last
    // byte of a line needs one too.
    const std::regex code_line(R"(^([0-9A-F]{4})  ((?:[0-9A-F]{2} )+))");
    Listing listing;
    // Empty until the first code line, whose address is then taken as the start and not compared
    // with anything.
    std::optional<unsigned> next;
    // If the file can't be opened, the loop ends at once and the empty listing fails the test's
    // checks of address and size.
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        // Lines without code, such as comments, are passed over and do not affect the expected
        // address.
        if (!std::regex_search(line, match, code_line)) continue;
        const auto address = static_cast<unsigned>(std::stoul(match[1].str(), nullptr, 16));
        if (!next)
            listing.first_address = static_cast<std::uint16_t>(address);
        else if (address != *next)
            listing.gaps.push_back(line);
        const std::string hex = match[2].str();
        // Each byte takes three characters, two digits and a blank. From "90 90 C3 " the digits
        // are read at 0, 3 and 6, and the length 9 / 3 moves the expected address on by 3.
        for (std::size_t at = 0; at + 2 <= hex.size(); at += 3)
            listing.bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(at, 2), nullptr, 16)));
        next = address + static_cast<unsigned>(hex.size() / 3);
    }
    return listing;
}

// Holds the default copy and the assembly listing together: a change to the routine has to be made
// in both.
TEST(VideoAttributeRoutine, DefaultBytesAreThoseOfTheListing) {
    const Listing listing = read_listing(std::string(QX_SOURCE_DIR) + "/userarea/vidatt.asm");
    // The bytes are joined without regard to gaps, so the comparison with the copy means something
    // only when the addresses follow on without a break.
    for (const std::string& gap : listing.gaps) ADD_FAILURE() << "the address does not follow on: " << gap;
    EXPECT_EQ(listing.first_address, ua::label::VIDATT);
    // Fatal, so that back() below has a byte to return.
    ASSERT_EQ(listing.bytes.size(), 125u);
    EXPECT_EQ(defaults(ua::label::VIDATT, 125), listing.bytes);
    EXPECT_EQ(listing.bytes.back(), 0xC3);  // RET
    // The zeros after the code; the first is the routine's display-kind byte.
    EXPECT_TRUE(all_zero(static_cast<std::uint16_t>(ua::label::VIDATT + 125), 139 - 125));
}

}  // namespace
