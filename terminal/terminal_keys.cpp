/*
 * Turns what curses reports into PC key codes. Key codes go to the learned codes and then to a
 * fixed mapping, while characters pass through a small state machine that gathers an escape
 * sequence until it is complete and then decodes it in one go. All ways of naming a cursor or
 * function key meet in the same two helpers, which settle what Shift, Ctrl and Alt do to it. The
 * lists of sequences and capability names to teach curses are filtered through those same rules,
 * so they hold just what can be decoded. An ESC is held back until more input or a flush decides
 * what it was.
 */
#include "terminal/terminal_keys.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace qx::platform {
namespace {

constexpr KeyCode extended_key(std::uint8_t scan) { return key_code(scan, 0); }

// Tab's own scan code with character 0, which is what sets Shift+Tab apart from Tab.
constexpr KeyCode kShiftTabKey = extended_key(key_scan(kTabKey));

// Longer than any sequence a key sends; a run-away sequence is dropped.
constexpr std::size_t kLongestSequence = 16;

// Modifiers as terminals report them: the xterm parameter is 1 plus a mask
// of Shift 1, Alt 2, Ctrl 4 (and Meta 8, taken as Alt).
struct Modifiers {
    // The order shift, alt, ctrl matters: values are built by position, in xterm_modifiers and in
    // decode_curses_key.
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

std::optional<Modifiers> xterm_modifiers(int parameter) {
    // 1 to 16 covers every mask of four bits. Parameter 5 gives mask 4, Ctrl alone; 6 gives mask
    // 5, Ctrl+Shift; 1 gives no modifier.
    if (parameter < 1 || parameter > 16) return std::nullopt;
    const int mask = parameter - 1;
    return Modifiers{(mask & 1) != 0, (mask & (2 | 8)) != 0, (mask & 4) != 0};
}

// F1..F10; the PC has no F11 and F12 (the BIOS read of whole keys drops them).
std::optional<KeyCode> function_key(int number, Modifiers modifiers) {
    // The first modifier that matches wins, so Ctrl+Shift+F1 is taken as Ctrl+F1. The number is
    // not checked here: decode_curses_key can pass 11 and 12, and the answer for those is left to
    // pc_function_key.
    if (modifiers.alt) return pc_function_key(FunctionKeyShift::alt, number);
    if (modifiers.ctrl) return pc_function_key(FunctionKeyShift::ctrl, number);
    if (modifiers.shift) return pc_function_key(FunctionKeyShift::shift, number);
    return pc_function_key(FunctionKeyShift::none, number);
}

// The order is that of the rows of kForms in cursor_key, which is indexed by these values; change
// both together.
enum class CursorKey { up, down, left, right, home, end, page_up, page_down, insert, del };

// Shift leaves a cursor key as it is, Ctrl gives its Ctrl form where the PC
// has one, Alt gives nothing.
std::optional<KeyCode> cursor_key(CursorKey key, Modifiers modifiers) {
    struct Forms {
        KeyCode plain;
        std::uint8_t ctrl;  // the scan code of the Ctrl form; 0: none
    };
    static constexpr std::array<Forms, 10> kForms{{
        {kUpKey, 0},
        {kDownKey, 0},
        {kLeftKey, 0x73},
        {kRightKey, 0x74},
        {kHomeKey, 0x77},
        {kEndKey, 0x75},
        {kPageUpKey, 0x84},
        {kPageDownKey, 0x76},
        {kInsertKey, 0},
        {kDeleteKey, 0},
    }};
    const Forms forms = kForms[static_cast<std::size_t>(key)];
    // Alt is tested first, so Alt+Ctrl+Left gives nothing as well. Shift is not looked at:
    // Shift+Left comes out as plain Left, and Ctrl+Shift+Left as Ctrl+Left (scan code 0x73).
    if (modifiers.alt) return std::nullopt;
    if (modifiers.ctrl) return forms.ctrl == 0 ? std::nullopt : std::optional<KeyCode>(extended_key(forms.ctrl));
    return forms.plain;
}

// The final letter of "ESC [ 1 ; m X" and "ESC O X".
std::optional<KeyCode> letter_key(char final, Modifiers modifiers) {
    switch (final) {
    case 'A': return cursor_key(CursorKey::up, modifiers);
    case 'B': return cursor_key(CursorKey::down, modifiers);
    case 'C': return cursor_key(CursorKey::right, modifiers);
    case 'D': return cursor_key(CursorKey::left, modifiers);
    case 'H': return cursor_key(CursorKey::home, modifiers);
    case 'F': return cursor_key(CursorKey::end, modifiers);
    case 'P': return function_key(1, modifiers);
    case 'Q': return function_key(2, modifiers);
    case 'R': return function_key(3, modifiers);
    case 'S': return function_key(4, modifiers);
    default: return std::nullopt;
    }
}

// The number of "ESC [ n ~" (vt220 keys).
std::optional<KeyCode> tilde_key(int number, Modifiers modifiers) {
    // The numbers have a gap at 16, hence the two offsets: 15 - 10 is F5, and 17 - 11 is F6, up to
    // 21 - 11 for F10. An absent number arrives as -1 and falls to the default.
    switch (number) {
    case 1:
    case 7: return cursor_key(CursorKey::home, modifiers);
    case 2: return cursor_key(CursorKey::insert, modifiers);
    case 3: return cursor_key(CursorKey::del, modifiers);
    case 4:
    case 8: return cursor_key(CursorKey::end, modifiers);
    case 5: return cursor_key(CursorKey::page_up, modifiers);
    case 6: return cursor_key(CursorKey::page_down, modifiers);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return function_key(number - 10, modifiers);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return function_key(number - 11, modifiers);
    default: return std::nullopt;
    }
}

// The numeric keypad in application mode ("ESC O p" is the keypad's 0).
std::optional<KeyCode> keypad_key(char final) {
    switch (final) {
    case 'M': return kReturnKey;
    case 'j': return key_code(0x37, '*');
    case 'k': return key_code(0x4E, '+');
    case 'm': return key_code(0x4A, '-');
    case 'n': return key_code(0x53, '.');
    case 'o': return key_code(0x35, '/');
    case 'X': return key_code(0x0D, '=');
    default: break;
    }
    // The letters 'p' to 'y' stand for 0 to 9 in order, but the scan codes follow the layout of
    // the keypad and need a table: 't' is digit 4, scan code 0x4B.
    if (final < 'p' || final > 'y') return std::nullopt;
    static constexpr std::array<std::uint8_t, 10> kDigitScan{0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                             0x4C, 0x4D, 0x47, 0x48, 0x49};
    const auto digit = static_cast<std::uint8_t>(final - 'p');
    return key_code(kDigitScan[digit], static_cast<std::uint8_t>('0' + digit));
}

// Parameters of a control sequence: numbers separated by ";", an empty one
// being absent. Nullopt for anything else (private markers, sub-parameters).
std::optional<std::vector<int>> sequence_parameters(std::string_view text) {
    std::vector<int> parameters;
    while (true) {
        // Without a further ";" the field runs to the end of the text, which also ends the loop.
        // At least one entry is always stored: "" gives {-1}, ";5" gives {-1, 5} and "1;" gives
        // {1, -1}.
        const std::size_t end = std::min(text.find(';'), text.size());
        const std::string_view field = text.substr(0, end);
        int value = 0;
        if (!field.empty()) {
            const auto [last, error] = std::from_chars(field.data(), field.data() + field.size(), value);
            // Both checks are needed: the error catches a field with no number at its start, or
            // one too large for an int, and the end position catches a number with something after
            // it, such as "5:2".
            if (error != std::errc{} || last != field.data() + field.size()) return std::nullopt;
        }
        parameters.push_back(field.empty() ? -1 : value);
        if (end == text.size()) return parameters;
        text.remove_prefix(end + 1);
    }
}

// "ESC [ parameters final".
std::optional<KeyCode> decode_control_sequence(std::string_view body) {
    // This has to come before the general form, which would take the second "[" for a parameter
    // and reject the sequence.
    if (body.size() == 2 && body[0] == '[') {
        // The Linux console's F1..F5: "ESC [ [ A" to "ESC [ [ E".
        if (body[1] < 'A' || body[1] > 'E') return std::nullopt;
        return function_key(body[1] - 'A' + 1, {});
    }
    // The body is never empty: decode_escape_sequence lets nothing shorter than three bytes
    // through.
    const char final = body.back();
    const std::optional<std::vector<int>> parameters = sequence_parameters(body.substr(0, body.size() - 1));
    if (!parameters) return std::nullopt;
    const std::vector<int>& p = *parameters;
    const int first = p.empty() ? -1 : p[0];
    const int second = p.size() < 2 ? -1 : p[1];
    if (p.size() > 2) return std::nullopt;
    if (final == '~') {
        // A missing modifier counts as 1, none. "5~" is thus Page Up, and "5;5~" is Ctrl+Page Up,
        // scan code 0x84.
        const std::optional<Modifiers> modifiers = xterm_modifiers(second == -1 ? 1 : second);
        if (!modifiers) return std::nullopt;
        return tilde_key(first, *modifiers);
    }
    // "ESC [ X", "ESC [ 1 ; m X", and the older "ESC [ m X".
    int modifier_parameter = 1;
    // "1;5D" has 5 as its modifier and gives Ctrl+Left; "5D" gives the same through the older
    // form. "D" alone leaves the modifier at 1. With two parameters the first must be 1 or absent,
    // as it carries no meaning of its own here.
    if (p.size() == 2) {
        if (first != 1 && first != -1) return std::nullopt;
        modifier_parameter = second;
    } else if (first != -1) {
        modifier_parameter = first;
    }
    const std::optional<Modifiers> modifiers = xterm_modifiers(modifier_parameter);
    if (!modifiers) return std::nullopt;
    // The sequence already means Shift+Tab, so a reported Shift changes nothing.
    if (final == 'Z') return modifiers->alt || modifiers->ctrl ? std::nullopt : std::optional<KeyCode>(kShiftTabKey);
    return letter_key(final, *modifiers);
}

// "ESC O final", with an optional modifier digit before the final.
std::optional<KeyCode> decode_single_shift(std::string_view body) {
    const char final = body.back();
    const std::string_view modifier_text = body.substr(0, body.size() - 1);
    // Stays 1 when there is no digit: "P" is F1, "5P" is Ctrl+F1.
    int modifier_parameter = 1;
    if (!modifier_text.empty()) {
        const auto [last, error] =
            std::from_chars(modifier_text.data(), modifier_text.data() + modifier_text.size(), modifier_parameter);
        if (error != std::errc{} || last != modifier_text.data() + modifier_text.size()) return std::nullopt;
    }
    const std::optional<Modifiers> modifiers = xterm_modifiers(modifier_parameter);
    if (!modifiers) return std::nullopt;
    if (const std::optional<KeyCode> key = letter_key(final, *modifiers)) return key;
    // The keypad keys have no modified forms here, so a sequence with a modifier digit that
    // letter_key refuses is not tried as one of them.
    if (modifier_text.empty()) return keypad_key(final);
    return std::nullopt;
}

constexpr bool is_final_byte(char c) { return c >= 0x40 && c <= 0x7E; }

// Whether `sequence` (ESC, "[" or "O", and what followed) has ended.
bool sequence_complete(std::string_view sequence) {
    // "[" and "O" are themselves in the range of final bytes, so the second byte must not be
    // tested as one.
    if (sequence.size() < 3) return false;
    // For the Linux console's form the third byte, "[", would pass as a final byte and cut the
    // sequence short; it ends with the byte after it.
    if (sequence[1] == '[' && sequence[2] == '[') return sequence.size() == 4;
    return is_final_byte(sequence.back());
}

std::vector<std::string> make_common_escape_sequences() {
    std::vector<std::string> candidates;
    const auto add_with_modifiers = [&candidates](const std::string& plain, const std::string& prefix,
                                                  const std::string& suffix) {
        candidates.push_back(plain);
        // The plain form stands for modifier 1; 2 to 8 are the combinations of Shift, Alt and
        // Ctrl.
        for (int m = 2; m <= 8; ++m) candidates.push_back(prefix + std::to_string(m) + suffix);
    };
    // A string_view leaves out the terminating NUL, which a loop over the bare literal would visit
    // too.
    for (const char final : std::string_view("ABCDHF")) {
        add_with_modifiers(std::string("\x1b[") + final, "\x1b[1;", std::string(1, final));
        candidates.push_back(std::string("\x1bO") + final);
    }
    for (const char final : std::string_view("PQRS")) {
        add_with_modifiers(std::string("\x1bO") + final, "\x1b[1;", std::string(1, final));
        for (int m = 2; m <= 8; ++m) candidates.push_back("\x1bO" + std::to_string(m) + final);
    }
    for (const int number : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21}) {
        const std::string n = std::to_string(number);
        add_with_modifiers("\x1b[" + n + "~", "\x1b[" + n + ";", "~");
    }
    for (const char final : std::string_view("ABCDE")) candidates.push_back(std::string("\x1b[[") + final);
    candidates.push_back("\x1b[Z");
    for (const char final : std::string_view("Mjkmnopqrstuvwxy")) candidates.push_back(std::string("\x1bO") + final);

