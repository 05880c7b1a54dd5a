// The word table: 128 slots, one for each token byte 0x80 to 0xFF. Bytes of
// 0x80 and above that texts print literally each claim the slot of their own
// value (its fragment is that byte alone, so it prints itself); the word
// fragments fill the other slots in the order they were written.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/asm/data_model.h"

namespace qx::assembler {

inline constexpr std::size_t kWordSlotCount = 128;
inline constexpr std::uint8_t kFirstToken = 0x80;

struct WordSlot {
    enum class Use : std::uint8_t { unused, word, self_printing };
    Use use = Use::unused;
    std::string fragment;  // without its 0 byte; a self-printing slot holds its token byte
};

class WordTable {
public:
    // Reports at the first fragment that finds no free slot.
    static std::optional<WordTable> allocate(const std::vector<WordEntry>& words, const SelfPrintingClaims& claims,
                                             Diagnostics& diagnostics);

    const std::array<WordSlot, kWordSlotCount>& slots() const { return slots_; }

    // At each position the longest fragment that matches becomes its token
    // byte; every other byte stays as it is.
    std::vector<std::uint8_t> tokenise(std::string_view characters) const;

private:
    std::array<WordSlot, kWordSlotCount> slots_{};
    std::vector<std::pair<std::string, std::uint8_t>> longest_first_;  // fragment, token byte
};

}  // namespace qx::assembler
