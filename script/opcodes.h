// The opcodes of the menu script, declared once: their names, numbers and
// operand layouts. The dispatch table, the assembler and the disassembler are
// all derived from this table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qx::script {

// What follows an opcode byte. Fixed-size operands come first; the variable
// ones (key tables, letter lists, patch lists) end an instruction.
enum class OperandKind : std::uint8_t {
    screen_name,   // 6 bytes: a help screen's name, blank-padded
    address,       // 16 bits: a user-area address
    window_address,  // 16 bits: a user-area address the opcode checks against the write window
    text,          // 16 bits: a screen text's position in the data space
    counted,       // 16 bits: a counted string's position in the data space
    block,         // 16 bits: a block's position (16-bit length, then bytes)
    target,        // 16 bits: a script position
    native,        // 16 bits: a native routine's number
    byte,          // 8 bits: a number 0 to 255 (a minimum, maximum, length or mask)
    word,          // 16 bits: a number 0 to 65535
    string_mode,   // 8 bits: 0 to 3
    key_table,     // entries of a key byte and a target, the last with key 0
    letter_list,   // the last letter, a target, one window address per letter, then a key table
    patch_list,    // pairs of a window address and a counted string, then an address of 0
};

enum class Opcode : std::uint8_t {
    SHOW = 0,
    FINISH = 1,
    SETPTR = 2,
    PRINT = 3,
    PUTSTR = 4,
    GOSUB = 5,
    RETURN = 6,
    CHOICE = 8,
    GOTO = 9,
    NATIVE = 10,
    PUTBLK = 11,
    PATCHLIST = 12,
    PRINTTGT = 13,
    EDITBYTE = 14,
    EDITWORD = 15,
    EDITCHAR = 16,
    TOGGLE = 17,
    LETTERS = 19,
    INPUTSTR = 20,
    PRINTCNT = 21,
    TOGGLEBIT = 22,
    EDITSTR = 23,
};

// Opcodes 0 to 23 have a handler slot; 7, 18 and 24 and above are not
// assigned and take the cancel exit.
inline constexpr int kHandlerSlots = 24;
inline constexpr int kMaxOperands = 3;

struct OpcodeInfo {
    Opcode opcode;
    std::string_view name;
    std::uint8_t operand_count;
    std::array<OperandKind, kMaxOperands> operands;
};

using K = OperandKind;

inline constexpr std::array<OpcodeInfo, 22> kOpcodes{{
    {Opcode::SHOW, "SHOW", 1, {K::screen_name}},
    {Opcode::FINISH, "FINISH", 0, {}},
    {Opcode::SETPTR, "SETPTR", 1, {K::window_address}},
    {Opcode::PRINT, "PRINT", 1, {K::text}},
    {Opcode::PUTSTR, "PUTSTR", 1, {K::counted}},
    {Opcode::GOSUB, "GOSUB", 1, {K::target}},
    {Opcode::RETURN, "RETURN", 0, {}},
    {Opcode::CHOICE, "CHOICE", 1, {K::key_table}},
    {Opcode::GOTO, "GOTO", 1, {K::target}},
    {Opcode::NATIVE, "NATIVE", 1, {K::native}},
    {Opcode::PUTBLK, "PUTBLK", 1, {K::block}},
    {Opcode::PATCHLIST, "PATCHLIST", 1, {K::patch_list}},
    {Opcode::PRINTTGT, "PRINTTGT", 1, {K::address}},
    {Opcode::EDITBYTE, "EDITBYTE", 3, {K::address, K::byte, K::byte}},
    {Opcode::EDITWORD, "EDITWORD", 3, {K::address, K::word, K::word}},
    {Opcode::EDITCHAR, "EDITCHAR", 1, {K::address}},
    {Opcode::TOGGLE, "TOGGLE", 1, {K::address}},
    {Opcode::LETTERS, "LETTERS", 1, {K::letter_list}},
    {Opcode::INPUTSTR, "INPUTSTR", 3, {K::address, K::byte, K::string_mode}},
    {Opcode::PRINTCNT, "PRINTCNT", 1, {K::address}},
    {Opcode::TOGGLEBIT, "TOGGLEBIT", 2, {K::address, K::byte}},
    {Opcode::EDITSTR, "EDITSTR", 3, {K::address, K::byte, K::string_mode}},
}};

// Bytes of a fixed-size operand; 0 for the variable ones.
constexpr int operand_size(OperandKind kind) {
    switch (kind) {
    case K::screen_name:
        return 6;
    case K::byte:
    case K::string_mode:
        return 1;
    case K::key_table:
    case K::letter_list:
    case K::patch_list:
        return 0;
    default:
        return 2;
    }
}

constexpr const OpcodeInfo* find_opcode(std::uint8_t number) {
    for (const OpcodeInfo& info : kOpcodes)
        if (static_cast<std::uint8_t>(info.opcode) == number) return &info;
    return nullptr;
}

constexpr const OpcodeInfo* find_opcode(std::string_view name) {
    for (const OpcodeInfo& info : kOpcodes)
        if (info.name == name) return &info;
    return nullptr;
}

// The length of an instruction whose operands all have a fixed size: the
// opcode byte and its operands.
constexpr int instruction_length(Opcode opcode) {
    int length = 1;
    for (const OpcodeInfo& info : kOpcodes)
        if (info.opcode == opcode)
            for (int i = 0; i < info.operand_count; ++i) length += operand_size(info.operands[static_cast<std::size_t>(i)]);
    return length;
}

static_assert(instruction_length(Opcode::SHOW) == 7 && instruction_length(Opcode::EDITBYTE) == 5 &&
              instruction_length(Opcode::EDITWORD) == 7 && instruction_length(Opcode::TOGGLEBIT) == 4);

// The write window of the opcodes that check their addresses.
inline constexpr std::uint16_t kWindowFirst = 0x011A;
inline constexpr std::uint16_t kWindowLast = 0x0E7F;
constexpr bool in_write_window(std::uint16_t address) { return address >= kWindowFirst && address <= kWindowLast; }

// Key tables: 3-byte entries, a key and a target; key 0 is the default and
// ends the table.
inline constexpr int kKeyEntrySize = 3;
inline constexpr int kScreenNameSize = 6;

}  // namespace qx::script
