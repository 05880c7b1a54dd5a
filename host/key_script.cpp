// The key script reader: reads a script a step at a time from its input, so a
// run holds one step whatever the script's length. Tokens are separated by
// white space; "[" and "]"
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
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "host/key_script_input.h"
#include "host/scripted_front_end.h"
#include "platform/cp437.h"
#include "platform/hex_digit.h"
#include "platform/key_buffer.h"
#include "platform/pc_keys.h"

namespace qx::platform {
namespace {

// Ctrl+Backspace: the Backspace key with DEL.
constexpr KeyCode kCtrlBackspaceKey = key_code(key_scan(kBackspaceKey), 0x7F);

// The key of one character of a string (an ASCII byte).
constexpr KeyCode string_character_key(std::uint8_t character) {
    if (character == '\t') return kTabKey;
    if (character < 0x20) return *pc_control_key(character);
    if (character == 0x7F) return kCtrlBackspaceKey;
    return *pc_printable_key(character);
}

std::optional<KeyCode> raw_key(std::string_view word) {
    if (word.size() < 3 || word.size() > 6 || word.substr(0, 2) != "0x") return std::nullopt;
    unsigned value = 0;
    for (const char c : word.substr(2)) {
        const std::optional<std::uint8_t> digit = hex_digit_value(static_cast<std::uint8_t>(c));
        if (!digit) return std::nullopt;
        value = value * 16 + *digit;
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
    if (auto key = find_pc_key(word)) return key;
    return raw_key(word);
}

constexpr int kEnd = -1;

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool is_white_space(int c) { return c == kEnd || c == '\n' || is_blank(c); }
bool is_bracket(int c) { return c == '[' || c == ']'; }

// Words are kept only as far as a message shows them; every token is
// shorter, so a longer word is unknown whatever its end, and is read no
// further (an endless word, such as a stream of NUL bytes, ends at once).
constexpr std::size_t kShownLength = 40;
constexpr std::size_t kKeptLength = kShownLength + 1;

// A word as it may be shown in a message: printable ASCII, the rest escaped,
// long words cut short.
std::string quoted(std::string_view word) {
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

}  // namespace

class KeyScriptReader::Parser {
public:
    explicit Parser(std::unique_ptr<KeyScriptInput> input) : input_(std::move(input)) { word_.reserve(kKeptLength); }

    Outcome next(ScriptStep& step) {
        while (error_.empty()) {
            if (string_open_) {
                // A string outside a burst: each character is a step of its own.
                KeyCode key = 0;
                const StringPart part = string_character(key);
                if (part == StringPart::key) return single_key(key, step);
                if (part == StringPart::failed) break;
                string_open_ = false;
                continue;
            }
            skip_blanks_and_comments();
            const int c = peek();
            if (c == kEnd) {
                if (in_burst_) fail_at(burst_line_, "the burst opened here is not closed by \"]\"");
                if (!error_.empty()) break;
                return Outcome::end;
            }
            if (c == '"') {
                get();
                if (in_burst_) {
                    read_string_into_burst(step);
                } else {
                    string_open_ = true;
                }
                continue;
            }
            read_word();
            if (word_ == "[") {
                if (in_burst_) {
                    fail("a burst cannot hold another burst (the burst opened at line " + std::to_string(burst_line_) +
                         " is not closed)");
                    break;
                }
                in_burst_ = true;
                burst_line_ = line_;
                step.count = 0;
                step.burst = true;
            } else if (word_ == "]") {
                if (!in_burst_) {
                    fail("\"]\" without a \"[\" before it");
                } else if (step.count == 0) {
                    fail("an empty burst");
                } else {
                    in_burst_ = false;
                    return step_read();
                }
            } else if (const std::optional<KeyCode> key = single_key_token(word_)) {
                if (!in_burst_) return single_key(*key, step);
                add_to_burst(*key, step);
            } else {
                fail("unknown token " + quoted(word_));
            }
        }
        return Outcome::error;
    }

    bool rewind() {
        if (!input_->rewind()) return false;
        block_ = {};
        input_failed_ = false;
        line_ = 1;
        string_open_ = false;
        in_burst_ = false;
        burst_line_ = 0;
        read_failed_ = false;
        error_.clear();
        return true;
    }

    const std::string& error() const { return error_; }
    bool read_failed() const { return read_failed_; }

private:
    enum class StringPart { key, closed, failed };

    // The next character of the input, or kEnd at its end. A failed read
    // ends it for good, and is the error whatever the parser makes of the end.
    int peek() {
        if (block_.empty() && !read_block()) return kEnd;
        return static_cast<unsigned char>(block_.front());
    }
    int get() {
        const int c = peek();
        if (c != kEnd) block_ = block_.subspan(1);
        return c;
    }

    bool read_block() {
        if (input_failed_) return false;
        const std::optional<std::span<const char>> read = input_->read();
        if (read) {
            block_ = *read;
            return !block_.empty();
        }
        input_failed_ = true;
        if (error_.empty()) {
            read_failed_ = true;
            error_ = "cannot be read past line " + std::to_string(line_);
        }
        return false;
    }

    void fail_at(std::uint64_t line, const std::string& message) {
        if (error_.empty()) error_ = "line " + std::to_string(line) + ": " + message;
    }
    void fail(const std::string& message) { fail_at(line_, message); }

    Outcome single_key(KeyCode key, ScriptStep& step) const {
        step.key_codes[0] = key;
        step.count = 1;
        step.burst = false;
        return step_read();
    }

    // A step is whole only if the input did not fail while it was read (what
    // seemed its last token may have been cut short).
    Outcome step_read() const { return error_.empty() ? Outcome::step : Outcome::error; }

    void add_to_burst(KeyCode key, ScriptStep& step) {
        if (step.count == step.key_codes.size()) {
            fail_at(burst_line_,
                    "the burst opened here holds more than " + std::to_string(step.key_codes.size()) + " keys");
            return;
        }
        step.key_codes[step.count++] = key;
    }

    void skip_blanks_and_comments() {
        for (;;) {
            const int c = peek();
            if (c == '\n') {
                ++line_;
            } else if (c == '#') {
                while (peek() != '\n' && peek() != kEnd) get();
                continue;
            } else if (!is_blank(c)) {
                return;
            }
            get();
        }
    }

    // Takes characters while `more` says so, at most kKeptLength of them.
    template <typename More>
    void read_while(More more) {
        word_.clear();
        for (std::size_t length = 0; length < kKeptLength; ++length) {
            const int c = peek();
            if (!more(c, length)) return;
            get();
            word_ += static_cast<char>(c);
        }
    }

    // A word runs to white space. A bracket is a token of its own even without
    // white space around it ("[a b]"), except as the second character of ^[
    // and ^].
    void read_word() {
        if (is_bracket(peek())) {
            word_.assign(1, static_cast<char>(get()));
            return;
        }
        read_while([this](int c, std::size_t length) {
            return !is_white_space(c) && (!is_bracket(c) || (length == 1 && word_[0] == '^'));
        });
    }

    void read_string_into_burst(ScriptStep& step) {
        for (;;) {
            KeyCode key = 0;
            const StringPart part = string_character(key);
            if (part != StringPart::key) return;
            add_to_burst(key, step);
            if (!error_.empty()) return;
        }
    }

    // The next character of a string (its opening quote already read): each
    // character one key; \" and \\ stand for " and \, any other backslash for
    // itself. A string ends on its own line.
    StringPart string_character(KeyCode& key) {
        const int c = peek();
        if (c == kEnd || c == '\n') {
            fail("a string without its closing quote");
            return StringPart::failed;
        }
        get();
        if (c == '"') return string_closed();
        if (c == '\\') {
            const int escaped = peek();
            const bool is_escape = escaped == '"' || escaped == '\\';
            if (is_escape) get();
            key = string_character_key(static_cast<std::uint8_t>(is_escape ? escaped : c));
            return StringPart::key;
        }
        if (c < 0x80) {
            key = string_character_key(static_cast<std::uint8_t>(c));
            return StringPart::key;
        }
        return non_ascii_character(static_cast<unsigned char>(c), key) ? StringPart::key : StringPart::failed;
    }

    StringPart string_closed() {
        if (!is_white_space(peek()) && !is_bracket(peek())) {
            read_while([](int c, std::size_t) { return !is_white_space(c); });
            fail("a string must be followed by a blank or a bracket, not " + quoted(word_));
            return StringPart::failed;
        }
        return StringPart::closed;
    }

    // One UTF-8 character of a string beyond ASCII (its lead byte already
    // read), typed as its code page 437 byte.
    bool non_ascii_character(unsigned char lead, KeyCode& key) {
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
            return false;
        }
        std::array<char, 4> bytes{static_cast<char>(lead)};
        for (std::size_t i = 1; i < length; ++i) {
            const int next = peek();
            if (next == kEnd || (next & 0xC0) != 0x80) {
                fail("a string that is not valid UTF-8");
                return false;
            }
            bytes[i] = static_cast<char>(get());
            code_point = (code_point << 6) | static_cast<char32_t>(next & 0x3F);
        }
        const std::optional<std::uint8_t> byte = code_point >= 0x80 ? cp437_byte(code_point) : std::nullopt;
        if (!byte) {
            fail("a string holds " + quoted(std::string_view(bytes.data(), length)) +
                 ", which code page 437 does not have");
            return false;
        }
        key = key_code(0, *byte);
        return true;
    }

    std::unique_ptr<KeyScriptInput> input_;
    std::span<const char> block_;  // what the input gave and the parser has not taken
    bool input_failed_ = false;
    std::string word_;  // the word being read, as far as kKeptLength
    // Wide enough that an endless script never runs out of line numbers.
    std::uint64_t line_ = 1;
    bool string_open_ = false;  // inside a string outside a burst
    bool in_burst_ = false;
    std::uint64_t burst_line_ = 0;
    bool read_failed_ = false;
    std::string error_;
};

KeyScriptReader::KeyScriptReader(std::unique_ptr<KeyScriptInput> input, std::string name)
    : parser_(std::make_unique<Parser>(std::move(input))), name_(std::move(name)) {}

KeyScriptReader KeyScriptReader::over_text(std::string text, std::string name) {
    return KeyScriptReader(std::make_unique<KeyScriptText>(std::move(text)), std::move(name));
}

KeyScriptReader::KeyScriptReader(KeyScriptReader&&) noexcept = default;
KeyScriptReader& KeyScriptReader::operator=(KeyScriptReader&&) noexcept = default;
KeyScriptReader::~KeyScriptReader() = default;

KeyScriptReader::Outcome KeyScriptReader::next(ScriptStep& step) { return parser_->next(step); }

bool KeyScriptReader::rewind() { return parser_->rewind(); }

const std::string& KeyScriptReader::error() const { return parser_->error(); }

std::string KeyScriptReader::message() const {
    return name_ + (parser_->read_failed() ? ": " : ", ") + parser_->error();
}

Result<KeyScript> parse_key_script(std::string_view text) {
    KeyScriptReader reader = KeyScriptReader::over_text(std::string(text));
    KeyScript script;
    ScriptStep step;
    for (;;) {
        switch (reader.next(step)) {
        case KeyScriptReader::Outcome::step: script.steps.push_back(step); break;
        case KeyScriptReader::Outcome::end: return script;
        case KeyScriptReader::Outcome::error: return HostError{reader.error()};
        }
    }
}

}  // namespace qx::platform
