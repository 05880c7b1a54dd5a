// The IBM PC module's own console: it writes characters with attributes and
// moves the cursor through the BIOS video services, and reads whole key
// codes through the BIOS keyboard service. The two full-screen editors draw
// and read with it alone, never through the screen-text printer.
#pragma once

#include <cstdint>
#include <span>

#include "platform/pc.h"
#include "platform/pc_keys.h"

namespace qx::ibmpc {

inline constexpr std::uint8_t kNormalVideo = 0x07;
inline constexpr std::uint8_t kHighlighted = 0x0F;
inline constexpr std::uint8_t kReverseVideo = 0x70;

// In a text of the module: the byte 1, a row and a column put the cursor there.
inline constexpr std::uint8_t kPositionCode = 0x01;

using platform::KeyCode;

// Key codes the editors compare with: extended keys carry their scan code in
// the high byte and 0 in the low byte.
inline constexpr KeyCode kUpArrow = platform::kUpKey;
inline constexpr KeyCode kDownArrow = platform::kDownKey;
inline constexpr KeyCode kLeftArrow = platform::kLeftKey;
inline constexpr KeyCode kRightArrow = platform::kRightKey;
inline constexpr KeyCode kEndKey = platform::kEndKey;
inline constexpr KeyCode kDelKey = platform::kDeleteKey;
inline constexpr KeyCode kF1 = platform::pc_key("F1");
inline constexpr KeyCode kF8 = platform::pc_key("F8");
inline constexpr KeyCode kF9 = platform::pc_key("F9");
inline constexpr KeyCode kF10 = platform::pc_key("F10");

// The characters of the editors' character keys.
inline constexpr std::uint8_t kCtrlC = platform::key_character(platform::kCtrlCKey);
inline constexpr std::uint8_t kCtrlD = platform::key_character(platform::pc_key("^D"));
inline constexpr std::uint8_t kCtrlE = platform::key_character(platform::pc_key("^E"));
inline constexpr std::uint8_t kCtrlS = platform::key_character(platform::pc_key("^S"));
inline constexpr std::uint8_t kCtrlX = platform::key_character(platform::kCtrlXKey);
inline constexpr std::uint8_t kBackspace = platform::key_character(platform::kBackspaceKey);
inline constexpr std::uint8_t kReturn = platform::key_character(platform::kReturnKey);
inline constexpr std::uint8_t kEscape = platform::key_character(platform::kEscapeKey);

constexpr std::uint8_t character_of(KeyCode key) { return static_cast<std::uint8_t>(key & 0xFF); }
// An extended key: no character, a scan code.
constexpr bool is_extended(KeyCode key) { return character_of(key) == 0 && key != 0; }
// The character of an ordinary key, a lower-case letter in upper case; 0 for
// an extended key.
constexpr std::uint8_t command_of(KeyCode key) {
    const std::uint8_t c = character_of(key);
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

// The four moves that both editors know, by arrow key or control letter.
enum class Move : std::uint8_t { none, up, down, left, right };
constexpr Move move_of(KeyCode key) {
    if (key == kUpArrow || character_of(key) == kCtrlE) return Move::up;
    if (key == kDownArrow || character_of(key) == kCtrlX) return Move::down;
    if (key == kLeftArrow || character_of(key) == kCtrlS) return Move::left;
    if (key == kRightArrow || character_of(key) == kCtrlD) return Move::right;
    return Move::none;
}

class BiosConsole {
public:
    // `texts` is the data space that the module's texts lie in.
    BiosConsole(platform::Pc& pc, std::span<const std::uint8_t> texts) : pc_(pc), texts_(texts) {}

    void set_attribute(std::uint8_t attribute) { attribute_ = attribute; }
    std::uint8_t attribute() const { return attribute_; }

    // A byte from 0x20 up is written with the current attribute at the
    // cursor, which moves one column right; CR goes to column 0, LF one row
    // down, backspace one column left; other bytes below 0x20 do nothing.
    void put_char(std::uint8_t c);
    // Put character for each byte of the 0-ended text at `position` of the
    // data space; 1, a row and a column move the cursor first.
    void put_text(std::uint16_t position);
    // The `count` bytes at `position` of the data space, up to the first blank.
    void put_name(std::uint16_t position, int count);
    // A byte below 0x20 as "^" and the byte plus 0x40; others as themselves.
    void put_key_char(std::uint8_t c);
    // A number from 0 to 255 in decimal, without leading zeros.
    void put_decimal(std::uint8_t value);
    // `count` blanks from the cursor on; the cursor moves past them.
    void put_blanks(int count);
    // Cursor home, and all 2000 cells blanks of attribute 0x07.
    void clear_screen();

    void move_to(int row, int column);
    int row() const { return pc_.screen.cursor().row; }
    int column() const { return pc_.screen.cursor().column; }

    // Waits for a key through the BIOS and gives its whole code.
    KeyCode read_key() { return pc_.keyboard.bios_read_key(); }

private:
    std::uint8_t text_byte(std::uint32_t position) const {
        return position < texts_.size() ? texts_[position] : std::uint8_t{0};
    }

    platform::Pc& pc_;
    std::span<const std::uint8_t> texts_;
    std::uint8_t attribute_ = kNormalVideo;
};

}  // namespace qx::ibmpc
