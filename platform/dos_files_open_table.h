// The open files: a fixed table of host descriptors. An FCB names its slot in
// its reserved bytes together with the slot's generation, so that a stale or
// forged FCB names no live slot; a handle is a slot number offset past the
// five standard handles of DOS.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/dos_files.h"
#include "platform/fcb.h"

namespace qx::platform {

class OpenFileTable {
public:
    static constexpr int kSlotCount = DosFiles::kOpenFileSlots;
    static constexpr FileHandle kFirstHandle = 5;

    OpenFileTable() = default;
    ~OpenFileTable();
    OpenFileTable(const OpenFileTable&) = delete;
    OpenFileTable& operator=(const OpenFileTable&) = delete;

    // Takes over the descriptor: records it in the FCB's reserved bytes, or
    // gives its handle. When the table is full the descriptor is closed and
    // the result is a failure.
    bool attach(Fcb& fcb, int descriptor);
    std::optional<FileHandle> attach_handle(int descriptor);

    // The descriptor of a live slot, or nullopt.
    std::optional<int> descriptor(const Fcb& fcb) const;
    std::optional<int> descriptor(FileHandle handle) const;

    // Closes the descriptor and frees the slot; false when the name is no
    // live slot or the host reported an error (the slot is freed then too).
    bool close(const Fcb& fcb);
    bool close(FileHandle handle);

private:
    enum class Owner : std::uint8_t { none, fcb, handle };
    struct Slot {
        int descriptor = -1;
        Owner owner = Owner::none;
        std::uint32_t generation = 0;
    };

    std::optional<int> take_slot(int descriptor, Owner owner);
    std::optional<int> fcb_slot(const Fcb& fcb) const;
    std::optional<int> handle_slot(FileHandle handle) const;
    bool close_slot(int slot);

    std::array<Slot, kSlotCount> slots_{};
    std::uint32_t last_generation_ = 0;
};

}  // namespace qx::platform
