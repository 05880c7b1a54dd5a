/*
 * Capitalises a byte span in place and compares two spans by length and content.
 */
#include "console/text_utils.h"

#include <algorithm>

namespace qx::console {

void capitalise_in_place(std::span<std::uint8_t> bytes) {
    for (std::uint8_t& c : bytes) c = capitalise(c);
}

bool bytes_equal(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    // Length goes first, since std::equal here reads as many bytes of b as a holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace qx::console
