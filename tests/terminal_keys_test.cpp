// Decoding the terminal's keys into PC key codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "terminal/terminal_keys.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace qx::platform {
namespace {

// Checks the decoding of terminal input in layers: single curses codes, single characters, whole
// escape sequences, and then TerminalKeyDecoder, which picks these out of a stream. The single
// decoders return an optional code, empty when the PC has no such key. The tests compare results
// as text through describe(), so a failure shows readable hex. Streams go through decode_stream(),
// which feeds the inputs in order and flushes at the end, because a lone ESC is only settled when
// no more input follows.
std::string describe(std::optional<KeyCode> key) {
    if (!key) return "nothing";
    std::ostringstream text;
    // Four digits with leading zeros keep the scan code and character apart: Esc prints as 011B,
    // not 11B.
    text << std::hex << std::uppercase << std::setw(4) << std::setfill('0') << *key;
    return text.str();
}

// Writes ESC as \E, so that printing a failed sequence does not make the terminal carry it out.
std::string visible(const std::string& sequence) {
    std::string text;
    for (const char c : sequence) text += c == '\x1b' ? std::string("\\E") : std::string(1, c);
    return text;
}

constexpr std::optional<KeyCode> kNothing = std::nullopt;

struct CursesCase {
    const char* name;
    int curses_key;
    std::optional<KeyCode> expected;
};

TEST(TerminalKeys, CursesKeyCodes) {
    // Function keys come in groups of twelve: KEY_F(12k + n) is Fn with modifier group k.
    // KEY_F(37) is 12 * 3 + 1, Ctrl+Shift+F1, and gives the Ctrl code 0x5E00; KEY_F(63) is 12 * 5
    // + 3, Alt+Shift+F3, and gives the Alt code 0x6A00. F11 and F12 have no code in these groups.
    // Shifted cursor keys fall back to the plain key.
    const std::vector<CursesCase> cases{
        {"F1", KEY_F(1), 0x3B00},
        {"F10", KEY_F(10), 0x4400},
        {"F11 (no PC key)", KEY_F(11), kNothing},
        {"F12 (no PC key)", KEY_F(12), kNothing},
        {"Shift+F1", KEY_F(13), 0x5400},
        {"Shift+F10", KEY_F(22), 0x5D00},
        {"Shift+F11", KEY_F(23), kNothing},
        {"Ctrl+F1", KEY_F(25), 0x5E00},
        {"Ctrl+F10", KEY_F(34), 0x6700},
        {"Ctrl+Shift+F1 is Ctrl+F1", KEY_F(37), 0x5E00},
        {"Ctrl+Shift+F10 is Ctrl+F10", KEY_F(46), 0x6700},
        {"Alt+F1", KEY_F(49), 0x6800},
        {"Alt+F10", KEY_F(58), 0x7100},
        {"Alt+F11", KEY_F(59), kNothing},
        {"Alt+Shift+F1 is Alt+F1", KEY_F(61), 0x6800},
        {"Alt+Shift+F3 is Alt+F3", KEY_F(63), 0x6A00},
        {"Up", KEY_UP, 0x4800},
        {"Down", KEY_DOWN, 0x5000},
        {"Left", KEY_LEFT, 0x4B00},
        {"Right", KEY_RIGHT, 0x4D00},
        {"Home", KEY_HOME, 0x4700},
        {"End", KEY_END, 0x4F00},
        {"PgUp", KEY_PPAGE, 0x4900},
        {"PgDn", KEY_NPAGE, 0x5100},
        {"Ins", KEY_IC, 0x5200},
        {"Del", KEY_DC, 0x5300},
        {"Shift+Up", KEY_SR, 0x4800},
        {"Shift+Down", KEY_SF, 0x5000},
        {"Shift+Left", KEY_SLEFT, 0x4B00},
        {"Shift+Right", KEY_SRIGHT, 0x4D00},
        {"Shift+Home", KEY_SHOME, 0x4700},
        {"Shift+End", KEY_SEND, 0x4F00},
        {"Shift+PgUp", KEY_SPREVIOUS, 0x4900},
        {"Shift+PgDn", KEY_SNEXT, 0x5100},
        {"Shift+Ins", KEY_SIC, 0x5200},
        {"Shift+Del", KEY_SDC, 0x5300},
        {"vt220 Find, where Home is", KEY_FIND, 0x4700},
        {"vt220 Select, where End is", KEY_SELECT, 0x4F00},
        {"keypad upper left", KEY_A1, 0x4700},
        {"keypad upper right", KEY_A3, 0x4900},
        {"keypad centre", KEY_B2, kNothing},
        {"keypad lower left", KEY_C1, 0x4F00},
        {"keypad lower right", KEY_C3, 0x5100},
        {"keypad Enter", KEY_ENTER, 0x1C0D},
        {"Backspace", KEY_BACKSPACE, 0x0E08},
        {"Shift+Tab", KEY_BTAB, 0x0F00},
        {"resize", KEY_RESIZE, kNothing},
        {"mouse", KEY_MOUSE, kNothing},
    };
    for (const CursesCase& c : cases)
        EXPECT_EQ(describe(decode_curses_key(c.curses_key)), describe(c.expected)) << c.name;
}

// A char32_t holds values outside Unicode too, so 0x110000 can be tried as input.
struct CharacterCase {
    const char* name;
    char32_t character;
    std::optional<KeyCode> expected;
};

TEST(TerminalKeys, Characters) {
    // The high byte is the scan code of the key that types the character, so a and A differ only
    // in the low byte. ^J is Ctrl on the J key, 0x240A, and is not taken for Enter, while ^H gives
    // the same code as DEL. Characters beyond ASCII carry their code page 437 byte with a zero
    // scan code, as in 0x0082.
    const std::vector<CharacterCase> cases{
        {"a", U'a', 0x1E61},
        {"A", U'A', 0x1E41},
        {"z", U'z', 0x2C7A},
        {"Z", U'Z', 0x2C5A},
        {"1", U'1', 0x0231},
        {"0", U'0', 0x0B30},
        {"!", U'!', 0x0221},
        {"@", U'@', 0x0340},
        {"space", U' ', 0x3920},
        {"~", U'~', 0x297E},
        {"backslash", U'\\', 0x2B5C},
        {"double quote", U'"', 0x2822},
        {"Enter (CR)", 0x0D, 0x1C0D},
        {"Esc", 0x1B, 0x011B},
        {"Tab", 0x09, 0x0F09},
        {"Backspace (DEL)", 0x7F, 0x0E08},
        {"Backspace (^H)", 0x08, 0x0E08},
        {"^A", 0x01, 0x1E01},
        {"^C", 0x03, 0x2E03},
        {"^J", 0x0A, 0x240A},
        {"^Q", 0x11, 0x1011},
        {"^S", 0x13, 0x1F13},
        {"^X", 0x18, 0x2D18},
        {"^Z", 0x1A, 0x2C1A},
        {"^@", 0x00, 0x0300},
        {"^\\", 0x1C, 0x2B1C},
        {"^]", 0x1D, 0x1B1D},
        {"^^", 0x1E, 0x071E},
        {"^_", 0x1F, 0x0C1F},
        {"e acute: code page 437 byte 82", U'\u00E9', 0x0082},
        {"light shade: byte B0", U'\u2591', 0x00B0},
        {"double horizontal: byte CD", U'\u2550', 0x00CD},
        {"black square: byte FE", U'\u25A0', 0x00FE},
        {"no-break space (byte FF shows as a blank)", U'\u00A0', kNothing},
        {"C1 control", 0x85, kNothing},
        {"smiley: a glyph of byte 01, not a typed character", U'\u263A', kNothing},
        {"CJK character", U'\u4E2D', kNothing},
        {"beyond Unicode", 0x110000, kNothing},
    };
    for (const CharacterCase& c : cases)
        EXPECT_EQ(describe(decode_character(c.character)), describe(c.expected)) << c.name;
}

TEST(TerminalKeys, EveryPrintableCharacterKeepsItsCodeAndHasAScanCode) {
    for (char32_t c = 0x20; c < 0x7F; ++c) {
        const std::optional<KeyCode> key = decode_character(c);
        // An assertion that stops the test, because the next lines dereference the optional.
        ASSERT_TRUE(key.has_value()) << static_cast<char>(c);
        EXPECT_EQ(static_cast<char32_t>(key_character(*key)), c) << static_cast<char>(c);
        EXPECT_NE(key_scan(*key), 0) << static_cast<char>(c);
    }
    // A letter, its capital and its control character sit on one key and must share a scan code.
    for (char32_t c = U'a'; c <= U'z'; ++c) {
        const char32_t upper = c - U'a' + U'A';
        const char32_t control = c - U'a' + 1;
        EXPECT_EQ(key_scan(*decode_character(c)), key_scan(*decode_character(upper))) << static_cast<char>(c);
        // These three codes belong to keys of their own and carry those scan codes: 0x0D gives
        // 0x1C0D, not the scan code of M.
        if (control == 0x08 || control == 0x09 || control == 0x0D) continue;  // Backspace, Tab, Enter
        // For c the control character is 3 and the scan code 0x2E, which makes 0x2E03.
        EXPECT_EQ(*decode_character(control), static_cast<KeyCode>(key_scan(*decode_character(c)) << 8 | control))
            << "^" << static_cast<char>(upper);
    }
}

struct SequenceCase {
    std::string sequence;
    std::optional<KeyCode> expected;
};

TEST(TerminalKeys, EscapeSequences) {
    // In the xterm forms the modifier number is one more than the sum of Shift 1, Alt 2, Ctrl 4
    // and Meta 8. So 6 is Ctrl+Shift and counts as Ctrl, 7 is Ctrl+Alt and counts as Alt, and 9 is
    // Meta and counts as Alt. The text must be exactly one complete sequence: a beginning, two in
    // a row, a modifier of 0 or an overlong number gives nothing. When adding a case, note that
    // \x1b takes in any hex digits that follow it, so a letter from A to F right after it needs a
    // split literal.
    const std::vector<SequenceCase> cases{
        // Function keys, xterm style.
        {"\x1bOP", 0x3B00},
        {"\x1bOS", 0x3E00},
        {"\x1b[1;2P", 0x5400},
        {"\x1b[1;5P", 0x5E00},
        {"\x1b[1;3P", 0x6800},
        {"\x1b[1;6P", 0x5E00},  // Ctrl+Shift: Ctrl
        {"\x1b[1;7S", 0x6B00},  // Ctrl+Alt: Alt
        {"\x1b[1;9P", 0x6800},  // Meta: Alt
        {"\x1bO2P", 0x5400},    // older xterm
        {"\x1bO5Q", 0x5F00},
        {"\x1b[15~", 0x3F00},
        {"\x1b[15;2~", 0x5800},
        {"\x1b[15;5~", 0x6200},
        {"\x1b[17~", 0x4000},
        {"\x1b[21~", 0x4400},
        {"\x1b[21;3~", 0x7100},
        {"\x1b[21;5~", 0x6700},
        {"\x1b[23~", kNothing},  // F11
        {"\x1b[24;2~", kNothing},
        {"\x1b[16~", kNothing},
        // vt220 and the Linux console.
        {"\x1b[11~", 0x3B00},
        {"\x1b[14~", 0x3E00},
        {"\x1b[[A", 0x3B00},
        {"\x1b[[E", 0x3F00},
        {"\x1b[[F", kNothing},
        // Cursor keys.
        {"\x1b[A", 0x4800},
        {"\x1bOA", 0x4800},
        {"\x1b[B", 0x5000},
        {"\x1b[C", 0x4D00},
        {"\x1b[D", 0x4B00},
        {"\x1b[1;2A", 0x4800},    // Shift: the plain key
        {"\x1b[1;5A", kNothing},  // no Ctrl+Up on the PC
        {"\x1b[1;5B", kNothing},
        {"\x1b[1;5C", 0x7400},
        {"\x1b[1;5D", 0x7300},
        {"\x1b[1;6D", 0x7300},
        {"\x1b[1;3D", kNothing},  // Alt
        {"\x1b[5D", 0x7300},      // modifier without the 1
        // Home and End in all their forms.
        {"\x1b[H", 0x4700},
        {"\x1b[F", 0x4F00},
        {"\x1bOH", 0x4700},
        {"\x1bOF", 0x4F00},
        {"\x1b[1~", 0x4700},
        {"\x1b[4~", 0x4F00},
        {"\x1b[7~", 0x4700},
        {"\x1b[8~", 0x4F00},
        {"\x1b[1;5H", 0x7700},
        {"\x1b[1;5F", 0x7500},
        {"\x1b[1;5~", 0x7700},
        {"\x1b[4;5~", 0x7500},
        // Page keys, Ins and Del.
        {"\x1b[5~", 0x4900},
        {"\x1b[6~", 0x5100},
        {"\x1b[5;5~", 0x8400},
        {"\x1b[6;5~", 0x7600},
        {"\x1b[2~", 0x5200},
        {"\x1b[3~", 0x5300},
        {"\x1b[3;2~", 0x5300},
        {"\x1b[3;5~", kNothing},
        {"\x1b[2;3~", kNothing},
        // Shift+Tab, and the keypad in application mode.
        {"\x1b[Z", 0x0F00},
        {"\x1b[1;5Z", kNothing},
        {"\x1bOM", 0x1C0D},
        {"\x1bOp", 0x5230},
        {"\x1bOq", 0x4F31},
        {"\x1bOy", 0x4939},
        {"\x1bOj", 0x372A},
        {"\x1bOk", 0x4E2B},
        {"\x1bOm", 0x4A2D},
        {"\x1bOn", 0x532E},
        {"\x1bOo", 0x352F},
        {"\x1bO2p", kNothing},
        // Not keys of the PC, or not keys at all.
        {"\x1b[200~", kNothing},     // bracketed paste
        {"\x1b[<0;1;1M", kNothing},  // mouse report
        {"\x1b[?1;2c", kNothing},    // device attributes
        {"\x1b[I", kNothing},        // focus in
        {"\x1b[1;2;3A", kNothing},
        {"\x1b[1;99A", kNothing},
        {"\x1b[1;0A", kNothing},
        {"\x1b[2;5A", kNothing},
        {"\x1b[99999999999~", kNothing},
        {"\x1b[;5~", kNothing},
        {"\x1b[1 ~", kNothing},
        {"\x1bOZ", kNothing},
        {"\x1b[", kNothing},
        {"\x1b[1;5", kNothing},
        {"\x1b", kNothing},
        {"", kNothing},
        {"[A", kNothing},
        {"\x1bx", kNothing},
        {"\x1b[A\x1b[B", kNothing},
    };
    // The failing sequence is printed through visible(), as the cases have no names.
    for (const SequenceCase& c : cases)
        EXPECT_EQ(describe(decode_escape_sequence(c.sequence)), describe(c.expected)) << visible(c.sequence);
}

// The curses numbering of modified function keys (KEY_F(12k + n)) and the
// xterm modifier parameter must name the same PC keys.
TEST(TerminalKeys, CursesAndXtermAgreeOnModifiedFunctionKeys) {
    // The same modifier in both numberings: the group k of twelve on the curses side and the
    // parameter after the semicolon on the xterm side.
    struct Modifier {
        const char* name;
        int curses_group;
        int xterm_parameter;
    };
    // The two orders differ: curses puts Ctrl before Alt, while the xterm number for Alt, 3, is
    // lower than that for Ctrl, 5. The group cannot be turned into the parameter by adding a
    // constant.
    const std::vector<Modifier> modifiers{{"plain", 0, 1},      {"Shift", 1, 2}, {"Ctrl", 2, 5},
                                          {"Ctrl+Shift", 3, 6}, {"Alt", 4, 3},   {"Alt+Shift", 5, 4}};
    for (const Modifier& modifier : modifiers) {
        // Only F1 to F4 have the form with a closing letter, P to S.
        for (int n = 1; n <= 4; ++n) {
            // curses has function key codes up to KEY_F(63). Alt+Shift+F4 would be 12 * 5 + 4 =
            // 64, so this combination is left out.
            if (12 * modifier.curses_group + n > 63) continue;
            // Ctrl+F2 becomes ESC [ 1 ; 5 Q here and KEY_F(26) below; both must give 5F00.
            const std::string sequence =
                "\x1b[1;" + std::to_string(modifier.xterm_parameter) + std::string(1, static_cast<char>('P' + n - 1));
            const int curses_key = KEY_F(12 * modifier.curses_group + n);
            EXPECT_EQ(describe(decode_escape_sequence(sequence)), describe(decode_curses_key(curses_key)))
                << modifier.name << "+F" << n;
        }
    }
}

TEST(TerminalKeys, CommonSequencesAllDecodeAndNoneBeginsAnother) {
    const std::vector<std::string>& sequences = common_escape_sequences();
    // The loop further down judges only what the list contains and would pass on an empty one, so
    // some sequences are required by name.
    for (const char* expected :
         {"\x1b[1~", "\x1b[4~", "\x1b[H", "\x1b[F", "\x1bOH", "\x1bOF", "\x1b[1;2P", "\x1b[15;5~", "\x1b[1;5D"})
        EXPECT_NE(std::find(sequences.begin(), sequences.end(), expected), sequences.end()) << visible(expected);
    // Every sequence is held against the whole list, itself included; the size comparison keeps it
    // from counting as its own beginning.
    for (const std::string& sequence : sequences) {
        EXPECT_TRUE(decode_escape_sequence(sequence).has_value()) << visible(sequence);
        // curses cannot be taught a sequence that begins a longer one.
        for (const std::string& other : sequences)
            EXPECT_FALSE(other.size() > sequence.size() && other.starts_with(sequence))
                << visible(sequence) << " begins " << visible(other);
    }
}

TEST(TerminalKeys, ExtendedKeyNames) {
    const std::vector<ExtendedKeyName>& names = extended_key_names();
    // Gives the code of the first entry with this name, or nothing if the name is not listed. A
    // key the PC lacks is thus expected to be missing from the list.
    const auto key_of = [&names](const std::string& name) -> std::optional<KeyCode> {
        for (const ExtendedKeyName& entry : names)
            if (entry.name == name) return entry.key;
        return std::nullopt;
    };
    // The digit at the end of a name is the xterm modifier number, so kLFT5 is Ctrl+Left and must
    // match ESC [ 1 ; 5 D, 7300. With 2 for Shift the plain key results, and Alt+Left, 3, has no
    // code.
    EXPECT_EQ(describe(key_of("kLFT5")), "7300");
    EXPECT_EQ(describe(key_of("kRIT5")), "7400");
    EXPECT_EQ(describe(key_of("kHOM5")), "7700");
    EXPECT_EQ(describe(key_of("kEND5")), "7500");
    EXPECT_EQ(describe(key_of("kPRV5")), "8400");
    EXPECT_EQ(describe(key_of("kNXT5")), "7600");
    EXPECT_EQ(describe(key_of("kLFT2")), "4B00");
    EXPECT_EQ(describe(key_of("kUP5")), "nothing");
    EXPECT_EQ(describe(key_of("kLFT3")), "nothing");
}

// What the decoder makes of a stream of inputs, a flush at the end (no more
// input ready).
std::string decode_stream(const std::vector<TerminalInput>& inputs, TerminalKeyDecoder decoder = {}) {
    // The decoder is taken by value: one with learned codes can be passed in, and the caller's
    // object is not changed by the run, so it can be used again from the same state.
    std::vector<KeyCode> keys;
    for (const TerminalInput& input : inputs) decoder.feed(input, keys);
    // Without the flush, an ESC at the end of the input would stay inside the decoder and be
    // missing from the result.
    decoder.flush(keys);
    std::string text;
    // Codes are separated by one blank with none in front, as in "1E61 4800"; no keys at all give
    // an empty string.
    for (const KeyCode key : keys) text.append(text.empty() ? "" : " ").append(describe(key));
    return text;
}

std::vector<TerminalInput> characters(const std::string& text) {
    std::vector<TerminalInput> inputs;
    // Each byte becomes one character input, which is right for ASCII only; é and the like are
    // built with TerminalInput::character instead. The cast keeps a byte above 0x7F from turning
    // into a huge value.
    for (const char c : text) inputs.push_back(TerminalInput::character(static_cast<unsigned char>(c)));
    return inputs;
}

// Lets a case mix typed text and curses codes in one expression. The first list is a copy, so it
// can be extended and returned.
std::vector<TerminalInput> operator+(std::vector<TerminalInput> first, const std::vector<TerminalInput>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The expected text has the format of decode_stream(), so an empty string means that the input
// yields no key.
struct StreamCase {
    const char* name;
    std::vector<TerminalInput> inputs;
    std::string expected;
};

TEST(TerminalKeyDecoder, Streams) {
    // What happens to an incomplete sequence depends on how far it came. ESC with only [ or O
    // behind it may have been typed by hand and is given back as separate keys: 011B 1A5B. Once a
    // parameter has arrived it is dropped, but the input that broke it is kept: ESC [ 1 2 and
    // Enter leave 1C0D. An unknown but complete sequence is swallowed up to its final character,
    // so in ESC [ 9 9 ~ x only the x remains. The run-away cases show that a long sequence is
    // still skipped to its end and that normal decoding resumes after it.
    const std::vector<StreamCase> cases{
        {"plain characters and key codes", characters("a") + std::vector{TerminalInput::key(KEY_UP)} + characters("b"),
         "1E61 4800 3062"},
        {"a lone ESC is the Esc key", characters("\x1b"), "011B"},
        {"two ESCs are two Esc keys", characters("\x1b\x1b"), "011B 011B"},
        {"ESC and a letter: Esc, then the letter", characters("\x1bx"), "011B 2D78"},
        {"ESC and Enter", characters("\x1b\r"), "011B 1C0D"},
        {"a sequence curses did not know, as characters", characters("\x1b[1;5D"), "7300"},
        {"two sequences in a row", characters("\x1b[A\x1bOB"), "4800 5000"},
        {"an unknown sequence is dropped whole", characters("\x1b[99~x"), "2D78"},
        {"a mouse report is dropped whole", characters("\x1b[<0;12;5Mq"), "1071"},
        {"ESC [ alone: Esc and [ as typed", characters("\x1b["), "011B 1A5B"},
        {"ESC O alone: Esc and O as typed", characters("\x1bO"), "011B 184F"},
        {"ESC [ and a control character", characters("\x1b[\r"), "011B 1A5B 1C0D"},
        {"an unfinished sequence is dropped", characters("\x1b[1;"), ""},
        {"a broken sequence is dropped, the breaking key kept", characters("\x1b[12\r"), "1C0D"},
        {"a key code ends an unfinished sequence", characters("\x1b[1") + std::vector{TerminalInput::key(KEY_F(1))},
         "3B00"},
        {"a key code after a lone ESC", characters("\x1b") + std::vector{TerminalInput::key(KEY_DC)}, "011B 5300"},
        {"a run-away sequence is dropped", characters("\x1b[" + std::string(40, '1') + "~a"), "1E61"},
        {"a run-away sequence ended by Enter", characters("\x1b[" + std::string(40, '1') + '\r'), "1C0D"},
        {"a new ESC inside a sequence starts again", characters("\x1b[1\x1b[B"), "5000"},
        {"a key without a PC key is dropped",
         std::vector{TerminalInput::key(KEY_F(11)), TerminalInput::key(KEY_RESIZE)}, ""},
        {"characters beyond ASCII",
         std::vector{TerminalInput::character(U'\u00E9'), TerminalInput::character(U'\u4E2D')}, "0082"},
    };
    for (const StreamCase& c : cases) EXPECT_EQ(decode_stream(c.inputs), c.expected) << c.name;
}

// Codes taught with learn() are looked up before the built-in ones: KEY_FIND normally gives 4700
// and here gives 4F00, while KEY_HOME, which was not taught, keeps its usual code.
TEST(TerminalKeyDecoder, LearnedCodesComeFirst) {
    TerminalKeyDecoder decoder;
    // Lies above KEY_MAX, so curses has no key of its own with this number and the result can only
    // come from learn().
    constexpr int kTaughtCode = 0x4000;
    decoder.learn(kTaughtCode, 0x7300);
    decoder.learn(KEY_FIND, 0x4F00);
    decoder.learn(KEY_FIND, 0x4700);  // the first meaning stays
    const std::vector<TerminalInput> inputs{TerminalInput::key(kTaughtCode), TerminalInput::key(KEY_FIND),
                                            TerminalInput::key(KEY_HOME)};
    EXPECT_EQ(decode_stream(inputs, decoder), "7300 4F00 4700");
    // Only the exact code is learned; its neighbour gives nothing. The decoder still has its
    // learned codes here, because the run before worked on a copy.
    EXPECT_EQ(decode_stream({TerminalInput::key(kTaughtCode + 1)}, decoder), "");
}

TEST(TerminalKeyDecoder, KnowsWhenASequenceIsUnderWay) {
    TerminalKeyDecoder decoder;
    std::vector<KeyCode> keys;
    decoder.feed(TerminalInput::character(0x1B), keys);
    decoder.feed(TerminalInput::character('['), keys);
    // ESC and [ are held at this point, and a caller can use this to tell that more input may
    // belong to them.
    EXPECT_TRUE(decoder.in_sequence());
    decoder.feed(TerminalInput::character('A'), keys);
    EXPECT_FALSE(decoder.in_sequence());
    // The final letter completes the key at once, without a flush, and neither the ESC nor the [
    // has been handed out before it.
    EXPECT_EQ(keys, std::vector<KeyCode>{0x4800});
}

}  // namespace
}  // namespace qx::platform
