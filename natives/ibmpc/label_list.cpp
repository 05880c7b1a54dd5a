#include "natives/ibmpc/label_list.h"

#include <algorithm>

#include "data/user_area_data.h"
#include "userarea/image.h"

namespace qx::ibmpc {
namespace {

constexpr std::size_t kCountIndex = userarea::image_offset(userarea::UserAddress{userarea::label::FUNLAB}).value;
// The lowest address that anything of the user area may write, as for the
// script's writers: the entry slots and the first stamp lie below it.
constexpr std::uint16_t kFirstWritable = userarea::label::LGLDRV;

}  // namespace

std::uint8_t LabelList::count() const { return image_[kCountIndex]; }

void LabelList::set_count(std::uint8_t count) { image_[kCountIndex] = count; }

std::optional<std::span<std::uint8_t>> LabelList::line(int i) const {
    const std::size_t word_at = kCountIndex + 1 + 2 * static_cast<std::size_t>(i);
    if (i < 0 || word_at + 1 >= image_.size()) return std::nullopt;
    const userarea::UserAddress address{static_cast<std::uint16_t>(image_[word_at] | image_[word_at + 1] << 8)};
    const std::span<std::uint8_t> from = userarea::image_from(image_, address);
    if (address.value < kFirstWritable || from.empty()) return std::nullopt;
    const auto end = std::find(from.begin(), from.end(), std::uint8_t{0});
    if (end == from.end()) return std::nullopt;
    return std::span<std::uint8_t>(from.begin(), end);
}

std::optional<std::size_t> byte_at_column(std::span<const std::uint8_t> line, int column) {
    int shown = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] < 0x20) continue;
        if (shown == column) return i;
        ++shown;
    }
    return std::nullopt;
}

}  // namespace qx::ibmpc
