// The on-screen function key labels: FUNLAB's count byte, the addresses of
// the label lines after it, and the lines, 0-ended byte strings in which
// 0x01 switches to normal and 0x02 to reverse video and every byte from 0x20
// up takes one screen column. Nothing here reaches outside the image buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace qx::ibmpc {

inline constexpr std::uint8_t kLabelsOn = 2;
inline constexpr std::uint8_t kToNormalVideo = 0x01;
inline constexpr std::uint8_t kToReverseVideo = 0x02;

class LabelList {
public:
    // `image`: the whole image buffer.
    explicit LabelList(std::span<std::uint8_t> image) : image_(image) {}

    std::uint8_t count() const;
    void set_count(std::uint8_t count);

    // Label line `i` (counted from 0) without its ending 0; none when its
    // address is not in the image buffer, lies below the address window, or
    // no 0 ends the line inside the buffer.
    std::optional<std::span<std::uint8_t>> line(int i) const;

    // The screen row of line `i` of `count`; outside 0 to 24 it is not shown.
    static int row_of(int i, int count) { return 25 - count + i; }

private:
    std::span<std::uint8_t> image_;
};

// The index of the byte of `line` shown in `column`; none when the line ends
// before it.
std::optional<std::size_t> byte_at_column(std::span<const std::uint8_t> line, int column);

}  // namespace qx::ibmpc
