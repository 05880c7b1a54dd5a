// The keys of a PC keyboard with the US layout, as the BIOS gives them: one
// table of every key a key script can name, with its scan code and
// character, and the key codes that the rest of the program takes from it
// (the key script reader, the terminal's key decoder, the editors, the abort
// keys). Extended keys (cursor and function keys) have the character 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/pc_types.h"

namespace qx::platform {

constexpr KeyCode key_code(std::uint8_t scan, std::uint8_t character) {
    return static_cast<KeyCode>(scan << 8 | character);
}

struct PcKey {
    std::string_view name;  // as a key script writes it
    std::uint8_t scan;
    std::uint8_t character;

    constexpr KeyCode code() const { return key_code(scan, character); }
};

inline constexpr auto kPcKeys = std::to_array<PcKey>({
    // The printable characters but the space, each its own name.
    {"!", 0x02, '!'},
    {"\"", 0x28, '"'},
    {"#", 0x04, '#'},
    {"$", 0x05, '$'},
    {"%", 0x06, '%'},
    {"&", 0x08, '&'},
    {"'", 0x28, '\''},
    {"(", 0x0A, '('},
    {")", 0x0B, ')'},
    {"*", 0x09, '*'},
    {"+", 0x0D, '+'},
    {",", 0x33, ','},
    {"-", 0x0C, '-'},
    {".", 0x34, '.'},
    {"/", 0x35, '/'},
    {"0", 0x0B, '0'},
    {"1", 0x02, '1'},
    {"2", 0x03, '2'},
    {"3", 0x04, '3'},
    {"4", 0x05, '4'},
    {"5", 0x06, '5'},
    {"6", 0x07, '6'},
    {"7", 0x08, '7'},
    {"8", 0x09, '8'},
    {"9", 0x0A, '9'},
    {":", 0x27, ':'},
    {";", 0x27, ';'},
    {"<", 0x33, '<'},
    {"=", 0x0D, '='},
    {">", 0x34, '>'},
    {"?", 0x35, '?'},
    {"@", 0x03, '@'},
    {"A", 0x1E, 'A'},
    {"B", 0x30, 'B'},
    {"C", 0x2E, 'C'},
    {"D", 0x20, 'D'},
    {"E", 0x12, 'E'},
    {"F", 0x21, 'F'},
    {"G", 0x22, 'G'},
    {"H", 0x23, 'H'},
    {"I", 0x17, 'I'},
    {"J", 0x24, 'J'},
    {"K", 0x25, 'K'},
    {"L", 0x26, 'L'},
    {"M", 0x32, 'M'},
    {"N", 0x31, 'N'},
    {"O", 0x18, 'O'},
    {"P", 0x19, 'P'},
    {"Q", 0x10, 'Q'},
    {"R", 0x13, 'R'},
    {"S", 0x1F, 'S'},
    {"T", 0x14, 'T'},
    {"U", 0x16, 'U'},
    {"V", 0x2F, 'V'},
    {"W", 0x11, 'W'},
    {"X", 0x2D, 'X'},
    {"Y", 0x15, 'Y'},
    {"Z", 0x2C, 'Z'},
    {"[", 0x1A, '['},
    {"\\", 0x2B, '\\'},
    {"]", 0x1B, ']'},
    {"^", 0x07, '^'},
    {"_", 0x0C, '_'},
    {"`", 0x29, '`'},
    {"a", 0x1E, 'a'},
    {"b", 0x30, 'b'},
    {"c", 0x2E, 'c'},
    {"d", 0x20, 'd'},
    {"e", 0x12, 'e'},
    {"f", 0x21, 'f'},
    {"g", 0x22, 'g'},
    {"h", 0x23, 'h'},
    {"i", 0x17, 'i'},
    {"j", 0x24, 'j'},
    {"k", 0x25, 'k'},
    {"l", 0x26, 'l'},
    {"m", 0x32, 'm'},
    {"n", 0x31, 'n'},
    {"o", 0x18, 'o'},
    {"p", 0x19, 'p'},
    {"q", 0x10, 'q'},
    {"r", 0x13, 'r'},
    {"s", 0x1F, 's'},
    {"t", 0x14, 't'},
    {"u", 0x16, 'u'},
    {"v", 0x2F, 'v'},
    {"w", 0x11, 'w'},
    {"x", 0x2D, 'x'},
    {"y", 0x15, 'y'},
    {"z", 0x2C, 'z'},
    {"{", 0x1A, '{'},
    {"|", 0x2B, '|'},
    {"}", 0x1B, '}'},
    {"~", 0x29, '~'},
    // The keys of the other characters.
    {"SPACE", 0x39, ' '},
    {"RET", 0x1C, 0x0D},
    {"ESC", 0x01, 0x1B},
    {"TAB", 0x0F, 0x09},
    {"BS", 0x0E, 0x08},
    // The Ctrl keys of the control characters: the letters' keys, Ctrl+[,
    // Ctrl+backslash, Ctrl+], Ctrl+6 and Ctrl+-; ^@ the code 0.
    {"^@", 0x00, 0x00},
    {"^A", 0x1E, 0x01},
    {"^B", 0x30, 0x02},
    {"^C", 0x2E, 0x03},
    {"^D", 0x20, 0x04},
    {"^E", 0x12, 0x05},
    {"^F", 0x21, 0x06},
    {"^G", 0x22, 0x07},
    {"^H", 0x23, 0x08},
    {"^I", 0x17, 0x09},
    {"^J", 0x24, 0x0A},
    {"^K", 0x25, 0x0B},
    {"^L", 0x26, 0x0C},
    {"^M", 0x32, 0x0D},
    {"^N", 0x31, 0x0E},
    {"^O", 0x18, 0x0F},
    {"^P", 0x19, 0x10},
    {"^Q", 0x10, 0x11},
    {"^R", 0x13, 0x12},
    {"^S", 0x1F, 0x13},
    {"^T", 0x14, 0x14},
    {"^U", 0x16, 0x15},
    {"^V", 0x2F, 0x16},
    {"^W", 0x11, 0x17},
    {"^X", 0x2D, 0x18},
    {"^Y", 0x15, 0x19},
    {"^Z", 0x2C, 0x1A},
    {"^[", 0x1A, 0x1B},
    {"^\\", 0x2B, 0x1C},
    {"^]", 0x1B, 0x1D},
    {"^^", 0x07, 0x1E},
    {"^_", 0x0C, 0x1F},
    // The cursor keys.
    {"UP", 0x48, 0x00},
    {"DOWN", 0x50, 0x00},
    {"LEFT", 0x4B, 0x00},
    {"RIGHT", 0x4D, 0x00},
    {"HOME", 0x47, 0x00},
    {"END", 0x4F, 0x00},
    {"PGUP", 0x49, 0x00},
    {"PGDN", 0x51, 0x00},
    {"INS", 0x52, 0x00},
    {"DEL", 0x53, 0x00},
    // The function keys, alone and with Shift, Ctrl and Alt.
    {"F1", 0x3B, 0x00},
    {"F2", 0x3C, 0x00},
    {"F3", 0x3D, 0x00},
    {"F4", 0x3E, 0x00},
    {"F5", 0x3F, 0x00},
    {"F6", 0x40, 0x00},
    {"F7", 0x41, 0x00},
    {"F8", 0x42, 0x00},
    {"F9", 0x43, 0x00},
    {"F10", 0x44, 0x00},
    {"S-F1", 0x54, 0x00},
    {"S-F2", 0x55, 0x00},
    {"S-F3", 0x56, 0x00},
    {"S-F4", 0x57, 0x00},
    {"S-F5", 0x58, 0x00},
    {"S-F6", 0x59, 0x00},
    {"S-F7", 0x5A, 0x00},
    {"S-F8", 0x5B, 0x00},
    {"S-F9", 0x5C, 0x00},
    {"S-F10", 0x5D, 0x00},
    {"C-F1", 0x5E, 0x00},
    {"C-F2", 0x5F, 0x00},
    {"C-F3", 0x60, 0x00},
    {"C-F4", 0x61, 0x00},
    {"C-F5", 0x62, 0x00},
    {"C-F6", 0x63, 0x00},
    {"C-F7", 0x64, 0x00},
    {"C-F8", 0x65, 0x00},
    {"C-F9", 0x66, 0x00},
    {"C-F10", 0x67, 0x00},
    {"A-F1", 0x68, 0x00},
    {"A-F2", 0x69, 0x00},
    {"A-F3", 0x6A, 0x00},
    {"A-F4", 0x6B, 0x00},
    {"A-F5", 0x6C, 0x00},
    {"A-F6", 0x6D, 0x00},
    {"A-F7", 0x6E, 0x00},
    {"A-F8", 0x6F, 0x00},
    {"A-F9", 0x70, 0x00},
    {"A-F10", 0x71, 0x00},
});

// The key of a name as a key script writes it; nullopt for no key's name.
constexpr std::optional<KeyCode> find_pc_key(std::string_view name) {
    for (const PcKey& key : kPcKeys) {
        if (key.name == name) return key.code();
    }
    return std::nullopt;
}

// The key of a name, for constants: a name that is no key's does not compile.
consteval KeyCode pc_key(std::string_view name) {
    const std::optional<KeyCode> key = find_pc_key(name);
    if (!key) throw "no PC key has this name";
    return *key;
}

// The key of a printable ASCII character, 0x20 to 0x7E; nullopt for others.
constexpr std::optional<KeyCode> pc_printable_key(std::uint8_t character) {
    if (character == ' ') return find_pc_key("SPACE");
    if (character < 0x20 || character > 0x7E) return std::nullopt;
    const char name[] = {static_cast<char>(character)};
    return find_pc_key(std::string_view(name, 1));
}

// The Ctrl key of a control character, 0x00 to 0x1F; nullopt for others.
constexpr std::optional<KeyCode> pc_control_key(std::uint8_t character) {
    if (character >= 0x20) return std::nullopt;
    const char name[] = {'^', static_cast<char>(character + 0x40)};
    return find_pc_key(std::string_view(name, 2));
}

enum class FunctionKeyShift : std::uint8_t { none, shift, ctrl, alt };

// F1 to F10, alone or with Shift, Ctrl or Alt; nullopt for another number.
constexpr std::optional<KeyCode> pc_function_key(FunctionKeyShift shift, int number) {
    if (number < 1 || number > 10) return std::nullopt;
    constexpr std::array<std::string_view, 4> kPrefixes{"F", "S-F", "C-F", "A-F"};
    const std::string_view prefix = kPrefixes[static_cast<std::size_t>(shift)];
    std::array<char, 6> name{};
    std::size_t length = 0;
    for (const char c : prefix) name[length++] = c;
    if (number == 10) name[length++] = '1';
    name[length++] = static_cast<char>('0' + number % 10);
    return find_pc_key(std::string_view(name.data(), length));
}

inline constexpr KeyCode kSpaceKey = pc_key("SPACE");
inline constexpr KeyCode kReturnKey = pc_key("RET");
inline constexpr KeyCode kEscapeKey = pc_key("ESC");
inline constexpr KeyCode kTabKey = pc_key("TAB");
inline constexpr KeyCode kBackspaceKey = pc_key("BS");
inline constexpr KeyCode kUpKey = pc_key("UP");
inline constexpr KeyCode kDownKey = pc_key("DOWN");
inline constexpr KeyCode kLeftKey = pc_key("LEFT");
inline constexpr KeyCode kRightKey = pc_key("RIGHT");
inline constexpr KeyCode kHomeKey = pc_key("HOME");
inline constexpr KeyCode kEndKey = pc_key("END");
inline constexpr KeyCode kPageUpKey = pc_key("PGUP");
inline constexpr KeyCode kPageDownKey = pc_key("PGDN");
inline constexpr KeyCode kInsertKey = pc_key("INS");
inline constexpr KeyCode kDeleteKey = pc_key("DEL");
inline constexpr KeyCode kCtrlCKey = pc_key("^C");
inline constexpr KeyCode kCtrlXKey = pc_key("^X");

// Every ASCII character but DEL has its key, and the names are told apart.
constexpr bool pc_keys_whole() {
    for (unsigned c = 0; c < 0x7F; ++c) {
        const auto character = static_cast<std::uint8_t>(c);
        const std::optional<KeyCode> key = c < 0x20 ? pc_control_key(character) : pc_printable_key(character);
        if (!key || key_character(*key) != character) return false;
    }
    for (std::size_t i = 0; i < kPcKeys.size(); ++i) {
        for (std::size_t j = i + 1; j < kPcKeys.size(); ++j) {
            if (kPcKeys[i].name == kPcKeys[j].name) return false;
        }
    }
    return true;
}
static_assert(pc_keys_whole());

}  // namespace qx::platform
