// The record buffers of the open-file slots, and what keeps them true to
// each other when several slots are open on one file: before a call works on
// a slot, every other slot on the same file writes out what it buffers and
// forgets its read-ahead, so that only the slot in use ever buffers anything
// of a file. Slots of handles, which are not buffered, take part too.
#pragma once

#include <array>
#include <optional>

#include "platform/dos_files.h"
#include "platform/dos_files_buffer.h"
#include "platform/dos_files_host_io.h"

namespace qx::platform {

class OpenFileBuffers {
public:
    static constexpr int kSlotCount = DosFiles::kOpenFileSlots;

    RecordBuffer& of(int slot) { return buffers_[static_cast<std::size_t>(slot)]; }

    // A slot newly taken by a descriptor of `file`; `buffered` for an FCB's.
    void opened(int slot, int descriptor, host_io::FileIdentity file, bool buffered);
    // Writes out what the slot buffers and lets it go; false when a
    // write-out failed, now or before.
    bool closing(int slot);

    // Writes out and forgets what the slots on `file` buffer, all but the
    // excepted one; false when a write-out fails.
    bool settle(host_io::FileIdentity file, std::optional<int> except = std::nullopt);
    // Settles the slot's file for a call on the slot.
    bool settle_others(int slot) {
        const auto index = static_cast<std::size_t>(slot);
        return !shares_file_[index] || settle(*files_[index], slot);
    }

    // Writes out every slot, when nothing is left to report a failure to.
    void write_out_all();

private:
    void find_shared_files();

    std::array<RecordBuffer, kSlotCount> buffers_;
    std::array<std::optional<host_io::FileIdentity>, kSlotCount> files_;
    std::array<bool, kSlotCount> shares_file_{};  // another slot is open on the same file
};

}  // namespace qx::platform
