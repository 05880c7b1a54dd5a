#include "natives/filetools/printer_overlay_writer.h"

#include <algorithm>
#include <array>

#include "platform/best_effort.h"

namespace qx::filetools::overlay {

platform::FcbFileName with_type(const platform::FcbFileName& name, const char (&type)[4]) {
    platform::FcbFileName result = name;
    std::copy(type, type + 3, result.type.begin());
    return result;
}

namespace {

constexpr std::uint32_t kDirectoryRecord = 1;

// The temporary overlay: records written by number from 0, the directory
// assembled in the output record buffer.
class NewOverlay {
public:
    NewOverlay(platform::DosFiles& dos, const platform::FcbFileName& old_name) : dos_(dos) {
        fcb_.file_name = with_type(old_name, "$$$");
    }
    // A file that was not completed does not stay behind. The discard fails
    // only for an FCB that is not open.
    ~NewOverlay() {
        if (open_) platform::best_effort(dos_.discard(fcb_));
    }
    NewOverlay(const NewOverlay&) = delete;
    NewOverlay& operator=(const NewOverlay&) = delete;

    bool create() {
        fcb_.clear_bookkeeping();
        open_ = dos_.create(fcb_);
        return open_;
    }

    bool write_record(std::span<const std::uint8_t, platform::kRecordSize> record) {
        fcb_.random_record = next_record_;
        if (!dos_.random_write(fcb_, record)) return false;
        ++next_record_;
        return true;
    }

    // The directory, a byte at a time.
    bool put(std::uint8_t byte) {
        buffer_[filled_++] = byte;
        if (filled_ < buffer_.size()) return true;
        filled_ = 0;
        return write_record(buffer_);
    }
    // The rest of the last directory record is zeros; a directory that
    // ended on a record's end has no further record.
    bool end_directory() {
        if (filled_ == 0) return true;
        std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(filled_), buffer_.end(), 0);
        filled_ = 0;
        return write_record(buffer_);
    }

    // Puts what was written on the disk and closes the file, which takes its
    // name only then, whole; on failure there is none.
    bool close() {
        open_ = false;
        // On failure the save has failed already; what is left is only
        // clearing up after it.
        if (!dos_.commit(fcb_)) {
            platform::best_effort(dos_.discard(fcb_));
            return false;
        }
        if (dos_.close(fcb_)) return true;
        // It may have its name already, unconfirmed.
        platform::best_effort(dos_.remove(fcb_));
        return false;
    }
    // Deletes the closed file, after a failure that is told already.
    void discard() { platform::best_effort(dos_.remove(fcb_)); }

    const platform::Fcb& fcb() const { return fcb_; }

private:
    platform::DosFiles& dos_;
    platform::Fcb fcb_;
    bool open_ = false;
    std::uint32_t next_record_ = 0;
    std::array<std::uint8_t, platform::kRecordSize> buffer_{};
    std::size_t filled_ = 0;
};

// The new directory: the kept groups' entries, their zero bytes and code
// lengths, in the old directory's order, and a new end byte.
WriteResult copy_directory(OverlayReader& reader, const DriverTable& table, NewOverlay& out) {
    reader.start_stream(kDirectoryRecord);
    int entry = 0;
    std::uint8_t byte = 0;
    if (!reader.next(byte)) return WriteResult::cannot_read;
    while (byte != 0) {
        if (entry >= table.count()) return WriteResult::bad_overlay;
        const bool kept = table.keep(entry);
        do {
            if (entry >= table.count()) return WriteResult::bad_overlay;
            ++entry;
            for (std::size_t i = 0; i < kNameEntrySize; ++i) {
                if (i > 0 && !reader.next(byte)) return WriteResult::cannot_read;
                if (kept && !out.put(byte)) return WriteResult::cannot_store;
            }
            if (!reader.next(byte)) return WriteResult::cannot_read;
        } while (byte != 0);
        for (int i = 0; i < 3; ++i) {
            if (i > 0 && !reader.next(byte)) return WriteResult::cannot_read;
            if (kept && !out.put(byte)) return WriteResult::cannot_store;
        }
        if (!reader.next(byte)) return WriteResult::cannot_read;
    }
    if (entry != table.count()) return WriteResult::bad_overlay;
    if (!out.put(0) || !out.end_directory()) return WriteResult::cannot_store;
    return WriteResult::complete;
}

WriteResult copy_records(OverlayReader& reader, std::uint32_t from, std::uint32_t to, NewOverlay& out) {
    for (std::uint32_t record = from; record < to; ++record) {
        if (!reader.read_record(record)) return WriteResult::cannot_read;
        if (!out.write_record(reader.window())) return WriteResult::cannot_store;
    }
    return WriteResult::complete;
}

// The kept groups' code in directory order; the last group of the old
// overlay runs to its end.
WriteResult copy_code(OverlayReader& reader, const DriverTable& table, std::uint32_t old_records, NewOverlay& out) {
    for (int entry = 0; entry < table.count(); ++entry) {
        if (!table.begins_group(entry) || !table.keep(entry)) continue;
        int next = entry + 1;
        while (next < table.count() && !table.begins_group(next)) ++next;
        const std::uint32_t end = next < table.count() ? table.start(next) : old_records;
        const WriteResult copied = copy_records(reader, table.start(entry), end, out);
        if (copied != WriteResult::complete) return copied;
    }
    return WriteResult::complete;
}

// The old overlay becomes the BAK file (in place of an older one) while it
// keeps its own name, then the new one replaces it under that name in one
// step: the overlay's name holds a whole overlay all along.
WriteResult put_in_place(platform::DosFiles& dos, const platform::Fcb& old, NewOverlay& out) {
    const platform::FcbFileName backup = with_type(old.file_name, "BAK");
    if (!dos.keep_as_backup(old, backup)) {
        out.discard();
        return WriteResult::not_renamed;
    }
    if (!dos.replace_with(out.fcb(), old.file_name)) {
        out.discard();
        return WriteResult::backup_only;
    }
    // The new names, too, must reach the disk.
    return dos.commit_folder(old.file_name) ? WriteResult::complete : WriteResult::names_not_committed;
}

}  // namespace

WriteResult write_new_overlay(platform::DosFiles& dos, OverlayReader& old, std::uint32_t old_records,
                              const DriverTable& table) {
    NewOverlay out(dos, old.fcb().file_name);
    if (!out.create()) return WriteResult::cannot_create;
    // Record 0 and the directory, then the code after the new directory.
    WriteResult result = copy_records(old, 0, 1, out);
    if (result == WriteResult::complete) result = copy_directory(old, table, out);
    if (result == WriteResult::complete) result = copy_code(old, table, old_records, out);
    if (result != WriteResult::complete) return result;
    if (!out.close()) return WriteResult::cannot_store;
    old.close();
    return put_in_place(dos, old.fcb(), out);
}

}  // namespace qx::filetools::overlay
