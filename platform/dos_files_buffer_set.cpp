/*
 * Records which host file each slot has open and flags the slots that share one, so that a call on
 * an unshared slot skips the search in settle. The flags are worked out again whenever a slot
 * opens or closes.
 */
#include "platform/dos_files_buffer_set.h"

namespace qx::platform {

void OpenFileBuffers::opened(int slot, int descriptor, host_io::FileIdentity file, bool buffered) {
    const auto index = static_cast<std::size_t>(slot);
    if (buffered) {
        buffers_[index].attach(descriptor, host_io::is_writable(descriptor));
    } else {
        buffers_[index].detach();
    }
    files_[index] = file;
    find_shared_files();
}

bool OpenFileBuffers::closing(int slot) {
    const auto index = static_cast<std::size_t>(slot);
    // This must precede detach, which would drop the pending records and clear the failure flag.
    const bool written = buffers_[index].write_out();
    buffers_[index].detach();
    files_[index].reset();
    find_shared_files();
    return written;
}

bool OpenFileBuffers::settle(host_io::FileIdentity file, std::optional<int> except) {
    bool written = true;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const auto index = static_cast<std::size_t>(slot);
        // Without an exception no slot equals the empty optional, and a free slot matches no file.
        if (slot == except || files_[index] != file) continue;
        // A slot whose write-out failed before is no failure of this call.
        RecordBuffer& buffer = buffers_[index];
        // A failure does not stop the loop; the remaining slots are still settled.
        if (buffer.holds_writes() && !buffer.write_out()) written = false;
        buffer.forget_read_ahead();
    }
    return written;
}

void OpenFileBuffers::write_out_all() {
    for (RecordBuffer& buffer : buffers_) buffer.write_out();
}

void OpenFileBuffers::find_shared_files() {
    for (std::size_t i = 0; i < files_.size(); ++i) {
        shares_file_[i] = false;
        // The test of files_[i] keeps two free slots from counting as sharing a file.
        for (std::size_t j = 0; j < files_.size() && files_[i]; ++j) {
            if (j != i && files_[j] == files_[i]) shares_file_[i] = true;
        }
    }
}

}  // namespace qx::platform
