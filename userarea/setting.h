// A setting: a menu item that shows one value of the user area and edits it
// in place, named by the letters typed from the Installation Menu to reach
// it. qxasm reads the settings from the menu declarations into the table of
// data/settings_table.h; this header says what a row holds and how a value
// is written out, for --show and for the generated reference alike.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qx::userarea {

enum class SettingKind : std::uint8_t {
    byte_number,  // EDITBYTE: a byte from `minimum` to `maximum`
    word_number,  // EDITWORD: a 16-bit word from `minimum` to `maximum`
    flag,         // TOGGLE: ON when the byte is not 0
    flag_bit,     // TOGGLEBIT: ON when the bits of `mask` are not all 0
    character,    // EDITCHAR: one byte
    text,         // INPUTSTR or EDITSTR: at most `maximum` characters stored in string mode `mode`
};

// How a text is stored (the operand of INPUTSTR and EDITSTR).
enum StringMode : std::uint8_t {
    kTextAndNul = 0,       // the characters, 0x00
    kCountAndText = 1,     // n, the characters
    kCountTextAndNul = 2,  // n, the characters, 0x00
    kTextCrLfNul = 3,      // the characters, CR, LF, 0x00
};

struct Setting {
    std::string_view keys;    // "A.A.C.A"
    std::string_view menus;   // the menus' titles from the Installation Menu down, joined by " > "
    std::string_view name;    // the item's name
    std::string_view layout;  // the layout code of its menu line ("" when the line shows no value)
    std::uint16_t field;      // its user-area address
    std::string_view editor;  // the opcode that edits it
    SettingKind kind;
    std::uint16_t minimum;
    std::uint16_t maximum;  // a number's largest value; a text's most characters
    std::uint8_t mask;      // a flag bit's mask
    std::uint8_t mode;      // a text's StringMode
};

enum class MenuItemKind : std::uint8_t { menu, setting, other };

// Every item reached from the Installation Menu, menus included.
struct MenuItemPath {
    std::string_view keys;
    std::string_view menus;  // the titles of the menus on the way, its own last
    std::string_view name;   // the item's name, or a menu's title
    MenuItemKind kind;
};

// Where a shown text may end at most: the line buffer's 80 characters and a
// count byte's 255 are both below it.
inline constexpr std::uint16_t kLongestShownText = 255;

template <typename Put>
constexpr void write_decimal(std::uint32_t value, Put&& put) {
    std::array<char, 10> digits{};
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) put(digits[--n]);
}

// Writes the value of `setting` as --show prints it and --set takes it:
// a number in decimal, ON or OFF, a character or a text in double quotes
// with `"` and `\` as \" and \\ and a byte outside 0x20 to 0x7E as \xNN.
// `byte(address)` reads the user area (-1 past its end); `put(c)` takes
// each character.
template <typename ReadByte, typename Put>
constexpr void write_setting_value(const Setting& setting, ReadByte&& byte, Put&& put) {
    const auto put_text = [&](std::string_view text) {
        for (const char c : text) put(c);
    };
    const auto put_decimal = [&](std::uint32_t value) { write_decimal(value, put); };
    const auto put_quoted = [&](std::uint16_t from, std::uint16_t count) {
        constexpr std::string_view kHex = "0123456789ABCDEF";
        put('"');
        for (std::uint16_t i = 0; i < count; ++i) {
            const int b = byte(static_cast<std::uint32_t>(from) + i);
            if (b < 0) break;
            if (b == '"' || b == '\\') {
                put('\\');
                put(static_cast<char>(b));
            } else if (b >= 0x20 && b <= 0x7E) {
                put(static_cast<char>(b));
            } else {
                put('\\');
                put('x');
                put(kHex[static_cast<std::size_t>(b >> 4)]);
                put(kHex[static_cast<std::size_t>(b & 0x0F)]);
            }
        }
        put('"');
    };
    const auto at = [&](std::uint32_t plus) {
        const int b = byte(std::uint32_t{setting.field} + plus);
        return b < 0 ? 0 : b;
    };
    switch (setting.kind) {
    case SettingKind::byte_number: put_decimal(static_cast<std::uint32_t>(at(0))); return;
    case SettingKind::word_number: put_decimal(static_cast<std::uint32_t>(at(0) | at(1) << 8)); return;
    case SettingKind::flag: put_text(at(0) != 0 ? "ON" : "OFF"); return;
    case SettingKind::flag_bit: put_text((at(0) & setting.mask) != 0 ? "ON" : "OFF"); return;
    case SettingKind::character: put_quoted(setting.field, 1); return;
    case SettingKind::text: break;
    }
    if (setting.mode == kCountAndText || setting.mode == kCountTextAndNul) {
        put_quoted(static_cast<std::uint16_t>(setting.field + 1), static_cast<std::uint16_t>(at(0)));
        return;
    }
    // Up to the 0 that ends it; a line text without the CR LF it ends with.
    std::uint16_t length = 0;
    while (length < kLongestShownText && byte(std::uint32_t{setting.field} + length) > 0) ++length;
    if (setting.mode == kTextCrLfNul && length >= 2 && at(length - 2u) == 0x0D && at(length - 1u) == 0x0A)
        length = static_cast<std::uint16_t>(length - 2);
    put_quoted(setting.field, length);
}

// What the setting takes, as --show prints it in parentheses (without them).
template <typename Put>
constexpr void write_setting_takes(const Setting& setting, Put&& put) {
    const auto put_text = [&](std::string_view text) {
        for (const char c : text) put(c);
    };
    const auto put_decimal = [&](std::uint32_t value) { write_decimal(value, put); };
    switch (setting.kind) {
    case SettingKind::byte_number:
    case SettingKind::word_number:
        put_decimal(setting.minimum);
        put_text(" to ");
        put_decimal(setting.maximum);
        return;
    case SettingKind::flag:
    case SettingKind::flag_bit: put_text("ON or OFF"); return;
    case SettingKind::character: put_text("1 character"); return;
    case SettingKind::text:
        put_text("at most ");
        put_decimal(setting.maximum);
        put_text(setting.maximum == 1 ? " character" : " characters");
        return;
    }
}

}  // namespace qx::userarea
