// The word-processing branch end to end: every field reached through its
// menu, each limit at both ends and each flag from both states, checked in
// the bytes that finishing writes; the tools its items run; the spell-check
// switch-off, the date format screen and the help of every menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/user_area_data.h"
#include "tests/installer_run.h"

namespace {

using qx::testing::Bytes;
using qx::testing::InstallerRun;

// The addresses in the table below are not file positions: QX.EXE holds each field 0x200 bytes
// further on, so the field at 0x080F is byte 0x0A0F of the file. Every index into the file's bytes
// has to go through here.
constexpr std::size_t at(std::uint16_t address) { return address + 0x200u; }

// The menus, as the keys that lead to them from the main menu.
constexpr const char* kPageSizing = "D A A";
constexpr const char* kHeaders = "D A B";
constexpr const char* kTabs = "D A C";
constexpr const char* kEditingScreen = "D B A";
constexpr const char* kTyping = "D B B";
constexpr const char* kAlignment = "D B C";
constexpr const char* kBlocks = "D B D";
constexpr const char* kUnerase = "D B E";
constexpr const char* kLines = "D B F";
constexpr const char* kFind = "D B G";
constexpr const char* kCompatibility = "D B H";
constexpr const char* kSpell = "D C A";
// These keys begin with those of kSpell and add D, so this menu lies one level deeper than the
// others. Item D of the spell-check menu only leads here, which is why kFields has no D among the
// rows of kSpell.
constexpr const char* kDictionaries = "D C A D";
constexpr const char* kNonDocument = "D C B";
constexpr const char* kIndexing = "D C C";
constexpr const char* kShorthand = "D C D";
constexpr const char* kMerge = "D C E";
constexpr const char* kMiscellaneous = "D C F";

// The kind decides what edit() types, which bytes it expects and how wide the field is in the
// final comparison. A flag owns its whole byte, while a bit shares its byte with others. A counted
// text has its length in front; a line_text has none and ends in 0x0D 0x0A 0x00. A new kind needs
// a case in edit() and a width in edit_every_field().
enum class Kind { byte, word, flag, bit, character, counted, line_text };

// One row of kFields. The rows of a menu must stand together and name it by the same constant,
// because edit_every_field() compares the menu pointers to see when it has to leave one menu and
// enter the next.
struct Field {
    const char* menu;
    char key;
    std::uint16_t address;
    Kind kind;
    unsigned low = 0;  // numbers: the limits; a bit: its mask; a text: its longest
    unsigned high = 0;
};

// Both limits are inclusive and are numbers that the item must accept. edit() derives the refused
// numbers from them, low - 1 and high + 1, so a low of 0 leaves no refusal to try at that end.
Field byte(const char* menu, char key, std::uint16_t address, unsigned low, unsigned high) {
    return {menu, key, address, Kind::byte, low, high};
}
// A word takes two bytes, the low one first. A limit of 1000 (0x03E8) is therefore expected as
// 0xE8 at the address and 0x03 after it.
Field word(const char* menu, char key, std::uint16_t address, unsigned low, unsigned high) {
    return {menu, key, address, Kind::word, low, high};
}
Field flag(const char* menu, char key, std::uint16_t address) { return {menu, key, address, Kind::flag}; }
// The mask travels in `low`, from where edit() and the test of the other state take it to flip
// that one bit. It is no limit here, and `high` stays 0.
Field bit(const char* menu, char key, std::uint16_t address, unsigned mask) {
    return {menu, key, address, Kind::bit, mask};
}
Field character(const char* menu, char key, std::uint16_t address) { return {menu, key, address, Kind::character}; }
// `longest` leaves out the count byte, so a field with a longest text of 8 takes 9 bytes.
Field counted(const char* menu, char key, std::uint16_t address, unsigned longest) {
    return {menu, key, address, Kind::counted, longest};
}
// `longest` leaves out the three closing bytes, so the one field of this kind, with 37 characters,
// takes 40 bytes.
Field line_text(const char* menu, char key, std::uint16_t address, unsigned longest) {
    return {menu, key, address, Kind::line_text, longest};
}

// Every field that the branch edits with a field opcode, menu by menu in
// the order of their items.
const std::vector<Field> kFields = {
    byte(kPageSizing, 'A', 0x080F, 1, 255),
    byte(kPageSizing, 'B', 0x080D, 0, 255),
    byte(kPageSizing, 'C', 0x080E, 0, 255),
    byte(kPageSizing, 'D', 0x0814, 0, 255),
    byte(kPageSizing, 'E', 0x0815, 0, 255),
    byte(kPageSizing, 'F', 0x0817, 0, 255),
    byte(kPageSizing, 'G', 0x0821, 1, 254),
    byte(kPageSizing, 'H', 0x0822, 2, 255),
    word(kHeaders, 'A', 0x084A, 3, 1000),
    flag(kHeaders, 'B', 0x0812),
    byte(kHeaders, 'C', 0x0813, 1, 255),
    word(kHeaders, 'D', 0x0810, 1, 32000),
    byte(kEditingScreen, 'A', 0x084E, 0, 3),
    flag(kEditingScreen, 'B', 0x085D),
    character(kEditingScreen, 'C', 0x085E),
    flag(kEditingScreen, 'D', 0x0866),
    flag(kEditingScreen, 'E', 0x086D),
    flag(kEditingScreen, 'F', 0x0868),
    flag(kEditingScreen, 'G', 0x0847),
    flag(kTyping, 'A', 0x0864),
    flag(kTyping, 'B', 0x0865),
    word(kTyping, 'C', 0x087A, 0, 3000),
    word(kTyping, 'D', 0x0324, 0, 32000),
    word(kTyping, 'E', 0x0326, 0, 32000),
    counted(kTyping, 'F', 0x0804, 8),
    flag(kAlignment, 'A', 0x0863),
    byte(kAlignment, 'B', 0x086B, 1, 9),
    flag(kAlignment, 'C', 0x0867),
    byte(kAlignment, 'D', 0x085F, 1, 20),
    flag(kBlocks, 'A', 0x0869),
    flag(kBlocks, 'B', 0x086A),
    counted(kBlocks, 'C', 0x0870, 4),
    counted(kBlocks, 'D', 0x0875, 4),
    word(kUnerase, 'A', 0x0850, 0, 30000),
    flag(kUnerase, 'B', 0x084F),
    flag(kUnerase, 'C', 0x087F),
    flag(kLines, 'A', 0x0818),
    flag(kLines, 'B', 0x0819),
    flag(kLines, 'C', 0x081A),
    character(kLines, 'D', 0x04BC),
    byte(kLines, 'E', 0x081D, 1, 255),
    byte(kLines, 'F', 0x081E, 1, 255),
    byte(kLines, 'G', 0x0820, 1, 255),
    byte(kLines, 'H', 0x081F, 1, 255),
    flag(kCompatibility, 'A', 0x087C),
    flag(kCompatibility, 'B', 0x087D),
    flag(kCompatibility, 'C', 0x087E),
    flag(kCompatibility, 'D', 0x087F),
    byte(kSpell, 'E', 0x08AB, 0, 255),
    bit(kSpell, 'F', 0x01E4, 0x04),
    byte(kSpell, 'G', 0x08AA, 0, 255),
    byte(kSpell, 'H', 0x08AC, 1, 20),
    flag(kSpell, 'I', 0x08A9),
    bit(kDictionaries, 'A', 0x08A8, 0x01),
    bit(kDictionaries, 'B', 0x08A8, 0x02),
    bit(kDictionaries, 'C', 0x08A8, 0x04),
    bit(kDictionaries, 'D', 0x08A8, 0x10),
    bit(kDictionaries, 'E', 0x08A8, 0x20),
    bit(kDictionaries, 'F', 0x08A8, 0x40),
    flag(kNonDocument, 'A', 0x0855),
    flag(kNonDocument, 'B', 0x0467),
    flag(kNonDocument, 'C', 0x0862),
    flag(kIndexing, 'B', 0x0861),
    byte(kShorthand, 'B', 0x08A7, 0, 255),
    counted(kShorthand, 'C', 0x08AD, 7),
    counted(kShorthand, 'D', 0x08B5, 19),
    character(kMerge, 'A', 0x0495),
    counted(kMerge, 'B', 0x08AD, 7),
    line_text(kMiscellaneous, 'A', 0x067A, 37),
    flag(kMiscellaneous, 'B', 0x0860),
    word(kMiscellaneous, 'C', 0x031E, 0, 65535),
    word(kMiscellaneous, 'D', 0x0320, 0, 65535),
    word(kMiscellaneous, 'E', 0x0322, 0, 65535),
};

// Low: each number at its minimum, each flag from its default state, each
// text as long as line input lets it be (one character more is typed).
// High: each number at its maximum, each flag from the other state, each
// text emptied.
enum class End { low, high };

// The text goes in as it is, without escaping. That is enough for what the callers pass, which is
// decimal numbers and the letters and digits of typed_text().
std::string quoted(const std::string& text) {
    std::string q = "\"";
    q += text;
    q += '"';
    return q;
}

// A shorter text is always the beginning of a longer one, and edit() rests on that: it types
// longest + 1 characters and expects typed_text(longest) to be stored. After 36 characters the row
// starts again, so 37 characters end in "a" and 38 in "ab".
std::string typed_text(unsigned length) {
    static constexpr std::string_view kCharacters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string text;
    for (unsigned i = 0; i < length; ++i) text += kCharacters[i % kCharacters.size()];
    return text;
}

// What the run types at the item, and what the item then holds in `image`.
std::string edit(const Field& f, End end, Bytes& image) {
    const std::string key(1, f.key);
    // The field is written through a bare pointer, so `image` must reach past its last byte. Only
    // this copy is changed; the program file changes when the run itself does the same edit.
    std::uint8_t* const p = &image[at(f.address)];
    switch (f.kind) {
    case Kind::byte:
    case Kind::word: {
        const unsigned value = end == End::low ? f.low : f.high;
        std::string keys = key;
        // The refused number is typed first and the accepted one after it, in the same item. For
        // limits 1 to 255 the low end types 0 and then 1, the high end 256 and then 255. With a
        // low limit of 0 there is nothing below to type, as f.low - 1 would wrap around in
        // unsigned arithmetic.
        if (end == End::high || f.low > 0) {
            keys += ' ';
            keys += quoted(std::to_string(end == End::high ? f.high + 1 : f.low - 1));
            keys += " RET";
        }
        p[0] = static_cast<std::uint8_t>(value);
        if (f.kind == Kind::word) p[1] = static_cast<std::uint8_t>(value >> 8);
        return keys + " " + quoted(std::to_string(value)) + " RET";
    }
    // ON is written as 0xFF, but any byte other than 0 counts as ON and turns into 0. A byte of
    // 0x01 thus goes to 0x00, and a second Y would make it 0xFF and not 0x01 again.
    case Kind::flag: p[0] = p[0] == 0 ? 0xFF : 0x00; return key + " Y";
    // Only the masked bit is flipped, because the six dictionary items share the byte at 0x08A8
    // and each must leave the others' bits alone.
    case Kind::bit: p[0] ^= static_cast<std::uint8_t>(f.low); return key + " Y";
    case Kind::character:
        p[0] = end == End::low ? 'q' : '~';
        return key + (end == End::low ? " \"q\" RET" : " \"~\" RET");
    case Kind::counted:
    case Kind::line_text: {
        // At the high end the text is empty: a counted field gets the count 0 and a line_text its
        // three closing bytes at the very start. The old characters behind them are left in
        // `image`, so the run must leave them in the file as well.
        const std::string text = end == End::low ? typed_text(f.low) : "";
        std::size_t i = 0;
        if (f.kind == Kind::counted) p[i++] = static_cast<std::uint8_t>(text.size());
        for (const char c : text) p[i++] = static_cast<std::uint8_t>(c);
        if (f.kind == Kind::line_text)
            for (const std::uint8_t c : {0x0D, 0x0A, 0x00}) p[i++] = c;
        std::string keys = key + " Y ";
        // One character too many is typed here, and the bytes set above leave it out. At the high
        // end nothing stands between the Y and RET, which enters an empty line.
        if (end == End::low) keys += quoted(typed_text(f.low + 1));
        return keys + " RET";
    }
    }
    // Each Kind has already returned inside the switch, so this line serves only a value outside
    // the enum.
    return key;
}

std::string describe(const Field& f) {
    // "0x" and four hex digits with the closing zero take 7 bytes, and a 16-bit address never
    // needs more digits than that.
    char address[8];
    std::snprintf(address, sizeof address, "0x%04X", f.address);
    return std::string("menu ") + f.menu + ", item " + f.key + ", field " + address;
}

class DefaultsMenus : public ::testing::Test, public qx::testing::InstallerDisk {
protected:
    // The sample program is made anew for each test and kept in `program`, the state that later
    // files are compared with. A constructor cannot use the ASSERT macros, which return from their
    // function, so a failed tool is recorded with EXPECT and the read goes ahead.
    DefaultsMenus() {
        const qx::testing::ToolRun made = qx::testing::run_tool("qxsample", {"program", disk.file("QX.EXE")}, scratch);
        EXPECT_EQ(made.status, 0) << made.errors;
        program = disk.read("QX.EXE");
    }

