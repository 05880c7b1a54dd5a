// A synthetic printer overlay of the word processor: record 0 of filler,
// the driver directory from record 1 on, then each group's code from the
// record after the one holding the directory's end byte.
//
// Group g (from 1) has ((g - 1) mod 3) + 1 names, DRVggA, DRVggB, DRVggC,
// each followed by the bytes g and the name's place in its group (0 to 2);
// its code is 100 * g + 28 bytes long. Every code record of a group is
// filled with the byte g, except that the last group's code ends the file:
// its last record holds the code's bytes and then zeros.
#pragma once

#include <cstdint>
#include <vector>

namespace qx::sample {

inline constexpr int kDefaultOverlayGroups = 8;
inline constexpr int kMostOverlayGroups = 99;

// `groups` from 1 to kMostOverlayGroups.
std::vector<std::uint8_t> make_printer_overlay(int groups);

}  // namespace qx::sample