    std::vector<std::string> sequences;
    // Drops candidates without a PC key, such as "ESC [ 1 ; 3 A" (Alt+Up). TerminalKeyReader
    // relies on this: it dereferences the decoded key of each listed sequence without a check.
    for (const std::string& candidate : candidates)
        if (decode_escape_sequence(candidate)) sequences.push_back(candidate);
    return sequences;
}

std::vector<ExtendedKeyName> make_extended_key_names() {
    struct Base {
        const char* name;
        CursorKey key;
    };
    static constexpr std::array<Base, 10> kBases{{
        {"kUP", CursorKey::up},
        {"kDN", CursorKey::down},
        {"kLFT", CursorKey::left},
        {"kRIT", CursorKey::right},
        {"kHOM", CursorKey::home},
        {"kEND", CursorKey::end},
        {"kPRV", CursorKey::page_up},
        {"kNXT", CursorKey::page_down},
        {"kIC", CursorKey::insert},
        {"kDC", CursorKey::del},
    }};
    std::vector<ExtendedKeyName> names;
    for (const Base& base : kBases) {
        for (int m = 2; m <= 8; ++m) {
            // The numbers 2 to 8 are in the range of xterm_modifiers, so it has a value each time.
            // kLFT5 is listed as Ctrl+Left and kLFT2 as plain Left; kUP5 is left out, as Ctrl+Up
            // has no form.
            if (const std::optional<KeyCode> key = cursor_key(base.key, *xterm_modifiers(m)))
                names.push_back({base.name + std::to_string(m), *key});
        }
    }
    return names;
}

}  // namespace

