// Basic types of the PC stand-in: key codes, screen geometry, cells.
#pragma once

#include <cstdint>

namespace qx::platform {

// A whole PC key code: scan code in the high byte, character in the low byte.
using KeyCode = std::uint16_t;

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenCells = kScreenRows * kScreenColumns;

// Light grey on black: the attribute of a cleared screen.
inline constexpr std::uint8_t kNormalAttribute = 0x07;

struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = kNormalAttribute;
};

struct CursorPosition {
    int row = 0;
    int column = 0;
};

constexpr std::uint8_t key_character(KeyCode key) { return static_cast<std::uint8_t>(key & 0xFF); }
constexpr std::uint8_t key_scan(KeyCode key) { return static_cast<std::uint8_t>(key >> 8); }

}  // namespace qx::platform
