// The line buffer: the maximum byte (requested length + 1), the count byte,
// then up to 80 characters and the closing carriage return.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qx::console {

inline constexpr int kLineMaximum = 80;

struct LineBuffer {
    std::array<std::uint8_t, 2 + kLineMaximum + 1> bytes{};

    std::uint8_t& maximum() { return bytes[0]; }
    std::uint8_t count() const { return bytes[1]; }
    std::uint8_t* text() { return bytes.data() + 2; }
    const std::uint8_t* text() const { return bytes.data() + 2; }
    // The typed characters, without the closing carriage return.
    std::span<const std::uint8_t> typed() const { return {text(), count()}; }
    // The whole text area, for callers that build a text there.
    std::span<std::uint8_t> text_area() { return {text(), kLineMaximum + 1}; }
};

}  // namespace qx::console
