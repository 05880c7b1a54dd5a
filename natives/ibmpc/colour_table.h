// The colour editor's working copy of the colour table: the AND and OR masks
// of the eight kinds of text it shows (pairs 0, 1, 2 and 4 to 8 of VCOLOR),
// and the rules by which a colour choice, bold or blink changes them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qx::ibmpc {

inline constexpr std::size_t kColourTableSize = 24;  // VCOLOR
inline constexpr int kShownKinds = 8;
inline constexpr std::uint8_t kBoldBit = 0x08;
inline constexpr std::uint8_t kBlinkBit = 0x80;

class ColourPairs {
public:
    // From the 24 bytes of VCOLOR; pair 3 and bytes 18 to 23 are left out.
    static ColourPairs from_table(std::span<const std::uint8_t, kColourTableSize> table);
    // Back into pairs 0 to 2 and 4 to 8 of VCOLOR; the rest stays.
    void to_table(std::span<std::uint8_t, kColourTableSize> table) const;

    std::uint8_t and_mask(int row) const { return bytes_[static_cast<std::size_t>(2 * row)]; }
    std::uint8_t or_mask(int row) const { return bytes_[static_cast<std::size_t>(2 * row + 1)]; }
    // The normal-text attribute: the OR byte of the first pair.
    std::uint8_t base() const { return or_mask(0); }
    // The row's attribute: the base ANDed with its AND mask, ORed with its OR mask.
    std::uint8_t attribute(int row) const { return static_cast<std::uint8_t>((base() & and_mask(row)) | or_mask(row)); }

    // Colour `colour` (0 to 7) as the row's character or background colour;
    // the other rows are then expressed against the new normal text.
    void choose(int row, bool background, std::uint8_t colour);
    // Bold (0x08) or blink (0x80) of the row on or off.
    void toggle(int row, std::uint8_t bit);

private:
    std::uint8_t& and_mask_ref(int row) { return bytes_[static_cast<std::size_t>(2 * row)]; }
    std::uint8_t& or_mask_ref(int row) { return bytes_[static_cast<std::size_t>(2 * row + 1)]; }

    std::array<std::uint8_t, 2 * kShownKinds> bytes_{};
};

}  // namespace qx::ibmpc
