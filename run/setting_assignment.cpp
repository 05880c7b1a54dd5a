// --set KEYS=VALUE: the value typed at the item's prompt, stored as its
// editor stores it (script/field_values.h), or refused with the key path,
// the value and what the item takes.
#include <algorithm>
#include <array>
#include <cstddef>

#include "run/settings.h"
#include "script/field_values.h"
#include "userarea/image.h"

namespace qx::run {
namespace {

using userarea::Setting;
using userarea::SettingKind;

// The bytes that line input takes for itself: an extended key's 0, ^C,
// backspace, RETURN and DEL can never be typed into a line.
constexpr std::array<std::uint8_t, 5> kUntypable{0x00, 0x03, 0x08, 0x0D, 0x7F};

// A value as typed: the bytes of VALUE, or of a quoted VALUE with its
// escapes undone.
struct TypedValue {
    std::array<std::uint8_t, 256> bytes{};
    std::size_t length = 0;
    std::span<const std::uint8_t> typed() const { return std::span<const std::uint8_t>(bytes).first(length); }
};

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// False, with the reason in `problem`, for a quoted value that is not well formed.
bool read_value(std::string_view value, TypedValue& out, std::string_view& problem) {
    const auto put = [&](std::uint8_t byte) {
        if (out.length == out.bytes.size()) return false;
        out.bytes[out.length++] = byte;
        return true;
    };
    if (!value.starts_with('"')) {
        for (const char c : value)
            if (!put(static_cast<std::uint8_t>(c))) return (problem = "is far too long"), false;
        return true;
    }
    for (std::size_t i = 1; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') {
            if (i + 1 != value.size()) return (problem = "goes on after its closing quote"), false;
            return true;
        }
        if (c != '\\') {
            if (!put(static_cast<std::uint8_t>(c))) return (problem = "is far too long"), false;
            continue;
        }
        if (i + 1 == value.size()) break;
        const char escape = value[++i];
        if (escape == '"' || escape == '\\') {
            if (!put(static_cast<std::uint8_t>(escape))) return (problem = "is far too long"), false;
            continue;
        }
        if ((escape == 'x' || escape == 'X') && i + 2 < value.size() && hex_value(value[i + 1]) >= 0 &&
            hex_value(value[i + 2]) >= 0) {
            if (!put(static_cast<std::uint8_t>(hex_value(value[i + 1]) << 4 | hex_value(value[i + 2]))))
                return (problem = "is far too long"), false;
            i += 2;
            continue;
        }
        return (problem = "has an escape other than \\\", \\\\ and \\xNN"), false;
    }
    return (problem = "lacks its closing quote"), false;
}

class Assignment {
public:
    Assignment(const Setting& setting, std::string_view value, std::span<std::uint8_t> image, console::Console& console,
               MessageLine& refusal)
        : setting_(setting), value_(value), image_(image), console_(console), refusal_(refusal) {}

    bool run(const TypedValue& typed) {
        switch (setting_.kind) {
        case SettingKind::byte_number: return number(typed.typed(), script::kByteLine, false);
        case SettingKind::word_number: return number(typed.typed(), script::kWordLine, true);
        case SettingKind::flag:
        case SettingKind::flag_bit: return flag(typed.typed());
        case SettingKind::character: return text(typed.typed(), 1);
        case SettingKind::text: return text(typed.typed(), setting_.maximum);
        }
        return false;
    }

private:
    MessageLine& refuse(std::string_view why) {
        refusal_.add(setting_.keys).add(": ").add(value_).add(" ").add(why);
        return refusal_;
    }

    std::uint8_t current() const {
        const std::span<const std::uint8_t> at =
            userarea::image_from(std::span<const std::uint8_t>(image_), userarea::UserAddress{setting_.field});
        return at.empty() ? 0 : at[0];
    }

    // As the editors store: whole, and only where the image buffer holds it all.
    bool store(std::span<const std::uint8_t> bytes) {
        const std::span<std::uint8_t> item = userarea::image_from(image_, userarea::UserAddress{setting_.field});
        if (bytes.size() > item.size()) {
            refuse("cannot be stored: the field lies past the image buffer's end");
            return false;
        }
        std::copy(bytes.begin(), bytes.end(), item.begin());
        return true;
    }