    // Each menu's items in turn, back to the main menu by ^X and the
    // closing screen's Y, and at the end ^X and finishing.
    void edit_every_field(End end) {
        // The expected bytes are edited in the same order as the run's, which matters where two
        // items share an address. The flag at 0x087F is in two menus and is switched twice, and
        // the text at 0x08AD is entered twice, so that the last entry stays.
        Bytes expected = program;
        std::string keys;
        const char* menu = nullptr;
        for (const Field& f : kFields) {
            // This compares pointers and not texts. The first row has no menu to leave, so only
            // its keys are added; every later change of menu first goes back to the main menu.
            if (menu != f.menu) keys += std::string(menu ? " ^X Y " : "") + f.menu;
            menu = f.menu;
            keys += ' ';
            keys += edit(f, end, expected);
        }
        keys += " ^X N";
        // `program` may have been changed by the test since the constructor read it, so it has to
        // go back to the disk before the run.
        disk.write("QX.EXE", program);
        const InstallerRun r = run(keys, {"QX"});
        ASSERT_EQ(r.status, 0) << r.errors << r.screen;
        const Bytes written = disk.read("QX.EXE");
        // The slices below are taken at fixed offsets of `written`, so a file of another length
        // must end the check here.
        ASSERT_EQ(written.size(), expected.size());
        for (const Field& f : kFields) {
            // The whole room of a text is compared, with its count byte or closing bytes, and not
            // just the characters in use. A shorter text that disturbed the bytes behind it would
            // show up under its field's name.
            const std::size_t width = f.kind == Kind::word        ? 2
                                      : f.kind == Kind::counted   ? f.low + 1
                                      : f.kind == Kind::line_text ? f.low + 3
                                                                  : 1;
            EXPECT_EQ(Bytes(written.begin() + at(f.address), written.begin() + at(f.address) + width),
                      Bytes(expected.begin() + at(f.address), expected.begin() + at(f.address) + width))
                << describe(f);
            // The condition is the one under which edit() types a number out of range, and the two
            // must stay alike. A byte with the limits 1 and 255 must then have brought up "must be
            // 1-255".
            const bool refused = (f.kind == Kind::byte || f.kind == Kind::word) && (end == End::high || f.low > 0);
            if (refused) {
                std::string range = "must be ";
                range += std::to_string(f.low);
                range += '-';
                range += std::to_string(f.high);
                EXPECT_NE(r.trace.find(range), std::string::npos) << describe(f);
            }
        }
        EXPECT_EQ(written, expected);  // and nothing else changed
    }

