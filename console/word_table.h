// The word table: 128 slots, one for each token byte 0x80 to 0xFF, each a
// NUL-ended fragment that may itself hold tokens. A fragment that begins with
// its own token byte makes that byte print as an ordinary character.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qx::console {

// Fragments may hold tokens; a table whose fragments refer to each other in
// a circle must still end: a token this deep in others prints nothing.
inline constexpr int kMaxTokenDepth = 8;

struct WordTable {
    // Where the fragments lie, and each slot's position in it.
    std::span<const std::uint8_t> space;
    std::array<std::uint16_t, 128> slots{};

    // The fragment of token byte `token` (0x80 to 0xFF).
    const std::uint8_t* fragment(std::uint8_t token) const { return space.data() + slots[token - 0x80u]; }
};

}  // namespace qx::console