std::optional<KeyCode> decode_curses_key(int curses_key) {
    if (curses_key >= KEY_F(1) && curses_key <= KEY_F(63)) {
        // KEY_F(12k + n): k is 1 Shift, 2 Ctrl, 3 Ctrl+Shift, 4 Alt, 5 Alt+Shift.
        const int index = curses_key - KEY_F(1);
        // KEY_F(29) has index 28: group 2 and 28 % 12 + 1 = 5, so Ctrl+F5. The limit of 63 ends
        // within group 5, at Alt+Shift+F3.
        const int group = index / 12;
        const Modifiers modifiers{group == 1 || group == 3 || group == 5, group >= 4, group == 2 || group == 3};
        return function_key(index % 12 + 1, modifiers);
    }
    const Modifiers none{};
    // The shifted codes share the case of the plain key because Shift leaves a cursor key as it
    // is.
    switch (curses_key) {
    case KEY_UP:
    case KEY_SR: return cursor_key(CursorKey::up, none);
    case KEY_DOWN:
    case KEY_SF: return cursor_key(CursorKey::down, none);
    case KEY_LEFT:
    case KEY_SLEFT: return cursor_key(CursorKey::left, none);
    case KEY_RIGHT:
    case KEY_SRIGHT: return cursor_key(CursorKey::right, none);
    case KEY_HOME:
    case KEY_SHOME:
    case KEY_A1:
    case KEY_FIND: return cursor_key(CursorKey::home, none);
    case KEY_END:
    case KEY_SEND:
    case KEY_C1:
    case KEY_SELECT: return cursor_key(CursorKey::end, none);
    case KEY_PPAGE:
    case KEY_SPREVIOUS:
    case KEY_A3: return cursor_key(CursorKey::page_up, none);
    case KEY_NPAGE:
    case KEY_SNEXT:
    case KEY_C3: return cursor_key(CursorKey::page_down, none);
    case KEY_IC:
    case KEY_SIC: return cursor_key(CursorKey::insert, none);
    case KEY_DC:
    case KEY_SDC: return cursor_key(CursorKey::del, none);
    case KEY_ENTER: return kReturnKey;
    case KEY_BACKSPACE: return kBackspaceKey;
    case KEY_BTAB: return kShiftTabKey;
    default: return std::nullopt;
    }
}

