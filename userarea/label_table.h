// The label table: the names of the user area's fields, looked up by the
// address equations, and the field extents that the settings file writer
// takes as field lengths.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace qx::userarea {

// The value of the first entry, in table order, whose whole name equals
// `name` byte for byte (the caller capitalises). Unnamed entries never match.
std::optional<std::uint16_t> label_lookup(std::span<const std::uint8_t> name);

// The bytes from `address` up to the next higher value of any entry of the
// table (unnamed entries and the stamps included), and never past 0x0E49.
// The byte values of the first entries (CR, LF, ...) are no addresses and
// never count. An address at or past 0x0E4A has no extent: 0.
std::uint16_t item_extent(std::uint16_t address);

}  // namespace qx::userarea