    Bytes program;
};

TEST_F(DefaultsMenus, EveryFieldAtItsLowEndAndEveryFlagFromItsDefault) { edit_every_field(End::low); }

TEST_F(DefaultsMenus, EveryFieldAtItsHighEndAndEveryFlagFromTheOtherState) {
    // Each flag starts in the state its default is not in: a default OFF is
    // turned ON as the byte 0x01, which counts as ON too; each bit flipped.
    std::set<std::uint16_t> turned;
    // An address is turned only at its first row. The flag at 0x087F has two rows and would
    // otherwise be turned back to its default by the second. The bits need no such care, since no
    // two rows share both address and mask.
    for (const Field& f : kFields) {
        std::uint8_t& b = program[at(f.address)];
        if (f.kind == Kind::flag && turned.insert(f.address).second) b = b == 0 ? 0x01 : 0x00;
        if (f.kind == Kind::bit) b ^= static_cast<std::uint8_t>(f.low);
    }
    edit_every_field(End::high);
}

// Each item that runs a setting editor, with what is typed there and the
// bytes that the editor then leaves; nothing else of the user area changes.
TEST_F(DefaultsMenus, TheItemsThatRunEditors) {
    struct Stored {
        std::uint16_t address;
        Bytes bytes;
    };
    struct Case {
        const char* menu;
        const char* keys;  // the item's key, then what the editor is given
        std::vector<Stored> stored;
    };
    // Builds the 12 stored bytes of a file name: the drive (0 for none typed, 1 for A, 2 for B), 8
    // characters of name and 3 of type, without the point. The text must be padded with blanks to
    // 11 characters; a longer one would be copied past the end of `name`.
    const auto file_name = [](std::uint16_t address, std::uint8_t drive, std::string_view name_and_type) {
        Bytes name(12);
        name[0] = drive;
        std::copy(name_and_type.begin(), name_and_type.end(), name.begin() + 1);
        return std::vector<Stored>{{address, name}};
    };
    // The tab stops 30, 10, 20 are expected in ascending order behind two counts, 3 and 0. Item B
    // raises the second count, and its stop 12 lands at 0x0832, past the two counts and 11 stops
    // of the first sort. In the character map 0x2D is byte 5, bit 5 from the top, so 0x04; the
    // byte for 0xAD lies 16 further on.
    const std::vector<Case> cases = {
        {kTabs, "A Y \"30\" RET \"10\" RET \"20\" RET RET", {{0x0825, {3, 0, 10, 20, 30}}}},
        {kTabs, "B Y \"12\" RET RET", {{0x0825, {11, 1}}, {0x0832, {12}}}},
        {kNonDocument, "E Y \"5\" RET RET", {{0x0825, {1, 0, 5}}}},
        {kFind, "A Y \"wg\" RET", {{0x0857, {'W', 'G', ' ', ' ', ' ', ' '}}}},
        {kSpell, "A \"B:MYDICT.CMP\" RET", file_name(0x06D2, 2, "MYDICT  CMP")},
        {kSpell, "B \"QUICK\" RET", file_name(0x06DE, 0, "QUICK      ")},
        {kSpell, "C \"A:UPD.DIC\" RET", file_name(0x06EA, 1, "UPD     DIC")},
        {kIndexing, "A \"NOINDEX.LST\" RET", file_name(0x06AE, 0, "NOINDEX LST")},
        {kShorthand, "A \"C:SHORT.OVR\" RET", file_name(0x06C6, 3, "SHORT   OVR")},
        // '-' (0x2D) joins the word characters, in both halves of the map.
        {kLines, "I \"2D\" RET Y RET", {{0x07E9, {0x04}}, {0x07F9, {0x04}}}},
        // TXT: variable tabs 4 wide, no auto-indent; then the others: fixed
        // tabs 8 wide (RETURN), auto-indent.
        {kNonDocument,
         "D Y \"txt\" RET Y \"4\" RET N RET N RET Y N",
         {{0x07B7, {'T', 'X', 'T', 0x83, 0x00, 0, 0, 0, 0x07, 0xFF}}}},
    };
    for (const Case& c : cases) {
        const std::string where = std::string(c.menu) + " " + c.keys;
        // The run before this one has saved its changes in the file, so each case starts again
        // from the same bytes.
        disk.write("QX.EXE", program);
        const InstallerRun r = run(where + " ^X N", {"QX"});
        EXPECT_EQ(r.status, 0) << where << r.errors << r.screen;
        Bytes expected = program;
        for (const Stored& stored : c.stored)
            std::copy(stored.bytes.begin(), stored.bytes.end(),
                      expected.begin() + static_cast<std::ptrdiff_t>(at(stored.address)));
        EXPECT_EQ(disk.read("QX.EXE"), expected) << where;
    }
}

TEST_F(DefaultsMenus, AFileNameItemCaptionsTheCurrentName) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {std::string(kSpell) + " A", "Main dictionary file:  MAINDICT.CMP"},
        {std::string(kSpell) + " B", "Quick dictionary file:  QUIKDICT.CMP"},
        {std::string(kSpell) + " C", "Update dictionary file:  UPDICT.CMP"},
        {std::string(kIndexing) + " A", "Indexer exclusion list:  QXINDEX.XCL"},
        {std::string(kShorthand) + " A", "Shorthand storage file:  QXSHORT.OVR"},
    };
    // The keys stop inside the item and nothing is finished, so the script runs out while the
    // installer waits for input. That is status 3, and the screen still shows the caption.
    for (const auto& [keys, shown] : cases) {
        const InstallerRun r = run(keys, {"QX"});
        EXPECT_EQ(r.status, 3) << keys << r.errors;
        EXPECT_TRUE(r.shows(shown)) << keys << r.screen;
    }
}

