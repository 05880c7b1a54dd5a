/*
 * Gives each word fragment a token byte and shortens texts with these tokens. WordTable::allocate
 * first reserves the claimed slots, then hands the free ones to the words, and last builds
 * longest_first_, the list WordTable::tokenise searches. Claims must come first, or a word could
 * take a slot whose byte has to print itself.
 */
#include "tools/asm/word_table.h"

#include <algorithm>

namespace qx::assembler {

std::optional<WordTable> WordTable::allocate(const std::vector<WordEntry>& words, const SelfPrintingClaims& claims,
                                             Diagnostics& diagnostics) {
    WordTable table;
    for (std::size_t slot = 0; slot < kWordSlotCount; ++slot) {
        if (!claims.test(slot)) continue;
        table.slots_[slot].use = WordSlot::Use::self_printing;
        // Slot and token differ by kFirstToken: slot 5 holds byte 0x85.
        table.slots_[slot].fragment = std::string(1, static_cast<char>(kFirstToken + slot));
    }
    std::size_t next_slot = 0;
    for (const WordEntry& word : words) {
        while (next_slot < kWordSlotCount && table.slots_[next_slot].use != WordSlot::Use::unused) ++next_slot;
        if (next_slot == kWordSlotCount) {
            diagnostics.error(word.place, "the word table is full: " + std::to_string(words.size()) +
                                              " fragments and " + std::to_string(claims.count()) +
                                              " bytes printed literally need more than 128 slots");
            return std::nullopt;
        }
        // Marking the slot as used is what makes the search above move past it for the next word.
        table.slots_[next_slot].use = WordSlot::Use::word;
        table.slots_[next_slot].fragment = word.fragment;
    }
    for (std::size_t slot = 0; slot < kWordSlotCount; ++slot)
        if (table.slots_[slot].use == WordSlot::Use::word)
            table.longest_first_.emplace_back(table.slots_[slot].fragment,
                                              static_cast<std::uint8_t>(kFirstToken + slot));
    // Longer fragments come first so that THERE is tried before THE. The stable sort keeps slot
    // order among equal lengths, so the lowest slot wins for a repeated fragment.
    std::stable_sort(table.longest_first_.begin(), table.longest_first_.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    return table;
}

std::vector<std::uint8_t> WordTable::tokenise(std::string_view characters) const {
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    while (at < characters.size()) {
        const std::string_view rest = characters.substr(at);
        const auto match = std::find_if(longest_first_.begin(), longest_first_.end(),
                                        [&](const auto& entry) { return rest.starts_with(entry.first); });
        if (match != longest_first_.end()) {
            bytes.push_back(match->second);
            at += match->first.size();
        } else {
            // Self-printing bytes also end up here, as longest_first_ holds only words.
            bytes.push_back(static_cast<std::uint8_t>(characters[at]));
            ++at;
        }
    }
    return bytes;
}

}  // namespace qx::assembler
