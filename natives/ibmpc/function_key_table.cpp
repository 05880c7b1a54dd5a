/*
 * Walks and changes a packed list of key definitions in place. An entry is a length byte, that
 * many key bytes, a second length byte and the translation; a length byte of 0 starts the end
 * marker, which also holds two link bytes. There is no index, so each search or change steps from
 * the first entry by entry_size, and a list that runs past its room is left unchanged.
 */
#include "natives/ibmpc/function_key_table.h"

#include <algorithm>

namespace qx::ibmpc {

// The bytes 2, 0, 59, 3 and three characters at offset 0 have their second length at 3 and end at
// 7, so the size is 7. `at` itself must lie inside the room.
std::optional<int> SecondPart::entry_size(int at) const {
    const int translation_length_at = at + 1 + bytes_[static_cast<std::size_t>(at)];
    if (translation_length_at >= kSecondPartRoom) return std::nullopt;
    const int end = translation_length_at + 1 + bytes_[static_cast<std::size_t>(translation_length_at)];
    if (end > kSecondPartRoom) return std::nullopt;
    return end - at;
}

std::optional<int> SecondPart::end_marker() const {
    for (int at = 0; at < kSecondPartRoom;) {
        if (bytes_[static_cast<std::size_t>(at)] == 0)
            return at + kEndMarkerSize <= kSecondPartRoom ? std::optional<int>(at) : std::nullopt;
        const std::optional<int> size = entry_size(at);
        if (!size) return std::nullopt;
        at += *size;
    }
    return std::nullopt;
}

int SecondPart::remaining_space() const {
    const std::optional<int> end = end_marker();
    // A full list and a broken one both give 0; end_marker() tells them apart.
    return end ? kSecondPartRoom - (*end + kEndMarkerSize) : 0;
}

std::optional<int> SecondPart::find(std::uint8_t scan) const {
    for (int at = 0; at < kSecondPartRoom && bytes_[static_cast<std::size_t>(at)] != 0;) {
        const std::optional<int> size = entry_size(at);
        if (!size) return std::nullopt;
        const auto i = static_cast<std::size_t>(at);
        // entry_size has succeeded, so with a key length of 2 both key bytes are inside the room.
        if (bytes_[i] == 2 && bytes_[i + 1] == 0 && bytes_[i + 2] == scan) return at;
        at += *size;
    }
    return std::nullopt;
}

// Does no checks: `entry` must be an offset that find() returned, with no change to the list
// since.
std::span<const std::uint8_t> SecondPart::translation(int entry) const {
    const auto length_at = static_cast<std::size_t>(entry + 1 + bytes_[static_cast<std::size_t>(entry)]);
    return std::span<const std::uint8_t>(bytes_).subspan(length_at + 1, bytes_[length_at]);
}

void SecondPart::remove(int entry) {
    const std::optional<int> end = end_marker();
    const std::optional<int> size = entry_size(entry);
    if (!end || !size || entry + *size > *end) return;
    const auto first = bytes_.begin() + entry;
    // Moves the later entries and the marker with its link down. Removing 7 bytes at 7 with the
    // marker at 20 copies bytes 14 to 22 to 7, and the marker is then at 13.
    std::copy(first + *size, bytes_.begin() + *end + kEndMarkerSize, first);
}

bool SecondPart::append(std::uint8_t scan, std::span<const std::uint8_t> translation) {
    const std::optional<int> end = end_marker();
    if (!end || translation.size() > 0xFF) return false;
    const int length = static_cast<int>(translation.size());
    if (*end + kEntryOverhead + length + kEndMarkerSize > kSecondPartRoom) return false;
    auto at = static_cast<std::size_t>(*end);
    // The new entry starts on top of the old marker, so the link is saved first and written again
    // behind the entry.
    const std::uint8_t link_low = bytes_[at + 1];
    const std::uint8_t link_high = bytes_[at + 2];
    bytes_[at++] = 2;
    bytes_[at++] = 0;
    bytes_[at++] = scan;
    bytes_[at++] = static_cast<std::uint8_t>(length);
    for (const std::uint8_t byte : translation) bytes_[at++] = byte;
    bytes_[at++] = 0;
    bytes_[at++] = link_low;
    bytes_[at] = link_high;
    return true;
}

}  // namespace qx::ibmpc
