// The opcodes of the menu script, made from the one list in
// script/opcode_list.h: their numbers, names and operand layouts, and the
// length of an instruction. The dispatch table, the assembler and the
// disassembler are all derived from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/opcode_list.h"
#include "script/operand_kinds.h"

namespace qx::script {

enum class Opcode : std::uint8_t {
#define QX_OPCODE_ENUM(number, mnemonic, handler, operands, effect) mnemonic = number,
    QX_SCRIPT_OPCODES(QX_OPCODE_ENUM)
#undef QX_OPCODE_ENUM
};

// Opcodes 0 to 23 have a handler slot; the numbers the list leaves out, and
// 24 and above, are not assigned and take the cancel exit.
inline constexpr int kHandlerSlots = 24;
inline constexpr int kMaxOperands = 3;

struct OperandLayout {
    std::uint8_t count = 0;
    std::array<OperandKind, kMaxOperands> kinds{};
};

template <typename... Kinds>
constexpr OperandLayout operand_layout(Kinds... kinds) {
    static_assert(sizeof...(kinds) <= kMaxOperands);
    return {static_cast<std::uint8_t>(sizeof...(kinds)), {kinds...}};
}

struct OpcodeInfo {
    Opcode opcode;
    std::string_view name;
    std::uint8_t operand_count;
    std::array<OperandKind, kMaxOperands> operands;
    std::string_view effect;
};

namespace opcode_rows {
using enum OperandKind;

constexpr OpcodeInfo row(Opcode opcode, std::string_view name, OperandLayout layout, std::string_view effect) {
    return {opcode, name, layout.count, layout.kinds, effect};
}

#define QX_OPCODE_ROW(number, mnemonic, handler, operands, effect) \
    row(Opcode::mnemonic, #mnemonic, operand_layout operands, effect),
inline constexpr OpcodeInfo kRows[] = {QX_SCRIPT_OPCODES(QX_OPCODE_ROW)};
#undef QX_OPCODE_ROW
}  // namespace opcode_rows

inline constexpr std::array<OpcodeInfo, std::size(opcode_rows::kRows)> kOpcodes = std::to_array(opcode_rows::kRows);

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

constexpr bool numbers_fit_the_slots() {
    for (std::size_t i = 0; i < kOpcodes.size(); ++i) {
        if (static_cast<int>(kOpcodes[i].opcode) >= kHandlerSlots) return false;
        for (std::size_t k = 0; k < i; ++k)
            if (kOpcodes[k].opcode == kOpcodes[i].opcode || kOpcodes[k].name == kOpcodes[i].name) return false;
        // A table ends an instruction: nothing follows it.
        for (int n = 0; n + 1 < kOpcodes[i].operand_count; ++n)
            if (is_table(kOpcodes[i].operands[static_cast<std::size_t>(n)])) return false;
    }
    return true;
}
static_assert(numbers_fit_the_slots(), "each opcode once, below 24, tables last");

// The length of the instruction at `at`: the opcode byte, its fixed-size
// operands, and a table up to its end mark. `byte_at` gives the data space's
// bytes, 0 past its end, where every table therefore ends.
template <typename ByteAt>
constexpr std::uint32_t instruction_length(const OpcodeInfo& info, std::uint32_t at, ByteAt byte_at) {
    std::uint32_t end = at + 1;
    const auto word_at = [&byte_at](std::uint32_t p) { return byte_at(p) | byte_at(p + 1) << 8; };
    const auto key_table_end = [&byte_at](std::uint32_t p) {
        for (;; p += kKeyEntrySize)
            if (byte_at(p) == 0) return p + kKeyEntrySize;
    };
    for (int i = 0; i < info.operand_count; ++i) {
        const OperandKind kind = info.operands[static_cast<std::size_t>(i)];
        switch (kind) {
        case OperandKind::key_table: end = key_table_end(end); break;
        case OperandKind::letter_list: {
            const std::uint8_t last = byte_at(end);
            const std::uint32_t letters = last >= 'A' ? last - 'A' + 1u : 0u;
            end = key_table_end(end + 3 + 2 * letters);
            break;
        }
        case OperandKind::patch_list:
            while (word_at(end) != 0) end += 4;
            end += 2;
            break;
        default: end += operand_kind(kind).size; break;
        }
    }
    return end - at;
}

// The length of an instruction whose operands all have a fixed size.
constexpr int fixed_instruction_length(Opcode opcode) {
    const OpcodeInfo& info = *find_opcode(static_cast<std::uint8_t>(opcode));
    return static_cast<int>(instruction_length(info, 0, [](std::uint32_t) { return std::uint8_t{0}; }));
}

static_assert(fixed_instruction_length(Opcode::SHOW) == 7 && fixed_instruction_length(Opcode::EDITBYTE) == 5 &&
              fixed_instruction_length(Opcode::EDITWORD) == 7 && fixed_instruction_length(Opcode::TOGGLEBIT) == 4);

}  // namespace qx::script
