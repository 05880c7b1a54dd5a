/*
 * Checks the 16-bit key codes of the PC keyboard against fixed tables, from each side that
 * produces or uses them. Key names, function key numbers and single characters are each turned
 * into a code and compared, and the constants of the abort keys and the editors are held against
 * the same values. No state is shared, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/abort_keys.h"
#include "natives/ibmpc/bios_console.h"
#include "platform/pc_keys.h"

namespace qx::platform {
namespace {

// A code has the scan code in its high byte and the character in its low byte: "a" is 0x1E61, scan
// code 1E and character 61. Keys without a character, such as UP, have 0 in the low byte.
struct NamedCase {
    const char* name;
    KeyCode code;
};

// The codes a scripted run is promised, by the names a key script gives them.
TEST(PcKeys, NamesGiveThePublishedCodes) {
    const std::vector<NamedCase> cases = {
        {"a", 0x1E61},   {"A", 0x1E41},    {"SPACE", 0x3920}, {"RET", 0x1C0D},   {"ESC", 0x011B},
        {"TAB", 0x0F09}, {"BS", 0x0E08},   {"^C", 0x2E03},    {"^X", 0x2D18},    {"^@", 0x0000},
        {"UP", 0x4800},  {"DOWN", 0x5000}, {"LEFT", 0x4B00},  {"RIGHT", 0x4D00}, {"HOME", 0x4700},
        {"END", 0x4F00}, {"PGUP", 0x4900}, {"PGDN", 0x5100},  {"INS", 0x5200},   {"DEL", 0x5300},
    };
    for (const NamedCase& c : cases) EXPECT_EQ(find_pc_key(c.name), std::optional<KeyCode>(c.code)) << c.name;
}

TEST(PcKeys, NamesOfNoKeyGiveNothing) {
    // These are near misses. Capitals count, a number takes no leading zero and runs from 1 to 10,
    // and a trailing blank is not dropped.
    for (const char* name : {"", "F0", "F11", "F01", "f1", "S-F0", "X-F1", "^a", "^1", "Up", "SPACE ", "0x3920"})
        EXPECT_EQ(find_pc_key(name), std::nullopt) << '"' << name << '"';
}

struct FunctionKeyGroup {
    const char* prefix;
    FunctionKeyShift shift;
    std::uint8_t first_scan;  // of F1; F2 to F10 follow
};

// F1..F10 are 3B-44, Shift 54-5D, Ctrl 5E-67, Alt 68-71, by name and by number.
TEST(PcKeys, FunctionKeysHaveThePublishedScanCodes) {
    const std::vector<FunctionKeyGroup> groups = {
        {"F", FunctionKeyShift::none, 0x3B},
        {"S-F", FunctionKeyShift::shift, 0x54},
        {"C-F", FunctionKeyShift::ctrl, 0x5E},
        {"A-F", FunctionKeyShift::alt, 0x68},
    };
    for (const FunctionKeyGroup& group : groups) {
        for (int number = 1; number <= 10; ++number) {
            const std::string name = group.prefix + std::to_string(number);
            // The scan codes of a group follow each other. Shift F10 is 0x54 + 9 = 0x5D, which
            // moves to the high byte as 0x5D00.
            const auto code = static_cast<KeyCode>((group.first_scan + number - 1) << 8);
            EXPECT_EQ(find_pc_key(name), std::optional<KeyCode>(code)) << name;
            EXPECT_EQ(pc_function_key(group.shift, number), std::optional<KeyCode>(code)) << name;
        }
        EXPECT_EQ(pc_function_key(group.shift, 0), std::nullopt) << group.prefix;
        // The limit keeps a number from running into the next group: 11 with Shift would come to
        // 0x5E, which is Ctrl F1.
        EXPECT_EQ(pc_function_key(group.shift, 11), std::nullopt) << group.prefix;
    }
}

// A character has at most one of the two codes, and the other lookup must give nothing. 0x7F and
// 0x80 belong to neither.
struct CharacterCase {
    std::uint8_t character;
    std::optional<KeyCode> printable;
    std::optional<KeyCode> control;
};

TEST(PcKeys, CharactersGiveTheKeysOfAUsKeyboard) {
    // A control character is made with the letter keys, not with the key of its own name. 0x08
    // gives 0x2308, the H key, where the name BS gives 0x0E08, and 0x1B gives 0x1A1B, where ESC
    // gives 0x011B.
    const std::vector<CharacterCase> cases = {
        {'a', 0x1E61, std::nullopt},        {'A', 0x1E41, std::nullopt},        {' ', 0x3920, std::nullopt},
        {'~', 0x297E, std::nullopt},        {'1', 0x0231, std::nullopt},        {'!', 0x0221, std::nullopt},
        {0x00, std::nullopt, 0x0000},       {0x03, std::nullopt, 0x2E03},       {0x08, std::nullopt, 0x2308},
        {0x18, std::nullopt, 0x2D18},       {0x1B, std::nullopt, 0x1A1B},       {0x1F, std::nullopt, 0x0C1F},
        {0x7F, std::nullopt, std::nullopt}, {0x80, std::nullopt, std::nullopt},
    };
    for (const CharacterCase& c : cases) {
        EXPECT_EQ(pc_printable_key(c.character), c.printable) << int{c.character};
        EXPECT_EQ(pc_control_key(c.character), c.control) << int{c.character};
    }
}

// Both numbers are widened to `unsigned`, so that 8-bit characters and 16-bit key codes fit in one
// table.
struct ConstantCase {
    const char* what;
    unsigned value;
    unsigned published;
};

// The keys the editors and the abort keys compare with.
TEST(PcKeys, TheUsersConstantsHaveThePublishedCodes) {
    // Keys with a character are compared by that character alone, so return is 0x0D and not
    // 0x1C0D. Arrow and function keys have none and need the whole code: F8 is 0x3B + 7 = 0x42 in
    // the high byte.
    const std::vector<ConstantCase> cases = {
        {"cancel key", console::kCancelKey, 0x03},    {"closing key", console::kClosingKey, 0x18},
        {"editors' ^C", ibmpc::kCtrlC, 0x03},         {"editors' ^X", ibmpc::kCtrlX, 0x18},
        {"editors' ^E", ibmpc::kCtrlE, 0x05},         {"editors' ^S", ibmpc::kCtrlS, 0x13},
        {"editors' ^D", ibmpc::kCtrlD, 0x04},         {"editors' backspace", ibmpc::kBackspace, 0x08},
        {"editors' return", ibmpc::kReturn, 0x0D},    {"editors' escape", ibmpc::kEscape, 0x1B},
        {"editors' up", ibmpc::kUpArrow, 0x4800},     {"editors' down", ibmpc::kDownArrow, 0x5000},
        {"editors' left", ibmpc::kLeftArrow, 0x4B00}, {"editors' right", ibmpc::kRightArrow, 0x4D00},
        {"editors' end", ibmpc::kEndKey, 0x4F00},     {"editors' del", ibmpc::kDelKey, 0x5300},
        {"editors' F1", ibmpc::kF1, 0x3B00},          {"editors' F8", ibmpc::kF8, 0x4200},
        {"editors' F9", ibmpc::kF9, 0x4300},          {"editors' F10", ibmpc::kF10, 0x4400},
    };
    for (const ConstantCase& c : cases) EXPECT_EQ(c.value, c.published) << c.what;
}

}  // namespace
}  // namespace qx::platform
