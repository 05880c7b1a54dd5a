// What follows an opcode byte: the kinds of operand, and for each kind its
// size, the values it may take and its names. The machine, the assembler and
// the disassembler all read their facts from this one table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qx::script {

// Fixed-size operands come first in an instruction; the variable ones (key
// tables, letter lists, patch lists) end it.
enum class OperandKind : std::uint8_t {
    screen_name,     // a help screen's name, blank-padded
    address,         // a user-area address
    window_address,  // a user-area address the opcode checks against the write window
    text,            // a screen text's position in the data space
    counted,         // a counted string's position in the data space
    block,           // a block's position (16-bit length, then bytes)
    target,          // a script position
    native,          // a native routine's number
    byte,            // a number (a minimum, maximum, length or mask)
    word,            // a 16-bit number
    string_mode,     // how a string item is stored
    key_table,       // entries of a key byte and a target, the last with key 0
    letter_list,     // the last letter, a target, one window address per letter, then a key table
    patch_list,      // pairs of a window address and a counted string, then an address of 0
};

// How the assembler's messages write an operand's range.
enum class RangeForm : std::uint8_t { none, decimal, hex };

struct OperandKindInfo {
    OperandKind kind;
    std::uint8_t size;    // bytes; 0 for a table, which runs to its own end mark
    std::uint32_t first;  // the values it may take, where it is a number or an address
    std::uint32_t last;
    RangeForm range_form;
    std::string_view name;   // in an instruction's signature: "EDITBYTE address byte byte"
    std::string_view needs;  // what an instruction needs there, before the range
};

inline constexpr std::array<OperandKindInfo, 14> kOperandKinds{{
    {OperandKind::screen_name, 6, 0, 0, RangeForm::none, "screen name",
     "a screen name (a string of 1 to 6 characters)"},
    {OperandKind::address, 2, 0x0000, 0x0E7F, RangeForm::hex, "address", "a user-area address"},
    {OperandKind::window_address, 2, 0x011A, 0x0E7F, RangeForm::hex, "window address",
     "an address in the write window"},
    {OperandKind::text, 2, 0, 0xFFFF, RangeForm::none, "text", "the label of a text"},
    {OperandKind::counted, 2, 0, 0xFFFF, RangeForm::none, "counted string", "the label of a counted string"},
    {OperandKind::block, 2, 0, 0xFFFF, RangeForm::none, "block", "the label of a block"},
    {OperandKind::target, 2, 0, 0xFFFF, RangeForm::none, "target", "a script label"},
    {OperandKind::native, 2, 0, 0xFFFF, RangeForm::none, "native routine", "a native routine"},
    {OperandKind::byte, 1, 0, 0xFF, RangeForm::decimal, "byte", "a byte"},
    {OperandKind::word, 2, 0, 0xFFFF, RangeForm::decimal, "word", "a number"},
    {OperandKind::string_mode, 1, 0, 3, RangeForm::decimal, "string mode", "a string mode"},
    {OperandKind::key_table, 0, 0, 0, RangeForm::none, "key table", "its table on the lines below"},
    {OperandKind::letter_list, 0, 0, 0, RangeForm::none, "letter list", "its table on the lines below"},
    {OperandKind::patch_list, 0, 0, 0, RangeForm::none, "patch list", "its table on the lines below"},
}};

constexpr const OperandKindInfo& operand_kind(OperandKind kind) {
    return kOperandKinds[static_cast<std::size_t>(kind)];
}

constexpr bool rows_in_enum_order() {
    for (std::size_t i = 0; i < kOperandKinds.size(); ++i)
        if (static_cast<std::size_t>(kOperandKinds[i].kind) != i) return false;
    return true;
}
static_assert(rows_in_enum_order(), "one row per operand kind, in the enum's order");

constexpr bool is_table(OperandKind kind) { return operand_kind(kind).size == 0; }

constexpr bool in_range(OperandKind kind, std::uint32_t value) {
    return value >= operand_kind(kind).first && value <= operand_kind(kind).last;
}

// The user-area addresses that the image buffer holds, and the write window
// of the opcodes that check their addresses.
inline constexpr std::uint32_t kUserAreaEnd = operand_kind(OperandKind::address).last + 1;
inline constexpr std::uint16_t kWindowFirst = operand_kind(OperandKind::window_address).first;
inline constexpr std::uint16_t kWindowLast = operand_kind(OperandKind::window_address).last;
constexpr bool in_write_window(std::uint16_t address) { return in_range(OperandKind::window_address, address); }

inline constexpr int kScreenNameSize = operand_kind(OperandKind::screen_name).size;
// Key tables: 3-byte entries, a key and a target; key 0 is the default and
// ends the table.
inline constexpr int kKeyEntrySize = 3;

// Letter lists: the last letter, a target, a window address for each letter
// from A to the last, then a key table; offsets from the list's start.
inline constexpr std::uint32_t kLetterListTarget = 1;
inline constexpr std::uint32_t kLetterListAddresses = 3;
constexpr std::uint32_t letter_count(std::uint8_t last) { return last >= 'A' ? last - 'A' + 1u : 0u; }
constexpr std::uint32_t letter_list_key_table(std::uint8_t last) {
    return kLetterListAddresses + 2 * letter_count(last);
}

// Patch lists: pairs of a window address and a counted string's position,
// then an address of 0.
inline constexpr std::uint32_t kPatchPairSize = 4;
inline constexpr std::uint32_t kPatchPairString = 2;

}  // namespace qx::script