std::optional<KeyCode> decode_character(char32_t character) {
    // These come before the general rule for control characters, which would make Ctrl keys of
    // Backspace, Tab, Return and Esc.
    switch (character) {
    case 0x00: return extended_key(0x03);  // Ctrl+2 (Ctrl+@, Ctrl+Space)
    case 0x08:
    case 0x7F: return kBackspaceKey;
    case 0x09: return kTabKey;
    case 0x0D: return kReturnKey;
    case 0x1B: return kEscapeKey;
    default: break;
    }
    // Other control characters are their Ctrl keys.
    if (character < 0x20) return pc_control_key(static_cast<std::uint8_t>(character));
    if (character < 0x7F) return pc_printable_key(static_cast<std::uint8_t>(character));
    if (character < 0xA0) return std::nullopt;  // C1 controls
    // Searches the upper half of the code page for the glyph: U+00E9 is found at byte 0x82. Byte
    // 0xFF is not tried.
    for (unsigned byte = 0x80; byte < 0xFF; ++byte)
        if (cp437_glyph(static_cast<std::uint8_t>(byte)) == character)
            return key_code(0, static_cast<std::uint8_t>(byte));
    return std::nullopt;
}

std::optional<KeyCode> decode_escape_sequence(std::string_view sequence) {
    // The lower limit also guarantees both decoders a body of at least one byte. The upper one
    // agrees with feed_character, which still decodes a sequence whose final byte is its
    // sixteenth.
    if (sequence.size() < 3 || sequence.size() > kLongestSequence || sequence[0] != '\x1b') return std::nullopt;
    if (!sequence_complete(sequence)) return std::nullopt;
    const std::string_view body = sequence.substr(2);
    if (sequence[1] == '[') return decode_control_sequence(body);
    if (sequence[1] == 'O') return decode_single_shift(body);
    return std::nullopt;
}

