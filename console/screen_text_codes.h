// The bytes that mean something in a screen text: the character codes that
// character output acts on, and the layout codes with their operands. The
// printer and the assembler both take them from here.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qx::console {

inline constexpr std::uint8_t kNewlineCode = 0x02;
inline constexpr std::uint8_t kTabCode = 0x09;
inline constexpr std::uint8_t kCarriageReturnCode = 0x0D;
inline constexpr std::uint8_t kClearScreenCode = 0x1A;

namespace layout {
inline constexpr std::uint8_t PADTO = 0x01;
inline constexpr std::uint8_t HEXNUM = 0x03;
inline constexpr std::uint8_t DOTSTO = 0x04;
inline constexpr std::uint8_t CHARVAL = 0x05;
inline constexpr std::uint8_t ONOFF = 0x06;
inline constexpr std::uint8_t BYTEVAL = 0x0B;
inline constexpr std::uint8_t WORDVAL = 0x0E;
inline constexpr std::uint8_t ONOFF90 = 0x0F;
inline constexpr std::uint8_t ONOFF0C = 0x10;
inline constexpr std::uint8_t RESUME = 0x11;
inline constexpr std::uint8_t FNAMEVAL = 0x12;
inline constexpr std::uint8_t SKIPIFKEY = 0x13;
inline constexpr std::uint8_t FTYPEVAL = 0x14;
inline constexpr std::uint8_t BITVAL = 0x15;
inline constexpr std::uint8_t ONOFF01 = 0x16;
}  // namespace layout

enum class LayoutOperand : std::uint8_t {
    column,   // 1 byte
    mask,     // 1 byte
    number,   // 16 bits, little-endian: the number itself
    address,  // 16 bits, little-endian: a user-area address whose byte is shown
};

struct LayoutCodeInfo {
    std::string_view name;
    std::uint8_t code;
    std::uint8_t operand_count;
    std::array<LayoutOperand, 2> operands;
};

inline constexpr std::array<LayoutCodeInfo, 15> kLayoutCodes{{
    {"PADTO", layout::PADTO, 1, {LayoutOperand::column}},
    {"HEXNUM", layout::HEXNUM, 1, {LayoutOperand::number}},
    {"DOTSTO", layout::DOTSTO, 1, {LayoutOperand::column}},
    {"CHARVAL", layout::CHARVAL, 1, {LayoutOperand::address}},
    {"ONOFF", layout::ONOFF, 1, {LayoutOperand::address}},
    {"BYTEVAL", layout::BYTEVAL, 1, {LayoutOperand::address}},
    {"WORDVAL", layout::WORDVAL, 1, {LayoutOperand::address}},
    {"ONOFF90", layout::ONOFF90, 1, {LayoutOperand::address}},
    {"ONOFF0C", layout::ONOFF0C, 1, {LayoutOperand::address}},
    {"RESUME", layout::RESUME, 0, {}},
    {"FNAMEVAL", layout::FNAMEVAL, 1, {LayoutOperand::address}},
    {"SKIPIFKEY", layout::SKIPIFKEY, 0, {}},
    {"FTYPEVAL", layout::FTYPEVAL, 1, {LayoutOperand::address}},
    {"BITVAL", layout::BITVAL, 2, {LayoutOperand::mask, LayoutOperand::address}},
    {"ONOFF01", layout::ONOFF01, 1, {LayoutOperand::address}},
}};

constexpr int layout_operand_size(LayoutOperand operand) {
    return operand == LayoutOperand::column || operand == LayoutOperand::mask ? 1 : 2;
}

// How many operand bytes follow a layout code; -1 for a byte that is none.
constexpr int layout_operand_bytes(std::uint8_t code) {
    for (const LayoutCodeInfo& info : kLayoutCodes) {
        if (info.code != code) continue;
        int bytes = 0;
        for (int i = 0; i < info.operand_count; ++i)
            bytes += layout_operand_size(info.operands[static_cast<std::size_t>(i)]);
        return bytes;
    }
    return -1;
}

// The same as a table, one entry for every byte.
inline constexpr std::array<std::int8_t, 256> kLayoutOperandBytes = [] {
    std::array<std::int8_t, 256> table{};
    for (int code = 0; code < 256; ++code)
        table[static_cast<std::size_t>(code)] =
            static_cast<std::int8_t>(layout_operand_bytes(static_cast<std::uint8_t>(code)));
    return table;
}();

// A byte that character output shows as one glyph, column and all: the
// printers pass runs of them to the screen whole. Every layout code lies
// below them.
constexpr bool is_plain_character(std::uint8_t c) { return c >= 0x20 && c < 0x80; }

static_assert([] {
    for (const LayoutCodeInfo& info : kLayoutCodes)
        if (is_plain_character(info.code)) return false;
    return true;
}());

}  // namespace qx::console
