// The IBM preset of all screen and function-key defaults as a table of the
// bytes it writes, field by field in the order it writes them: what both the
// module's own tests and the full-installer tests hold the preset to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/user_area_data.h"

namespace qx::testing {

struct PresetWrite {
    std::uint16_t address;
    std::vector<std::uint8_t> bytes;
};

// `count` bytes of the built-in copy of the user area from `address` on.
inline std::vector<std::uint8_t> default_copy_bytes(std::uint16_t address, std::size_t count) {
    const auto first = userarea::kDefaultCopy.begin() + (address - userarea::kCopyFirst);
    return {first, first + static_cast<std::ptrdiff_t>(count)};
}

inline std::vector<std::uint8_t> name_bytes(const std::string& name) {
    std::vector<std::uint8_t> bytes(name.begin(), name.end());
    bytes.insert(bytes.end(), {'\r', '\n', 0});
    return bytes;
}

inline const std::vector<std::uint8_t> kVideoRamName = name_bytes("IBM PC Compatible");
inline const std::vector<std::uint8_t> kRomBiosName = name_bytes("IBM PC ROM Compatible");

inline std::vector<PresetWrite> ibm_all_defaults() {
    const std::vector<std::uint8_t> hook{0x90, 0x90, 0xC3};
    std::vector<std::uint8_t> first_table_part = default_copy_bytes(0x0138, 104);
    first_table_part.insert(first_table_part.end(), {0x00, 0x31, 0x03});
    return {
        {0x01E3, {0x07}},
        {0x01EC, kVideoRamName},
        {0x012B, {0x01, 0x7F}},
        {0x0131, {0x01, 0x3D}},
        {0x01E6, {0x19}},
        {0x01E7, {0x50}},
        {0x01E8, {0x00}},
        {0x01E9, {0x00}},
        {0x01EA, {0x14}},
        {0x01EB, {0x06}},
        {0x0214, {0x00}},
        {0x0219, {0x00}},
        {0x021E, {0x00}},
        {0x0223, {0x00}},
        {0x0224, {0x00, 0x00}},
        {0x0226, {0x00}},
        {0x0227, hook},
        {0x022A, {0x01, 0x1A}},
        {0x023B, {0x00}},
        {0x0240, {0x01, 0x14}},
        {0x0245, {0x00}},
        {0x024A, {0x01, 0x12}},
        {0x024F, {0x01, 0x05}},
        {0x0254, {0x00}},
        {0x0255, {0x00}},
        {0x025A, {0x00}},
        {0x025F, {0xFF, 0x2A, 0x02}},
        {0x0264, {0x00}},
        {0x0269, hook},
        {0x026C, hook},
        {0x026F, default_copy_bytes(0x026F, 125)},
        {0x031A, {0x00}},
        {0x031B, {0x00}},
        {0x0326, {0x00, 0x00}},
        {0x0328, hook},
        {0x032B, hook},
        {0x032E, hook},
        {0x0137, {0xFE}},
        {0x0138, first_table_part},
        {0x0331, default_copy_bytes(0x0331, 120)},
        {0x02FA,
         {0x00, 0x07, 0xFF, 0x08, 0xFF, 0x80, 0xFF, 0x00, 0xF8, 0x01, 0xFF, 0x08, 0xFF, 0x08, 0xFF, 0x08, 0xFF, 0x08}},
    };
}

}  // namespace qx::testing
