// The function key editor's 40 key fields, in the order F1, Ctrl+F1,
// Shift+F1, Alt+F1, F2, ... Alt+F10.
#pragma once

#include <array>
#include <cstdint>

namespace qx::ibmpc {

inline constexpr int kKeyFields = 40;
inline constexpr int kKindsOfKey = 4;  // plain, Ctrl, Shift, Alt
inline constexpr int kKeyNameLength = 10;

struct KeyField {
    std::uint8_t scan;  // the PC BIOS scan code
    int row;
    int column;
    int label_line;  // 0: the first label line, 1: the second
    int label_column;
};

constexpr KeyField key_field(int index) {
    const int n = index / kKindsOfKey + 1;
    constexpr std::array<int, kKindsOfKey> kFirstScan{0x3A, 0x5D, 0x53, 0x67};
    constexpr std::array<int, kKindsOfKey> kColumn{16, 26, 40, 56};
    const int kind = index % kKindsOfKey;
    return {static_cast<std::uint8_t>(kFirstScan[kind] + n), 3 + n, kColumn[kind], kind == 0 ? 1 : 0, 8 * (n - 1) + 1};
}

}  // namespace qx::ibmpc
