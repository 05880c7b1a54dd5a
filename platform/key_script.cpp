// The key script reader. Tokens are separated by white space; "[" and "]"
// also stand alone without it ("[a b]", "[^C]"), but "^[" and "^]" are the
// control keys (so "[^]]" is a burst of ^]). "#" at the start of a token
// starts a comment to the end of the line; a string ends on its own line.
//
// Every key gets the whole code a PC keyboard with the US layout gives for it:
//
// - a printable character: the scan code of its key and the character, e.g.
//   "a" 0x1E61, "A" 0x1E41, "1" 0x0231, "!" 0x0221, "~" 0x297E;
// - SPACE 0x3920, RET 0x1C0D, ESC 0x011B, TAB 0x0F09, BS 0x0E08;
// - ^A to ^Z: the letter's scan code and 0x01 to 0x1A (^C 0x2E03, ^H 0x2308,
//   ^M 0x320D, ^S 0x1F13, ^X 0x2D18); ^[ 0x1A1B, ^\ 0x2B1C, ^] 0x1B1D,
//   ^^ 0x071E (Ctrl+6), ^_ 0x0C1F (Ctrl+-); ^@ the code 0;
// - inside a string, a tab is TAB and any other control byte its Ctrl key as
//   above; a character beyond ASCII (UTF-8) is its code page 437 byte with
//   scan code 0, as typed on the numeric keypad with Alt held.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/key_buffer.h"
#include "platform/scripted_front_end.h"

