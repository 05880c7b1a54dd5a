// The named items that stand for bytes in the sources: character codes, and
// coded items (a code byte followed by operands), the layout codes of screen
// texts. The opcodes of the menu script are not here: the assembler takes
// them from the machine's own table (script/opcodes.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qx::assembler {

enum class OperandKind : std::uint8_t {
    none,          // marks the end of an operand list
    column,        // one byte, 0 to 255
    byte_value,    // one byte, 0 to 255 (a mask)
    number16,      // 16 bits little-endian, 0 to 65535
    user_address,  // 16 bits little-endian, a user-area address the image buffer holds
    position,      // 16 bits little-endian, a data-space label or a number
};

inline constexpr std::size_t kMaxOperands = 4;

struct CodedItem {
    std::string_view name;
    std::uint8_t code;
    std::array<OperandKind, kMaxOperands> operands{};  // up to the first `none`
};

struct CharacterCode {
    std::string_view name;
    std::uint8_t byte;
};

// NEWLINE, CLS, CR, LF, TAB, BELL, ESC.
std::span<const CharacterCode> character_codes();
// PADTO, HEXNUM, ... with their operands.
std::span<const CodedItem> layout_codes();

std::optional<std::uint8_t> find_character_code(std::string_view name);
const CodedItem* find_coded_item(std::span<const CodedItem> table, std::string_view name);
// The layout code written with `byte`, if `byte` is one.
const CodedItem* layout_code_of_byte(std::uint8_t byte);

}  // namespace qx::assembler
