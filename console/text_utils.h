// Small byte utilities of the console.
#pragma once

#include <cstdint>
#include <span>

namespace qx::console {

// Only a to z change.
constexpr std::uint8_t capitalise(std::uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 0x20) : c;
}

void capitalise_in_place(std::span<std::uint8_t> bytes);

bool bytes_equal(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

}  // namespace qx::console
