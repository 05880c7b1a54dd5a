#include "platform/dos_files_open_table.h"

#include <unistd.h>

#include <cstddef>

namespace qx::platform {

namespace {

// Reserved bytes of an open FCB: a tag, the slot number, the generation
// (little endian) and a check byte over the first seven.
constexpr std::uint8_t kTag = 0x51;
constexpr std::size_t kSlotByte = 1;
constexpr std::size_t kGenerationByte = 2;
constexpr std::size_t kCheckByte = 7;

std::uint8_t check_of(const std::array<std::uint8_t, 8>& reserved) {
    std::uint8_t check = 0xA5;
    for (std::size_t i = 0; i < kCheckByte; ++i) check = static_cast<std::uint8_t>(check ^ reserved[i]);
    return check;
}

}  // namespace

OpenFileTable::~OpenFileTable() {
    for (int slot = 0; slot < kSlotCount; ++slot) close_slot(slot);
}

std::optional<int> OpenFileTable::take_slot(int descriptor, Owner owner) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        Slot& entry = slots_[static_cast<std::size_t>(slot)];
        if (entry.owner != Owner::none) continue;
        ++last_generation_;
        if (last_generation_ == 0) ++last_generation_;
        entry = Slot{descriptor, owner, last_generation_};
        return slot;
    }
    ::close(descriptor);
    return std::nullopt;
}

bool OpenFileTable::attach(Fcb& fcb, int descriptor) {
    const std::optional<int> slot = take_slot(descriptor, Owner::fcb);
    if (!slot) return false;
    const std::uint32_t generation = slots_[static_cast<std::size_t>(*slot)].generation;
    fcb.reserved.fill(0);
    fcb.reserved[0] = kTag;
    fcb.reserved[kSlotByte] = static_cast<std::uint8_t>(*slot);
    for (std::size_t i = 0; i < 4; ++i) {
        fcb.reserved[kGenerationByte + i] = static_cast<std::uint8_t>(generation >> (8 * i));
    }
    fcb.reserved[kCheckByte] = check_of(fcb.reserved);
    return true;
}

std::optional<FileHandle> OpenFileTable::attach_handle(int descriptor) {
    const std::optional<int> slot = take_slot(descriptor, Owner::handle);
    if (!slot) return std::nullopt;
    return kFirstHandle + *slot;
}

std::optional<int> OpenFileTable::fcb_slot(const Fcb& fcb) const {
    const auto& reserved = fcb.reserved;
    if (reserved[0] != kTag || reserved[kCheckByte] != check_of(reserved)) return std::nullopt;
    const int slot = reserved[kSlotByte];
    if (slot >= kSlotCount) return std::nullopt;
    std::uint32_t generation = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        generation |= static_cast<std::uint32_t>(reserved[kGenerationByte + i]) << (8 * i);
    }
    const Slot& entry = slots_[static_cast<std::size_t>(slot)];
    if (entry.owner != Owner::fcb || entry.generation != generation) return std::nullopt;
    return slot;
}

std::optional<int> OpenFileTable::handle_slot(FileHandle handle) const {
    if (handle < kFirstHandle || handle >= kFirstHandle + kSlotCount) return std::nullopt;
    const int slot = handle - kFirstHandle;
    if (slots_[static_cast<std::size_t>(slot)].owner != Owner::handle) return std::nullopt;
    return slot;
}

std::optional<int> OpenFileTable::descriptor(const Fcb& fcb) const {
    const std::optional<int> slot = fcb_slot(fcb);
    if (!slot) return std::nullopt;
    return slots_[static_cast<std::size_t>(*slot)].descriptor;
}

std::optional<int> OpenFileTable::descriptor(FileHandle handle) const {
    const std::optional<int> slot = handle_slot(handle);
    if (!slot) return std::nullopt;
    return slots_[static_cast<std::size_t>(*slot)].descriptor;
}

bool OpenFileTable::close_slot(int slot) {
    Slot& entry = slots_[static_cast<std::size_t>(slot)];
    if (entry.owner == Owner::none) return false;
    // Linux frees the descriptor even when close reports an error, so the
    // slot is free either way.
    const bool closed = ::close(entry.descriptor) == 0;
    entry = Slot{};
    return closed;
}

bool OpenFileTable::close(const Fcb& fcb) {
    const std::optional<int> slot = fcb_slot(fcb);
    return slot && close_slot(*slot);
}

bool OpenFileTable::close(FileHandle handle) {
    const std::optional<int> slot = handle_slot(handle);
    return slot && close_slot(*slot);
}

}  // namespace qx::platform
