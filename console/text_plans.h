// Plans of the screen texts of the data space. Printing a text byte by byte
// looks at every byte on every draw; a plan is the text read once, the first
// time it is printed: runs of glyphs with the word tokens among them spelt
// out, new lines, pads, and where the codes lie that show the run's values.
// The plans lie in a fixed arena laid out at start-up; a text whose plan does
// not fit is printed from its bytes, as any text outside the data space is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "console/word_table.h"

namespace qx::console {

// The steps of a plan, each a byte and its operands.
namespace plan_step {
inline constexpr std::uint8_t kEnd = 0;
inline constexpr std::uint8_t kGlyphs = 1;   // a count of 1 to 255, then each glyph and a 0 byte
inline constexpr std::uint8_t kNewLine = 2;  // the NEWLINE code
inline constexpr std::uint8_t kPad = 3;      // the column, then the glyph to fill with
inline constexpr std::uint8_t kCode = 4;     // the code's offset in the text, 16 bits little-endian
}  // namespace plan_step

// Makes the plan of `text` (up to its 0 byte or its end) into `out`; the
// plan's size, or 0 when it does not fit.
std::size_t make_text_plan(std::span<const std::uint8_t> text, const WordTable& words, std::span<std::uint8_t> out);

class TextPlans {
public:
    static constexpr std::size_t kArenaBytes = std::size_t{128} << 10;
    static constexpr std::size_t kSlots = 1024;  // a power of two
    static constexpr std::size_t kMostPlans = kSlots / 4 * 3;

    // The plan of the text at `position` of `space`, made now if it was not
    // made before; empty when the arena cannot hold it. `space` and `words`
    // must be the same on every call: the texts do not change.
    std::span<const std::uint8_t> plan(std::span<const std::uint8_t> space, const WordTable& words,
                                       std::uint16_t position);

private:
    struct Slot {
        std::uint32_t key = 0;  // the position + 1; 0 for a free slot
        std::uint32_t offset = 0;
        std::uint32_t size = 0;  // 0 for a text whose plan did not fit
    };

    std::array<Slot, kSlots> slots_{};
    std::size_t plans_ = 0;
    std::size_t used_ = 0;
    // Not cleared: each plan is written before it is read.
    std::array<std::uint8_t, kArenaBytes> arena_;
};

}  // namespace qx::console