    bool number(std::span<const std::uint8_t> typed, int line_length, bool is_word) {
        if (typed.empty()) return true;  // RETURN alone keeps the value
        const bool too_long = typed.size() > static_cast<std::size_t>(line_length);
        console::LineBuffer& line = console_.line();
        if (!too_long) {
            std::copy(typed.begin(), typed.end(), line.text());
            line.bytes[1] = static_cast<std::uint8_t>(typed.size());
        }
        const console::DecimalResult read = too_long ? console::DecimalResult{} : console_.decimal_number();
        if (too_long || !script::number_fits(read, setting_.minimum, setting_.maximum, is_word)) {
            MessageLine& why =
                refuse(read.status == console::DecimalStatus::not_a_number && !too_long ? "is not a number from "
                                                                                        : "is not from ");
            why.add(setting_.minimum).add(" to ").add(setting_.maximum);
            if (too_long)
                why.add(" (its prompt takes ").add(static_cast<std::uint32_t>(line_length)).add(" characters)");
            return false;
        }
        const std::array<std::uint8_t, 2> bytes{static_cast<std::uint8_t>(read.value),
                                                static_cast<std::uint8_t>(read.value >> 8)};
        return store(std::span<const std::uint8_t>(bytes).first(is_word ? 2 : 1));
    }

    static bool is(std::span<const std::uint8_t> typed, std::string_view word) {
        if (typed.size() != word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            const auto c = static_cast<char>(typed[i]);
            if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != word[i]) return false;
        }
        return true;
    }

    // The editor asks whether to switch the flag; VALUE says which way.
    bool flag(std::span<const std::uint8_t> typed) {
        if (typed.empty()) return true;
        const bool on = is(typed, "ON");
        if (!on && !is(typed, "OFF")) {
            refuse("is not ON or OFF");
            return false;
        }
        const std::uint8_t byte = current();
        if (setting_.kind == SettingKind::flag) {
            const bool is_on = byte != script::kFlagOff;
            if (is_on == on) return true;
            const std::uint8_t switched = script::switched_flag(is_on);
            return store(std::span<const std::uint8_t>(&switched, 1));
        }
        const bool is_on = (byte & setting_.mask) != 0;
        if (is_on == on) return true;
        const std::uint8_t switched = script::switched_bits(byte, setting_.mask);
        return store(std::span<const std::uint8_t>(&switched, 1));
    }

    bool text(std::span<const std::uint8_t> typed, std::uint16_t maximum) {
        for (const std::uint8_t c : typed) {
            if (std::find(kUntypable.begin(), kUntypable.end(), c) == kUntypable.end()) continue;
            constexpr std::string_view kHex = "0123456789ABCDEF";
            refuse("holds the byte \\x")
                .add_char(kHex[c >> 4])
                .add_char(kHex[c & 0x0F])
                .add(", which its prompt cannot take");
            return false;
        }
        if (typed.size() > maximum) {
            MessageLine& why = refuse(setting_.kind == SettingKind::character ? "is not " : "is not at most ");
            why.add(maximum).add(maximum == 1 ? " character" : " characters");
            return false;
        }
        if (setting_.kind == SettingKind::character) return typed.empty() || store(typed);
        std::array<std::uint8_t, script::kLongestStoredText> stored{};
        return store(std::span<const std::uint8_t>(stored).first(script::stored_text(setting_.mode, typed, stored)));
    }

    const Setting& setting_;
    std::string_view value_;
    std::span<std::uint8_t> image_;
    console::Console& console_;
    MessageLine& refusal_;
};

}  // namespace

bool assign_setting(std::string_view assignment, std::span<std::uint8_t> image, console::Console& console,
                    MessageLine& refusal) {
    const std::size_t equals = assignment.find('=');
    const std::string_view keys = assignment.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view{} : assignment.substr(equals + 1);
    const Setting* setting = find_setting(keys);
    if (setting == nullptr) {
        const userarea::MenuItemPath* item = find_menu_item(keys);
        refusal.add(keys).add(": ");
        if (item == nullptr)
            refusal.add("no menu item has this key path (qxinstal --show lists the settings)");
        else if (item->kind == userarea::MenuItemKind::menu)
            refusal.add("this is the menu ")
                .add(item->name)
                .add(", not a setting (--show=")
                .add(item->keys)
                .add(" lists its settings)");
        else
            refusal.add(item->name).add(" is not a setting: it runs a tool of its own");
        return false;
    }
    if (equals == std::string_view::npos) {
        refusal.add(keys).add(": the value is missing (").add(keys).add("=VALUE)");
        return false;
    }
    TypedValue typed;
    std::string_view problem;
    if (!read_value(value, typed, problem)) {
        refusal.add(setting->keys).add(": ").add(value).add(" ").add(problem);
        return false;
    }
    return Assignment(*setting, value, image, console, refusal).run(typed);
}

}  // namespace qx::run
