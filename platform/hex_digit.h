// The value of a hexadecimal digit, read the same way everywhere: in key
// scripts, address equations, the item editor and the build tools. It lies
// in the lowest layer so that every layer can use it.
#pragma once

#include <cstdint>
#include <optional>

namespace qx::platform {

// 0-9, A-F and a-f; nullopt for any other byte.
constexpr std::optional<std::uint8_t> hex_digit_value(std::uint8_t c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    return std::nullopt;
}

}  // namespace qx::platform
