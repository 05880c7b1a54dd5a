/*
 * Hands out slots for host descriptors and finds them again from an FCB's reserved bytes or from a
 * handle number. Opening goes through take_slot, which stamps the slot with a fresh mark; an FCB
 * gets a copy of that mark, a handle just the slot number plus an offset. Later calls resolve the
 * name with slot_of before they touch a descriptor. The table owns the descriptors it holds and
 * closes them in close_slot, in swap_descriptor or at destruction.
 */
#include "platform/dos_files_open_table.h"

#include <unistd.h>

#include <cstddef>

namespace qx::platform {

namespace {

// Reserved bytes of an open FCB: a tag, the slot number, the generation
// (little endian), a zero and a check byte over the first seven. An FCB
// names a live slot when its reserved bytes are the slot's mark exactly.
constexpr std::uint8_t kTag = 0x51;
constexpr std::size_t kGenerationByte = 2;
constexpr std::size_t kCheckByte = 7;

// Slot 3 with generation 1 gives 51 03 01 00 00 00 00 in hex, and the check byte is A5 ^ 51 ^ 03 ^
// 01 = F6.
std::array<std::uint8_t, 8> mark_of(int slot, std::uint32_t generation) {
    std::array<std::uint8_t, 8> mark{};
    mark[0] = kTag;
    mark[OpenFileTable::kSlotByte] = static_cast<std::uint8_t>(slot);
    for (std::size_t i = 0; i < 4; ++i) mark[kGenerationByte + i] = static_cast<std::uint8_t>(generation >> (8 * i));
    std::uint8_t check = 0xA5;
    for (std::size_t i = 0; i < kCheckByte; ++i) check = static_cast<std::uint8_t>(check ^ mark[i]);
    mark[kCheckByte] = check;
    return mark;
}

}  // namespace

OpenFileTable::~OpenFileTable() {
    // Free slots are passed over by close_slot itself; close errors are dropped here.
    for (int slot = 0; slot < kSlotCount; ++slot) close_slot(slot);
}

std::optional<int> OpenFileTable::take_slot(int descriptor, Owner owner) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        Slot& entry = slots_[static_cast<std::size_t>(slot)];
        if (entry.owner != Owner::none) continue;
        // The counter is shared by the whole table and moves on with every slot taken, so a reused
        // slot gets a new mark and an FCB left from its earlier file no longer matches. After
        // 4294967295 it wraps, and 0 is skipped.
        ++last_generation_;
        if (last_generation_ == 0) ++last_generation_;
        entry = Slot{descriptor, owner, mark_of(slot, last_generation_)};
        return slot;
    }
    ::close(descriptor);
    return std::nullopt;
}

bool OpenFileTable::attach(Fcb& fcb, int descriptor) {
    const std::optional<int> slot = take_slot(descriptor, Owner::fcb);
    if (!slot) return false;
    // Must follow any clear_bookkeeping on the FCB, which would zero the mark and lose the slot.
    // When the table is full the FCB is left as it was.
    fcb.reserved = slots_[static_cast<std::size_t>(*slot)].mark;
    return true;
}

std::optional<FileHandle> OpenFileTable::attach_handle(int descriptor) {
    const std::optional<int> slot = take_slot(descriptor, Owner::handle);
    if (!slot) return std::nullopt;
    return kFirstHandle + *slot;
}

std::optional<int> OpenFileTable::slot_of(FileHandle handle) const {
    // Tested before the subtraction is used as an index: handle 4 would give slot -1.
    if (handle < kFirstHandle || handle >= kFirstHandle + kSlotCount) return std::nullopt;
    const int slot = handle - kFirstHandle;
    if (slots_[static_cast<std::size_t>(slot)].owner != Owner::handle) return std::nullopt;
    return slot;
}

// Owner and mark stay, so the FCB or handle that names the slot remains valid. The slot number is
// not checked.
void OpenFileTable::swap_descriptor(int slot, int descriptor) {
    Slot& entry = slots_[static_cast<std::size_t>(slot)];
    if (entry.descriptor >= 0) ::close(entry.descriptor);
    entry.descriptor = descriptor;
}

std::optional<int> OpenFileTable::descriptor(const Fcb& fcb) const {
    const std::optional<int> slot = slot_of(fcb);
    if (!slot) return std::nullopt;
    return slots_[static_cast<std::size_t>(*slot)].descriptor;
}

std::optional<int> OpenFileTable::descriptor(FileHandle handle) const {
    const std::optional<int> slot = slot_of(handle);
    if (!slot) return std::nullopt;
    return slots_[static_cast<std::size_t>(*slot)].descriptor;
}

bool OpenFileTable::close_slot(int slot) {
    Slot& entry = slots_[static_cast<std::size_t>(slot)];
    if (entry.owner == Owner::none) return false;
    // Linux frees the descriptor even when close reports an error, so the
    // slot is free either way.
    const bool closed = ::close(entry.descriptor) == 0;
    // Resetting the owner to none makes a second close of the same name return false instead of
    // closing a descriptor number the host may have reused.
    entry = Slot{};
    return closed;
}

// The FCB keeps its reserved bytes, which from now on match no live slot.
bool OpenFileTable::close(const Fcb& fcb) {
    const std::optional<int> slot = slot_of(fcb);
    return slot && close_slot(*slot);
}

bool OpenFileTable::close(FileHandle handle) {
    const std::optional<int> slot = slot_of(handle);
    return slot && close_slot(*slot);
}

}  // namespace qx::platform