const std::vector<std::string>& common_escape_sequences() {
    // Built at the first call and kept, so the reference stays valid for callers.
    static const std::vector<std::string> sequences = make_common_escape_sequences();
    return sequences;
}

const std::vector<ExtendedKeyName>& extended_key_names() {
    static const std::vector<ExtendedKeyName> names = make_extended_key_names();
    return names;
}

// The first key learned for a code stays; a later call for the same code changes nothing.
// TerminalKeyReader learns the common sequences first, so they win over the extended names.
void TerminalKeyDecoder::learn(int curses_key, KeyCode key) { learned_.emplace(curses_key, key); }

void TerminalKeyDecoder::feed(TerminalInput input, std::vector<KeyCode>& keys) {
    if (input.kind == TerminalInput::Kind::character) {
        feed_character(static_cast<char32_t>(input.value), keys);
        return;
    }
    // A key code that curses recognised ends whatever sequence was begun.
    flush(keys);
    const int curses_key = static_cast<int>(input.value);
    // Learned codes go first. Those that TerminalKeyReader hands out from 0x4000 on mean nothing
    // to decode_curses_key.
    if (const auto learned = learned_.find(curses_key); learned != learned_.end())
        keys.push_back(learned->second);
    else if (const std::optional<KeyCode> key = decode_curses_key(curses_key))
        keys.push_back(*key);
}

