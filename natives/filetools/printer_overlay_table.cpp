/*
 * Keeps the entries as packed bytes and finds groups by scanning them: a group is a run of
 * neighbouring entries with equal start records, so changing a start can renumber the groups.
 */
#include "natives/filetools/printer_overlay_table.h"

#include <algorithm>

namespace qx::filetools::overlay {

void DriverTable::add(std::span<const std::uint8_t, kNameSize> name, std::uint16_t start) {
    const std::size_t at = offset(count_);
    std::copy(name.begin(), name.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    ++count_;
    set_start(count_ - 1, start);
    bytes_[at + 8] = 0;
    // With 98 entries this is byte 882, still clear of the record window; the next add overwrites
    // it with a name.
    bytes_[offset(count_)] = 0;
}

std::uint16_t DriverTable::start(int entry) const {
    const std::size_t at = offset(entry) + kNameSize;
    return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
}

void DriverTable::set_start(int entry, std::uint16_t start) {
    const std::size_t at = offset(entry) + kNameSize;
    bytes_[at] = static_cast<std::uint8_t>(start);
    bytes_[at + 1] = static_cast<std::uint8_t>(start >> 8);
}

int DriverTable::group_count() const {
    int groups = 0;
    for (int entry = 0; entry < count_; ++entry)
        if (begins_group(entry)) ++groups;
    return groups;
}

int DriverTable::group_entry(int number) const {
    int groups = 0;
    // Starts 5, 5, 9 give entry 0 for group 1, entry 2 for group 2 and -1 for 3.
    for (int entry = 0; entry < count_; ++entry)
        if (begins_group(entry) && ++groups == number) return entry;
    return -1;
}

void DriverTable::keep_group(int number) {
    const int entry = group_entry(number);
    if (entry >= 0) bytes_[offset(entry) + 8] = 1;
}

}  // namespace qx::filetools::overlay
