// How the field opcodes reach their items and the data they carry: items of
// the user area in the image buffer, counted strings and blocks in the data
// space. Reads past the end of either read as 0; writes are whole or not at
// all and never leave the image buffer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "script/machine.h"

namespace qx::script {

// The byte of the user area at `address` + `plus`; 0 where the image buffer ends.
inline std::uint8_t item_byte(Machine& m, userarea::UserAddress address, std::uint32_t plus = 0) {
    return userarea::user_area_byte(m.image(), address, plus);
}

// The 16-bit little-endian word of the user area at `address` + `plus`.
inline std::uint16_t item_word(Machine& m, userarea::UserAddress address, std::uint32_t plus = 0) {
    return static_cast<std::uint16_t>(item_byte(m, address, plus) | item_byte(m, address, plus + 1) << 8);
}

// Stores `bytes` at `address` when the image buffer holds all of them;
// otherwise writes nothing. Returns whether it stored.
inline bool store_item(Machine& m, userarea::UserAddress address, std::span<const std::uint8_t> bytes) {
    const std::span<std::uint8_t> item = m.image_from(address);
    if (bytes.empty() || item.size() < bytes.size()) return false;
    std::copy(bytes.begin(), bytes.end(), item.begin());
    return true;
}

// The bytes of the counted string at a data-space position. A count that
// runs past the end of the data space reads as 0: the string is empty.
inline std::span<const std::uint8_t> counted_string(const Machine& m, std::uint16_t position) {
    const std::span<const std::uint8_t> from = m.data_from(position);
    if (from.empty()) return {};
    const std::size_t count = from[0];
    if (from.size() - 1 < count) return {};
    return from.subspan(1, count);
}

// The bytes of the block (a 16-bit length, then the bytes) at a data-space
// position; empty when the length runs past the end of the data space.
inline std::span<const std::uint8_t> block_bytes(const Machine& m, std::uint16_t position) {
    const std::span<const std::uint8_t> from = m.data_from(position);
    if (from.size() < 2) return {};
    const std::size_t length = static_cast<std::size_t>(from[0] | from[1] << 8);
    if (from.size() - 2 < length) return {};
    return from.subspan(2, length);
}

}  // namespace qx::script