// Item H switches the function key labels: a count of 0 is OFF and turns
// into the default 2; any other count is ON and turns into 0. Only the count
// byte changes, never the label lines after it.
TEST_F(DefaultsMenus, TheFunctionKeyLabelsItemSwitchesTheCount) {
    constexpr std::uint16_t kFunlab = qx::userarea::label::FUNLAB;
    struct Case {
        std::uint8_t before;
        const char* answers;
        std::uint8_t after;
    };
    // The third case goes from 3 to 0 and from there to 2: once switched off, a count of the
    // user's own is not remembered. An N must keep the count as it is in either state.
    const Case cases[] = {
        {2, "Y", 0}, {0, "Y", 2}, {3, "Y Y", 2}, {2, "N", 2}, {0, "N", 0},
    };
    for (const Case& c : cases) {
        Bytes start = program;
        start[at(kFunlab)] = c.before;
        disk.write("QX.EXE", start);
        std::string keys = kEditingScreen;
        // Each answer letter gets its own choice of item H, so "Y Y" becomes " H Y H Y".
        for (const char* a = c.answers; *a; ++a)
            if (*a != ' ') keys += std::string(" H ") + *a;
        const InstallerRun r = run(keys + " ^X N", {"QX"});
        ASSERT_EQ(r.status, 0) << r.errors << r.screen;
        Bytes expected = start;
        expected[at(kFunlab)] = c.after;
        EXPECT_EQ(disk.read("QX.EXE"), expected) << "count " << int(c.before) << ", answers " << c.answers;
    }
}

