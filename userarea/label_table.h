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
// table (unnamed entries, the stamps and the value names CR, LF, ESC, TRUE
// and FALSE included, below 0x0100 too), and never past 0x0E49. An address
// at or past 0x0E4A has no extent: 0.
std::uint16_t item_extent(std::uint16_t address);

}  // namespace qx::userarea