void TerminalKeyDecoder::feed_character(char32_t character, std::vector<KeyCode>& keys) {
    // There are three states: skipping, idle (sequence_ empty) and gathering. Skipping begins only
    // once sequence_ has been cleared, so the two never overlap.
    if (skipping_) {
        // The rest of a run-away sequence, up to its final byte.
        if (character >= 0x20 && character <= 0x7E) {
            // The final byte is swallowed too; plain input starts again with the character after
            // it.
            skipping_ = !is_final_byte(static_cast<char>(character));
            return;
        }
        // A character outside the printable range breaks off the skipping and is handled below as
        // plain input, so an ESC here begins a new sequence.
        skipping_ = false;
    }
    if (sequence_.empty()) {
        feed_plain(character, keys);
        return;
    }
    // Right after ESC only "[" or "O" goes on; later any printable ASCII character does. ESC and
    // then "x" therefore gives Esc and "x".
    const bool continues =
        sequence_.size() == 1 ? character == '[' || character == 'O' : character >= 0x20 && character <= 0x7E;
    if (!continues) {
        // Not a sequence after all: what was typed so far counts as typed.
        flush(keys);
        // The flush must come first: it puts Esc before the new key and empties sequence_. For ESC
        // ESC it gives out one Esc, and the second is then held as a new beginning.
        feed_plain(character, keys);
        return;
    }
    sequence_ += static_cast<char>(character);
    if (sequence_complete(sequence_)) {
        // A complete sequence with no PC key is dropped here without a trace.
        if (const std::optional<KeyCode> key = decode_escape_sequence(sequence_)) keys.push_back(*key);
        sequence_.clear();
    } else if (sequence_.size() >= kLongestSequence) {
        sequence_.clear();
        skipping_ = true;
    }
}

void TerminalKeyDecoder::feed_plain(char32_t character, std::vector<KeyCode>& keys) {
    if (character == 0x1B) {
        // The ESC is only held: until the next character or a flush nobody can tell whether it is
        // the Esc key or begins a sequence.
        sequence_.assign(1, '\x1b');
        return;
    }
    if (const std::optional<KeyCode> key = decode_character(character)) keys.push_back(*key);
}

void TerminalKeyDecoder::flush(std::vector<KeyCode>& keys) {
    skipping_ = false;
    if (sequence_.empty()) return;
    // Up to two characters can have been typed by hand; a longer one is taken for a broken-off
    // sequence. Call this only when no input is waiting, since characters that come later count as
    // typed.
    if (sequence_.size() <= 2) {
        keys.push_back(kEscapeKey);
        // The second character can only be "[" or "O", as feed_character accepts nothing else
        // there, so this is always a lookup of printable ASCII.
        if (sequence_.size() == 2) keys.push_back(*decode_character(static_cast<unsigned char>(sequence_[1])));
    }
    sequence_.clear();
}

}  // namespace qx::platform