TEST_F(DefaultsMenus, SpellChecksTurnedOffForGood) {
    const InstallerRun shown = run(std::string(kSpell) + " J", {"QX"});
    EXPECT_TRUE(shown.shows("Spell Checks")) << shown.screen;
    EXPECT_TRUE(shown.shows("Main dictionary buffer (k)...........0    SPMEM")) << shown.screen;
    EXPECT_TRUE(shown.shows("Most recent words checked............0    SPSIZE")) << shown.screen;

    // The memory usage menu of the computer branch shows the same sizes.
    const InstallerRun memory = run(std::string(kSpell) + " J ^X Y C C", {"QX"});
    EXPECT_TRUE(memory.shows("Main dictionary buffer (K)...........0 ")) << memory.screen;
    EXPECT_TRUE(memory.shows("Most recent words checked............0 ")) << memory.screen;

    const InstallerRun r = run(std::string(kSpell) + " J ^X N", {"QX"});
    EXPECT_EQ(r.status, 0) << r.errors;
    Bytes expected = program;
    // 0x08A8 holds the six dictionary bits, which all go off together; 0x08AA and 0x08AB are the
    // sizes that items G and E edit. The remaining spell-check bytes must keep their values.
    for (const std::uint16_t address : {0x08A8, 0x08AA, 0x08AB}) expected[at(address)] = 0;
    EXPECT_EQ(disk.read("QX.EXE"), expected);
}

