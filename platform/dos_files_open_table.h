// The open files: a fixed table of host descriptors. An FCB names its slot in
// its reserved bytes together with the slot's generation, so that a stale or
// forged FCB names no live slot; a handle is a slot number offset past the
// five standard handles of DOS.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>

#include "platform/dos_files.h"
#include "platform/fcb.h"

namespace qx::platform {

class OpenFileTable {
public:
    static constexpr int kSlotCount = DosFiles::kOpenFileSlots;
    static constexpr FileHandle kFirstHandle = 5;
    static constexpr std::size_t kSlotByte = 1;  // of an FCB's reserved bytes

    OpenFileTable() = default;
    ~OpenFileTable();
    OpenFileTable(const OpenFileTable&) = delete;
    OpenFileTable& operator=(const OpenFileTable&) = delete;

    // Takes over the descriptor: records it in the FCB's reserved bytes, or
    // gives its handle. When the table is full the descriptor is closed and
    // the result is a failure.
    bool attach(Fcb& fcb, int descriptor);
    std::optional<FileHandle> attach_handle(int descriptor);

    // The live slot an FCB or a handle names (0 to kSlotCount - 1), or nullopt.
    // (Inline: it is on the path of every record read and written.)
    std::optional<int> slot_of(const Fcb& fcb) const {
        const std::size_t slot = fcb.reserved[kSlotByte];
        if (slot >= slots_.size()) return std::nullopt;
        const Slot& entry = slots_[slot];
        // The eight bytes compared as one word.
        const bool marked = std::bit_cast<std::uint64_t>(entry.mark) == std::bit_cast<std::uint64_t>(fcb.reserved);
        if (entry.owner != Owner::fcb || !marked) return std::nullopt;
        return static_cast<int>(slot);
    }
    std::optional<int> slot_of(FileHandle handle) const;

    // The descriptor of a live slot, or nullopt.
    std::optional<int> descriptor(const Fcb& fcb) const;
    std::optional<int> descriptor(FileHandle handle) const;

    // The descriptor of a live slot by its number, and whether an FCB owns it.
    std::optional<int> descriptor_of_slot(int slot) const {
        const Slot& entry = slots_[static_cast<std::size_t>(slot)];
        if (entry.owner == Owner::none) return std::nullopt;
        return entry.descriptor;
    }
    bool is_fcb_slot(int slot) const { return slots_[static_cast<std::size_t>(slot)].owner == Owner::fcb; }

    // Puts another descriptor in a live slot, closing the one it had (the
    // slot's file is now a private copy).
    void swap_descriptor(int slot, int descriptor);

    // Closes the descriptor and frees the slot; false when the name is no
    // live slot or the host reported an error (the slot is freed then too).
    bool close(const Fcb& fcb);
    bool close(FileHandle handle);

private:
    enum class Owner : std::uint8_t { none, fcb, handle };
    struct Slot {
        int descriptor = -1;
        Owner owner = Owner::none;
        std::array<std::uint8_t, 8> mark{};  // what an FCB open on it holds in its reserved bytes
    };

    std::optional<int> take_slot(int descriptor, Owner owner);
    bool close_slot(int slot);

    std::array<Slot, kSlotCount> slots_{};
    std::uint32_t last_generation_ = 0;
};

}  // namespace qx::platform
