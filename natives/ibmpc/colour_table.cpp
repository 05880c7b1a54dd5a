/*
 * Copies eight colour pairs of the table into a compact array, changes them there and copies them
 * back. A row's attribute is not stored: it is worked out from the OR byte of row 0 and the row's
 * own two masks, so a change to row 0 can show in the other rows too. choose and toggle touch only
 * the copy; the caller's table changes in to_table alone.
 */
#include "natives/ibmpc/colour_table.h"

namespace qx::ibmpc {
namespace {

constexpr std::uint8_t kForeground = 0x07;
constexpr std::uint8_t kBackground = 0x70;
constexpr std::uint8_t kBoldAndBlink = 0x88;

// Where the working copy's rows lie in VCOLOR: pair 3 is not shown.
constexpr std::array<std::size_t, kShownKinds> kPairOfRow{0, 1, 2, 4, 5, 6, 7, 8};

}  // namespace

ColourPairs ColourPairs::from_table(std::span<const std::uint8_t, kColourTableSize> table) {
    ColourPairs pairs;
    for (std::size_t row = 0; row < kShownKinds; ++row) {
        // Row 3, for example, is pair 4: bytes 8 and 9 of the table become bytes 6 and 7 here.
        pairs.bytes_[2 * row] = table[2 * kPairOfRow[row]];
        pairs.bytes_[2 * row + 1] = table[2 * kPairOfRow[row] + 1];
    }
    return pairs;
}

void ColourPairs::to_table(std::span<std::uint8_t, kColourTableSize> table) const {
    for (std::size_t row = 0; row < kShownKinds; ++row) {
        table[2 * kPairOfRow[row]] = bytes_[2 * row];
        table[2 * kPairOfRow[row] + 1] = bytes_[2 * row + 1];
    }
}

void ColourPairs::choose(int row, bool background, std::uint8_t colour) {
    std::uint8_t& o = or_mask_ref(row);
    if (background)
        o = static_cast<std::uint8_t>((o & 0x8F) | (colour & kForeground) << 4);
    else
        o = static_cast<std::uint8_t>((o & kBackground) | (colour & kForeground));
    and_mask_ref(row) = static_cast<std::uint8_t>((o ^ base()) & kBoldAndBlink);

    // A colour a row shares with normal text follows it from now on; one
    // that differs stays fixed.
    const std::uint8_t n = base();
    // Starts at 1 because row 0 is the reference: compared with itself it would lose its own
    // colours from the OR byte. Example for another row: normal text 0x17 and a row with AND 0x00,
    // OR 0x1E share background 1, so the row becomes AND 0xF8, OR 0x0E, which still gives 0x1E.
    for (int other = 1; other < kShownKinds; ++other) {
        const std::uint8_t d = attribute(other) ^ n;
        std::uint8_t new_and = kBoldAndBlink;
        std::uint8_t new_or = or_mask(other);
        if ((d & kBackground) == 0) {
            new_and |= kBackground;
            new_or &= static_cast<std::uint8_t>(~kBackground);
        }
        if ((d & kForeground) == 0) {
            new_and |= kForeground;
            new_or &= static_cast<std::uint8_t>(~kForeground);
        }
        and_mask_ref(other) = new_and;
        or_mask_ref(other) = new_or;
    }
    and_mask_ref(0) = 0;
}

void ColourPairs::toggle(int row, std::uint8_t bit) {
    if ((attribute(row) & bit) != 0) {
        and_mask_ref(row) ^= bit;
        or_mask_ref(row) &= static_cast<std::uint8_t>(~bit);
    } else {
        // The OR mask is applied last, so this sets the bit whatever the AND mask holds.
        or_mask_ref(row) |= bit;
    }
}

}  // namespace qx::ibmpc
