#include "userarea/label_table.h"

#include <algorithm>

#include "data/user_area_data.h"

namespace qx::userarea {

std::optional<std::uint16_t> label_lookup(std::span<const std::uint8_t> name) {
    if (name.empty()) return std::nullopt;
    for (const LabelEntry& entry : kLabelTable) {
        if (entry.name.size() != name.size()) continue;
        if (std::equal(name.begin(), name.end(), entry.name.begin(),
                       [](std::uint8_t byte, char c) { return byte == static_cast<std::uint8_t>(c); }))
            return entry.value;
    }
    return std::nullopt;
}

std::uint16_t item_extent(std::uint16_t address) {
    std::uint16_t limit = kCopyEnd;
    for (const LabelEntry& entry : kLabelTable)
        if (entry.value > address && entry.value < limit) limit = entry.value;
    // An address at or past the end of the user area has no bytes of its own.
    return address < limit ? static_cast<std::uint16_t>(limit - address) : 0;
}

}  // namespace qx::userarea