TEST_F(DefaultsMenus, TheDateFormatScreenComesFirstInBothMenus) {
    // The two items edit the same text at 0x08AD, so both must lead through the same screen with
    // the same current value.
    for (const char* menu : {kShorthand, kMerge}) {
        const InstallerRun r = run(std::string(menu) + (menu == kShorthand ? " C" : " B"), {"QX"});
        EXPECT_TRUE(r.shows("Date Format")) << menu << r.screen;
        EXPECT_TRUE(r.shows("4  Year as 4 digits")) << menu << r.screen;
        EXPECT_TRUE(r.shows("Currently:  3 1, 4")) << menu << r.screen;
    }
}

TEST_F(DefaultsMenus, TheDictionaryMenusHelpLeadsBackToIt) {
    const InstallerRun r = run(std::string(kDictionaries) + " ? SPACE", {"QX"});
    EXPECT_EQ(r.status, 3);
    // SPACE has already closed the help when the run ends, so its title is looked for in the
    // trace, while the menu it led back to is looked for on the last screen.
    EXPECT_NE(r.trace.find("Dictionaries Used - Help"), std::string::npos);
    EXPECT_TRUE(r.shows("Check against quick dictionary")) << r.screen;
}

TEST_F(DefaultsMenus, EveryMenuHasItsHelpScreen) {
    const std::vector<std::pair<const char*, const char*>> menus = {
        {"D", "Quillex Defaults"},
        {"D A", "Page Layout"},
        {kPageSizing, "Page Sizing"},
        {kHeaders, "Headers & Footers"},
        {kTabs, "Tabs"},
        {"D B", "Editing Settings"},
        {kEditingScreen, "Editing Screen"},
        {kTyping, "Typing"},
        {kAlignment, "Paragraph Alignment"},
        {kBlocks, "Blocks"},
        {kUnerase, "Erase & Unerase"},
        {kLines, "Lines & Characters"},
        {kFind, "Find & Replace"},
        {kCompatibility, "Editing Key Compatibility"},
        {"D C", "Other Features"},
        {kSpell, "Spell Checks"},
        {kDictionaries, "Dictionaries Used"},
        {kNonDocument, "Non-Document"},
        {kIndexing, "Indexing"},
        {kShorthand, "Shorthand"},
        {kMerge, "Merge Printing"},
        {kMiscellaneous, "Miscellaneous"},
    };
    std::string keys;
    // All menus are visited in one run. Each round closes the help, leaves by ^X and answers Y,
    // which gives the main menu where the next row's keys start.
    for (const auto& [menu, title] : menus) keys += std::string(menu) + " ? SPACE ^X Y ";
    const InstallerRun r = run(keys + "^X N", {"QX"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.trace.find("not available"), std::string::npos);
    for (const auto& [menu, title] : menus)
        EXPECT_NE(r.trace.find(std::string(title) + " - Help"), std::string::npos) << menu;
}

TEST_F(DefaultsMenus, TheEditingScreenMenuShowsValuesAndNames) {
    program[at(0x084E)] = 2;     // INIHLP
    program[at(0x085E)] = 0x01;  // STFILL, a control character
    program[at(0x086D)] = 0x01;  // preview mode, ON as any byte but 0
    program[at(0x0D19)] = 0;     // no function key labels
    disk.write("QX.EXE", program);
    const InstallerRun r = run(kEditingScreen, {"QX"});
    // The offsets in the name column agree with the addresses in kFields: 0x0866, 0x0868 and
    // 0x086D are 3, 5 and 10 bytes past 0x0863. The filler byte 0x01 is shown as ^A, and a preview
    // byte of 0x01 as ON.
    const std::vector<std::string> expected = {
        "Editing Screen",
        "",
        "A  Help level...........................2    INIHLP (^jj)",
        "B  Status line..........................ON   INISTA",
        "C  Status line filler character.........^A   STFILL",
        "D  Print controls shown.................ON   INIEDT+3 (^od)",
        "E  Preview mode.........................ON   INIEDT+10 (^op)",
        "F  Ruler line...........................ON   INIEDT+5 (^ot)",
        "G  New ruler each edit session..........ON   INIRLI",
        "H  Function key labels..................OFF  FUNLAB",
        "",
        "X  Return to the Editing Settings Menu",
        "?  Help",
        "",
        "Enter your selection:",
    };
    EXPECT_EQ(qx::testing::screen_rows(r.screen), expected);
}

}  // namespace
