// The opcode table as the machine and the disassembler read it: both must
// find every instruction the same length, tables included.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "script/disassembler.h"
#include "script/opcodes.h"

namespace qx::script {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An instruction of `info` whose fixed operands are 1s and whose tables hold
// a little: two key entries and the default, letters A and B, one patch pair.
Bytes sample_instruction(const OpcodeInfo& info) {
    Bytes bytes{static_cast<std::uint8_t>(info.opcode)};
    const auto key_table = [&bytes] {
        for (const std::uint8_t key : {std::uint8_t{'X'}, std::uint8_t{'?'}, std::uint8_t{0}})
            bytes.insert(bytes.end(), {key, 0x10, 0x00});
    };
    for (int i = 0; i < info.operand_count; ++i) {
        const OperandKind kind = info.operands[static_cast<std::size_t>(i)];
        switch (kind) {
        case OperandKind::key_table: key_table(); break;
        case OperandKind::letter_list:
            bytes.insert(bytes.end(), {'B', 0x20, 0x00, 0x1A, 0x01, 0x1B, 0x01});
            key_table();
            break;
        case OperandKind::patch_list: bytes.insert(bytes.end(), {0x1A, 0x01, 0x30, 0x00, 0x00, 0x00}); break;
        default: bytes.insert(bytes.end(), operand_kind(kind).size, std::uint8_t{1}); break;
        }
    }
    return bytes;
}

TEST(OpcodeTable, MachineAndDisassemblerAgreeOnEveryInstructionsLength) {
    for (const OpcodeInfo& info : kOpcodes) {
        Bytes space = sample_instruction(info);
        const auto written = static_cast<std::uint32_t>(space.size());
        space.push_back(0xEE);  // what follows is not read
        const std::uint32_t length =
            instruction_length(info, 0, [&space](std::uint32_t at) { return at < space.size() ? space[at] : 0; });
        std::uint16_t next = 0;
        const std::string text = disassemble(space, 0, &next);
        EXPECT_EQ(length, written) << info.name;
        EXPECT_EQ(next, written) << info.name << ": " << text;
    }
}

TEST(OpcodeTable, ATableCutOffByTheEndOfTheSpaceEndsThere) {
    // Past the end every byte reads as 0, which ends a key table and a patch
    // list: the cut-off entry is counted whole, and the end mark after it.
    const auto length_of = [](const Bytes& space) {
        return instruction_length(*find_opcode(space[0]), 0, [&space](std::uint32_t at) {
            return at < space.size() ? space[at] : std::uint8_t{0};
        });
    };
    EXPECT_EQ(length_of({static_cast<std::uint8_t>(Opcode::PATCHLIST), 0x1A, 0x01, 0x30}), 1u + 4 + 2);
    EXPECT_EQ(length_of({static_cast<std::uint8_t>(Opcode::CHOICE), 'X', 0x10}), 1u + 3 + 3);
    EXPECT_EQ(length_of({static_cast<std::uint8_t>(Opcode::LETTERS), 'A', 0x20}), 1u + 3 + 2 + 3);
}

}  // namespace
}  // namespace qx::script
