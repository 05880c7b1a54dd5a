// Where the user area lies in the program file, and the three version stamps
// that a program file must carry to fit this installer.
#pragma once

#include <array>
#include <cstdint>

namespace qx::userarea {

// User-area address A is byte A + 0x200 of the program file (and of the
// image buffer): the MZ header takes the first 512 bytes.
inline constexpr std::uint16_t kImageOffset = 0x0200;

struct VersionStamp {
    const char* label;
    std::uint16_t address;
    std::array<std::uint8_t, 3> value;  // month, day, year - 1900
};

inline constexpr std::array<VersionStamp, 3> kVersionStamps{{
    {"UDATE", 0x0117, {0x05, 0x01, 0x54}},
    {"LDATE", 0x0431, {0x0B, 0x01, 0x55}},
    {"IDATE", 0x0677, {0x01, 0x14, 0x56}},
}};

}  // namespace qx::userarea
