// The terminal's keys as PC key codes: curses key codes, characters, and the
// escape sequences that terminals send for function and cursor keys. Pure
// functions and a small decoder, so that they can be checked without a
// terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/pc_types.h"

namespace qx::platform {

// A curses key code (KEY_UP, KEY_F(13), ...) as a PC key; nullopt for a code
// that has no PC key (F11, the mouse, a resize).
std::optional<KeyCode> decode_curses_key(int curses_key);

// A character the terminal typed (a Unicode code point) as a PC key: control
// characters and printable ASCII with the scan codes of a US keyboard, other
// characters by their code page 437 byte (scan code 0, as typed on the
// numeric keypad with Alt); nullopt for anything else.
std::optional<KeyCode> decode_character(char32_t character);

// A whole escape sequence, ESC included (for example "\x1b[1;5D", Ctrl+Left)
// as a PC key; nullopt when it is not one or stands for a key the PC lacks.
// Modifiers follow the PC keyboard: Alt before Ctrl before Shift.
std::optional<KeyCode> decode_escape_sequence(std::string_view sequence);

// The escape sequences of the common terminals that decode to a PC key:
// taught to curses where the terminal's description lacks them.
const std::vector<std::string>& common_escape_sequences();

// Names of terminfo key capabilities that curses knows only as extended keys
// (kLFT5 is Ctrl+Left), with the PC key of each.
struct ExtendedKeyName {
    std::string name;
    KeyCode key;
};
const std::vector<ExtendedKeyName>& extended_key_names();

// One input as curses reports it: a key code, or a character.
struct TerminalInput {
    enum class Kind { key_code, character };
    Kind kind;
    std::uint32_t value;

    static TerminalInput key(int curses_key) { return {Kind::key_code, static_cast<std::uint32_t>(curses_key)}; }
    static TerminalInput character(char32_t c) { return {Kind::character, static_cast<std::uint32_t>(c)}; }
};

// Turns the inputs of a terminal into PC keys. Escape sequences that curses
// did not recognise arrive as ESC and their characters; the decoder puts them
// together again, so that an unknown sequence never reaches the program as
// stray keys. Inputs that map to no PC key are dropped.
class TerminalKeyDecoder {
public:
    // Curses reports `curses_key` for a sequence that means `key` (a code it
    // was taught, or one of its extended keys).
    void learn(int curses_key, KeyCode key);

    // Takes one input and appends the keys it completes to `keys`.
    void feed(TerminalInput input, std::vector<KeyCode>& keys);

    // No further input is ready: ends an unfinished sequence. A lone ESC is
    // the Esc key; ESC with "[" or "O" alone is Esc and that character (as
    // typed); a longer unfinished sequence is dropped.
    void flush(std::vector<KeyCode>& keys);

    // An escape sequence has begun and is not complete yet.
    bool in_sequence() const { return !sequence_.empty() || skipping_; }

private:
    void feed_character(char32_t character, std::vector<KeyCode>& keys);
    void feed_plain(char32_t character, std::vector<KeyCode>& keys);

    std::unordered_map<int, KeyCode> learned_;
    std::string sequence_;
    bool skipping_ = false;  // inside a sequence too long to be a key's
};

}  // namespace qx::platform
