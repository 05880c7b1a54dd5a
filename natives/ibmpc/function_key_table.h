// The second part of the function-key table, which the function key editor
// works on: entries of a counted key sequence and a counted translation from
// MORPAT on, ended by a zero length and a 16-bit link. The part, end marker
// included, has 255 bytes of room (up to 0x042F); nothing here reads or
// writes outside them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace qx::ibmpc {

inline constexpr int kSecondPartRoom = 255;
// A new entry: 0x02, 0x00, the scan code, the translation's length.
inline constexpr int kEntryOverhead = 4;
inline constexpr int kEndMarkerSize = 3;

class SecondPart {
public:
    // `room`: the 255 bytes of the part's room in the image buffer.
    explicit SecondPart(std::span<std::uint8_t, kSecondPartRoom> room) : bytes_(room) {}

    // Where the end marker stands, when every entry before it and the marker
    // itself lie in the room; none for a part that runs out of its room.
    std::optional<int> end_marker() const;
    // 255 less the part's bytes up to and including its end marker; 0 for a
    // part without an end marker in its room.
    int remaining_space() const;

    // The first entry whose key sequence is exactly 0x00 and `scan`.
    std::optional<int> find(std::uint8_t scan) const;
    // The translation of the entry at `entry`.
    std::span<const std::uint8_t> translation(int entry) const;

    // Moves the later entries and the end marker down over the entry.
    void remove(int entry);
    // Writes a new entry where the end marker stands, and the end marker
    // with its old link behind it. False, with nothing written, when the
    // part has no end marker or the entry does not fit the room.
    bool append(std::uint8_t scan, std::span<const std::uint8_t> translation);

private:
    // The size of the entry at `at`, if it lies wholly in the room.
    std::optional<int> entry_size(int at) const;

    std::span<std::uint8_t, kSecondPartRoom> bytes_;
};

}  // namespace qx::ibmpc
