// Small byte utilities of the console.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace qx::console {

// Only a to z change.
constexpr std::uint8_t capitalise(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 0x20) : c; }

// The value of a hexadecimal digit (0-9, A-F, a-f); nullopt for any other byte.
constexpr std::optional<std::uint8_t> hex_digit_value(std::uint8_t c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    return std::nullopt;
}

void capitalise_in_place(std::span<std::uint8_t> bytes);

bool bytes_equal(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

}  // namespace qx::console
