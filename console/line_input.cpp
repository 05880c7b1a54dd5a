// Line input through the system's buffered input, and decimal numbers.
#include "platform/line_input.h"

#include "console/console.h"

namespace qx::console {

int Console::line_input(int maximum) {
    if (maximum > kLineMaximum) maximum = kLineMaximum;
    if (maximum < 0) maximum = 0;
    LineBuffer& line = state_.line;
    // The closing carriage return counts too: 80 characters give 81, which with the two leading
    // bytes just fills the 83-byte buffer.
    line.maximum() = static_cast<std::uint8_t>(maximum + 1);
    platform::dos_buffered_input(pc_.keyboard, pc_.screen, line.bytes.data());
    return line.count();
}

DecimalResult Console::decimal_number() const {
    const std::span<const std::uint8_t> typed = state_.line.typed();
    // Only leading blanks are skipped: " 12" is 12, but "12 " meets a non-digit and is not a
    // number. An empty or all-blank line is not a number either, rather than 0.
    std::size_t i = 0;
    while (i < typed.size() && typed[i] == ' ') ++i;
    if (i == typed.size()) return {DecimalStatus::not_a_number, 0};
    std::uint32_t value = 0;
    bool too_large = false;
    for (; i < typed.size(); ++i) {
        const std::uint8_t c = typed[i];
        if (c < '0' || c > '9') return {DecimalStatus::not_a_number, 0};
        // Cannot overflow: the value is at most 0xFFFF here, so the result is at most 655359.
        value = value * 10 + (c - '0');
        if (value > 0xFFFF) {
            too_large = true;
            value = 0xFFFF;  // keep scanning: a later non-digit still makes it not a number
        }
    }
    if (too_large) return {DecimalStatus::too_large, 0};
    return {DecimalStatus::number, static_cast<std::uint16_t>(value)};
}

}  // namespace qx::console
