// What the field editors store, apart from their screens: the limits of a
// number typed, the byte a flag becomes, the stored form of a text typed in
// each string mode. The editors of the menu script and --set share them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "console/console.h"
#include "console/line_buffer.h"
#include "userarea/setting.h"

namespace qx::script {

// How many characters the number prompts take: 9999 is the largest number
// that can be typed for a byte.
inline constexpr int kByteLine = 4;
inline constexpr int kWordLine = 6;

inline constexpr std::uint8_t kFlagOff = 0x00;
inline constexpr std::uint8_t kFlagOn = 0xFF;

// Whether a number read from the line is one the item takes.
constexpr bool number_fits(const console::DecimalResult& number, std::uint16_t minimum, std::uint16_t maximum,
                           bool is_word) {
    return number.status == console::DecimalStatus::number && number.value >= minimum && number.value <= maximum &&
           (is_word || number.value <= 0xFF);
}

// The byte of a TOGGLE flag once it is switched from `on`.
constexpr std::uint8_t switched_flag(bool on) { return on ? kFlagOff : kFlagOn; }

// The byte of a TOGGLEBIT flag once its bits are switched.
constexpr std::uint8_t switched_bits(std::uint8_t current, std::uint8_t mask) {
    return static_cast<std::uint8_t>(current ^ mask);
}

// The most bytes a text's stored form takes: a count, the line, CR, LF, 0.
inline constexpr std::size_t kLongestStoredText = console::kLineMaximum + 4;

// Writes the stored form of `typed` in string mode `mode` into `stored`;
// returns its length.
constexpr std::size_t stored_text(std::uint8_t mode, std::span<const std::uint8_t> typed,
                                  std::span<std::uint8_t, kLongestStoredText> stored) {
    std::size_t size = 0;
    const auto put = [&](std::uint8_t byte) { stored[size++] = byte; };
    if (mode == userarea::kCountAndText || mode == userarea::kCountTextAndNul)
        put(static_cast<std::uint8_t>(typed.size()));
    for (const std::uint8_t c : typed.first(std::min<std::size_t>(typed.size(), console::kLineMaximum))) put(c);
    if (mode == userarea::kTextCrLfNul) {
        put(0x0D);
        put(0x0A);
    }
    if (mode != userarea::kCountAndText) put(0x00);
    return size;
}

}  // namespace qx::script