namespace qx::platform {
namespace {

constexpr KeyCode make_key(std::uint8_t scan, std::uint8_t character) {
    return static_cast<KeyCode>((scan << 8) | character);
}

// Scan codes of the printable ASCII characters, 0x20 to 0x7E, US layout.
constexpr std::array<std::uint8_t, 95> kPrintableScanCodes{
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

// The Ctrl key for a control character 0x00 to 0x1F.
constexpr KeyCode control_key(std::uint8_t character) {
    if (character == 0x00) return 0;
    if (character <= 0x1A) return make_key(kPrintableScanCodes['@' + character - 0x20], character);
    switch (character) {
        case 0x1B: return make_key(0x1A, 0x1B);  // Ctrl+[
        case 0x1C: return make_key(0x2B, 0x1C);  // Ctrl+backslash
        case 0x1D: return make_key(0x1B, 0x1D);  // Ctrl+]
        case 0x1E: return make_key(0x07, 0x1E);  // Ctrl+6
        default: return make_key(0x0C, 0x1F);    // Ctrl+-
    }
}

constexpr KeyCode kSpaceKey = 0x3920;
constexpr KeyCode kReturnKey = 0x1C0D;
constexpr KeyCode kEscapeKey = 0x011B;
constexpr KeyCode kTabKey = 0x0F09;
constexpr KeyCode kBackspaceKey = 0x0E08;

// The key of one character of a string (an ASCII byte).
constexpr KeyCode string_character_key(std::uint8_t character) {
    if (character == '\t') return kTabKey;
    if (character < 0x20) return control_key(character);
    if (character == 0x7F) return make_key(0x0E, 0x7F);  // Ctrl+Backspace
    return make_key(kPrintableScanCodes[character - 0x20], character);
}

struct NamedKey {
    std::string_view name;
    KeyCode key;
};

constexpr std::array<NamedKey, 15> kNamedKeys{{
    {"SPACE", kSpaceKey},
    {"RET", kReturnKey},
    {"ESC", kEscapeKey},
    {"TAB", kTabKey},
    {"BS", kBackspaceKey},
    {"UP", 0x4800},
    {"DOWN", 0x5000},
    {"LEFT", 0x4B00},
    {"RIGHT", 0x4D00},
    {"HOME", 0x4700},
    {"END", 0x4F00},
    {"PGUP", 0x4900},
    {"PGDN", 0x5100},
    {"INS", 0x5200},
    {"DEL", 0x5300},
}};

std::optional<KeyCode> control_token_key(std::string_view word) {
    if (word.size() != 2 || word[0] != '^') return std::nullopt;
    const char c = word[1];
    if (c == '@' || (c >= 'A' && c <= 'Z') || c == '[' || c == '\\' || c == ']' || c == '^' || c == '_') {
        return control_key(static_cast<std::uint8_t>(c - 0x40));
    }
    return std::nullopt;
}

std::optional<KeyCode> function_key(std::string_view word) {
    std::uint8_t first_scan = 0x3B;
    if (word.size() > 2 && word[1] == '-') {
        switch (word[0]) {
            case 'S': first_scan = 0x54; break;
            case 'C': first_scan = 0x5E; break;
            case 'A': first_scan = 0x68; break;
            default: return std::nullopt;
        }
        word.remove_prefix(2);
    }
    if (word.size() < 2 || word.size() > 3 || word[0] != 'F') return std::nullopt;
    int number = 0;
    for (const char c : word.substr(1)) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 10 || word[1] == '0') return std::nullopt;
    return make_key(static_cast<std::uint8_t>(first_scan + number - 1), 0);
}

std::optional<KeyCode> raw_key(std::string_view word) {
    if (word.size() < 3 || word.size() > 6 || word.substr(0, 2) != "0x") return std::nullopt;
    unsigned value = 0;
    for (const char c : word.substr(2)) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else return std::nullopt;
        value = value * 16 + digit;
    }
    return static_cast<KeyCode>(value);
}

// The key of a token that stands for one key; nothing for an unknown token.
std::optional<KeyCode> single_key_token(std::string_view word) {
    if (word.size() == 1) {
        const char c = word[0];
        if (c >= '!' && c <= '~' && c != '[' && c != ']' && c != '"' && c != '#') {
            return string_character_key(static_cast<std::uint8_t>(c));
        }
        return std::nullopt;
    }
    for (const NamedKey& named : kNamedKeys) {
        if (named.name == word) return named.key;
    }
    if (auto key = control_token_key(word)) return key;
    if (auto key = function_key(word)) return key;
    return raw_key(word);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A word as it may be shown in a message: printable ASCII, the rest escaped,
// long words cut short.
std::string quoted(std::string_view word) {
    constexpr std::size_t kShownLength = 40;
    std::string out = "\"";
    for (std::size_t i = 0; i < word.size() && i < kShownLength; ++i) {
        const auto byte = static_cast<unsigned char>(word[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
        } else {
            constexpr std::string_view kHex = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    if (word.size() > kShownLength) out += "...";
    out += '"';
    return out;
}

class ScriptParser {
public:
    explicit ScriptParser(std::string_view text) : text_(text) {}

    std::optional<KeyScript> parse(std::string& error) {
        while (error_.empty()) {
            skip_blanks_and_comments();
            if (at_end()) break;
            if (text_[pos_] == '"') {
                parse_string();
            } else {
                parse_word();
            }
        }
        if (error_.empty() && in_burst_) {
            fail_at(burst_line_, "the burst opened here is not closed by \"]\"");
        }
        if (!error_.empty()) {
            error = error_;
            return std::nullopt;
        }
        return std::move(script_);
    }

private:
    bool at_end() const { return pos_ >= text_.size(); }

    void fail_at(int line, const std::string& message) {
        if (error_.empty()) error_ = "line " + std::to_string(line) + ": " + message;
    }
    void fail(const std::string& message) { fail_at(line_, message); }

    void skip_blanks_and_comments() {
        while (!at_end()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (is_blank(c)) {
                ++pos_;
            } else if (c == '#') {
                while (!at_end() && text_[pos_] != '\n') ++pos_;
            } else {
                return;
            }
        }
    }

    bool at_white_space() const { return at_end() || text_[pos_] == '\n' || is_blank(text_[pos_]); }
    bool at_bracket() const { return !at_end() && (text_[pos_] == '[' || text_[pos_] == ']'); }

    void add_key(KeyCode key) {
        if (in_burst_) {
            if (burst_.keys.size() == KeyBuffer::kCapacity) {
                fail_at(burst_line_, "the burst opened here holds more than " +
                                         std::to_string(KeyBuffer::kCapacity) + " keys");
                return;
            }
            burst_.keys.push_back(key);
        } else {
            script_.steps.push_back(ScriptStep{{key}, false});
        }
    }

    // A word runs to white space. A bracket is a token of its own even without
    // white space around it ("[a b]"), except as the second character of ^[
    // and ^].
    void parse_word() {
        const std::size_t start = pos_;
        if (at_bracket()) {
            ++pos_;
        } else {
            while (!at_white_space() && (!at_bracket() || (pos_ == start + 1 && text_[start] == '^'))) ++pos_;
        }
        const std::string_view word = text_.substr(start, pos_ - start);
        if (word == "[") {
            if (in_burst_) {
                fail("a burst cannot hold another burst (the burst opened at line " +
                     std::to_string(burst_line_) + " is not closed)");
                return;
            }
            in_burst_ = true;
            burst_line_ = line_;
            burst_ = ScriptStep{{}, true};
        } else if (word == "]") {
            if (!in_burst_) {
                fail("\"]\" without a \"[\" before it");
                return;
            }
            if (burst_.keys.empty()) {
                fail("an empty burst");
                return;
            }
            in_burst_ = false;
            script_.steps.push_back(std::move(burst_));
        } else if (const std::optional<KeyCode> key = single_key_token(word)) {
            add_key(*key);
        } else {
            fail("unknown token " + quoted(word));
        }
    }

    // A string: each character one key; \" and \\ stand for " and \, any
    // other backslash for itself. A string ends on its own line.
    void parse_string() {
        ++pos_;  // the opening quote
        while (error_.empty()) {
            if (at_end() || text_[pos_] == '\n') {
                fail("a string without its closing quote");
                return;
            }
            const char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                break;
            }
            if (c == '\\' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == '"' || text_[pos_ + 1] == '\\')) {
                add_key(string_character_key(static_cast<std::uint8_t>(text_[pos_ + 1])));
                pos_ += 2;
                continue;
            }
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80) {
                add_key(string_character_key(byte));
                ++pos_;
            } else {
                add_non_ascii_character();
            }
        }
        if (error_.empty() && !at_white_space() && !at_bracket()) {
            const std::size_t start = pos_;
            while (!at_white_space()) ++pos_;
            fail("a string must be followed by a blank or a bracket, not " +
                 quoted(text_.substr(start, pos_ - start)));
        }
    }

    // One UTF-8 character of a string beyond ASCII, typed as its code page
    // 437 byte.
    void add_non_ascii_character() {
        const auto lead = static_cast<unsigned char>(text_[pos_]);
        std::size_t length = 0;
        char32_t code_point = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code_point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code_point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code_point = lead & 0x07;
        } else {
            fail("a string that is not valid UTF-8");
            return;
        }
        if (pos_ + length > text_.size()) {
            fail("a string that is not valid UTF-8");
            return;
        }
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text_[pos_ + i]);
            if ((next & 0xC0) != 0x80) {
                fail("a string that is not valid UTF-8");
                return;
            }
            code_point = (code_point << 6) | (next & 0x3F);
        }
        const std::optional<std::uint8_t> byte = code_point >= 0x80 ? cp437_byte(code_point) : std::nullopt;
        if (!byte) {
            fail("a string holds " + quoted(text_.substr(pos_, length)) + ", which code page 437 does not have");
            return;
        }
        pos_ += length;
        add_key(make_key(0, *byte));
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    KeyScript script_;
    bool in_burst_ = false;
    int burst_line_ = 0;
    ScriptStep burst_;
    std::string error_;
};

}  // namespace

std::optional<KeyScript> parse_key_script(const std::string& text, std::string& error) {
    return ScriptParser(text).parse(error);
}

}  // namespace qx::platform
