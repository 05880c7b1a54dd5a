// The opcodes of the menu script, made from the one list in
// script/opcode_list.h: their numbers, names and operand layouts, where each
// operand lies, and the length of an instruction. The dispatch table, the
// assembler and the disassembler are all derived from here.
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

// The row of each opcode number, by one index; nullptr where none is assigned.
constexpr std::array<const OpcodeInfo*, kHandlerSlots> make_opcode_slots() {
    std::array<const OpcodeInfo*, kHandlerSlots> slots{};
    for (const OpcodeInfo& info : kOpcodes)
        if (static_cast<int>(info.opcode) < kHandlerSlots) slots[static_cast<std::size_t>(info.opcode)] = &info;
    return slots;
}
inline constexpr std::array<const OpcodeInfo*, kHandlerSlots> kOpcodeSlots = make_opcode_slots();

constexpr const OpcodeInfo* find_opcode(std::uint8_t number) {
    return number < kHandlerSlots ? kOpcodeSlots[number] : nullptr;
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

// Where operand `index` of an instruction lies, counted from the byte after
// the opcode: the sizes of the fixed-size operands before it.
constexpr std::uint32_t operand_offset(const OpcodeInfo& info, int index) {
    std::uint32_t offset = 0;
    for (int i = 0; i < index; ++i) offset += operand_kind(info.operands[static_cast<std::size_t>(i)]).size;
    return offset;
}

// What an instruction is made of: the opcode byte and its fixed-size
// operands, then a table or nothing.
struct InstructionShape {
    std::uint8_t fixed_length = 0;
    bool ends_in_table = false;
    OperandKind table = OperandKind::key_table;
};

constexpr std::array<InstructionShape, kHandlerSlots> make_instruction_shapes() {
    std::array<InstructionShape, kHandlerSlots> shapes{};
    for (const OpcodeInfo& info : kOpcodes) {
        InstructionShape& shape = shapes[static_cast<std::size_t>(info.opcode)];
        shape.fixed_length = static_cast<std::uint8_t>(1 + operand_offset(info, info.operand_count));
        if (info.operand_count > 0 && is_table(info.operands[info.operand_count - 1u])) {
            shape.ends_in_table = true;
            shape.table = info.operands[info.operand_count - 1u];
        }
    }
    return shapes;
}
// The shape of each opcode number, by one index (numbers not assigned: 0).
inline constexpr std::array<InstructionShape, kHandlerSlots> kInstructionShapes = make_instruction_shapes();

// The end of the table of `kind` that starts at `at`. `byte_at` gives the
// data space's bytes, 0 past its end, where every table therefore ends.
template <typename ByteAt>
constexpr std::uint32_t table_end(OperandKind kind, std::uint32_t at, ByteAt byte_at) {
    const auto word_at = [&byte_at](std::uint32_t p) { return byte_at(p) | byte_at(p + 1) << 8; };
    const auto key_table_end = [&byte_at](std::uint32_t p) {
        for (;; p += kKeyEntrySize)
            if (byte_at(p) == 0) return p + kKeyEntrySize;
    };
    switch (kind) {
    case OperandKind::letter_list: return key_table_end(at + letter_list_key_table(byte_at(at)));
    case OperandKind::patch_list:
        while (word_at(at) != 0) at += kPatchPairSize;
        return at + 2;
    default: return key_table_end(at);
    }
}

// The length of an instruction of opcode `number` (one that is assigned) at
// `at`: the opcode byte, its fixed-size operands, and a table up to its end mark.
template <typename ByteAt>
constexpr std::uint32_t instruction_length(std::uint8_t number, std::uint32_t at, ByteAt byte_at) {
    const InstructionShape& shape = kInstructionShapes[number];
    const std::uint32_t fixed_end = at + shape.fixed_length;
    return (shape.ends_in_table ? table_end(shape.table, fixed_end, byte_at) : fixed_end) - at;
}

template <typename ByteAt>
constexpr std::uint32_t instruction_length(const OpcodeInfo& info, std::uint32_t at, ByteAt byte_at) {
    return instruction_length(static_cast<std::uint8_t>(info.opcode), at, byte_at);
}

// The length of an instruction whose operands all have a fixed size.
constexpr int fixed_instruction_length(Opcode opcode) {
    return kInstructionShapes[static_cast<std::size_t>(opcode)].fixed_length;
}

static_assert(fixed_instruction_length(Opcode::SHOW) == 7 && fixed_instruction_length(Opcode::EDITBYTE) == 5 &&
              fixed_instruction_length(Opcode::EDITWORD) == 7 && fixed_instruction_length(Opcode::TOGGLEBIT) == 4);

// Operand `index` of an opcode, for the handlers: its kind and where it lies.
template <Opcode opcode, int index>
struct OperandOf {
    static constexpr const OpcodeInfo& info = *kOpcodeSlots[static_cast<std::size_t>(opcode)];
    static_assert(index >= 0 && index < info.operand_count, "the opcode has no such operand");
    static constexpr OperandKind kind = info.operands[static_cast<std::size_t>(index)];
    static constexpr std::uint32_t offset = operand_offset(info, index);
};

static_assert(OperandOf<Opcode::EDITWORD, 2>::offset == 4 && OperandOf<Opcode::INPUTSTR, 2>::offset == 3 &&
              OperandOf<Opcode::LETTERS, 0>::kind == OperandKind::letter_list);

}  // namespace qx::script
