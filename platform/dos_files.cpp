#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <limits>

#include "platform/best_effort.h"
#include "platform/dos_files_buffer_set.h"
#include "platform/dos_files_folder.h"
#include "platform/dos_files_host_io.h"
#include "platform/dos_files_names.h"
#include "platform/dos_files_open_table.h"
#include "platform/file_replacement.h"
#include "platform/stop_signals.h"
#include "platform/termination.h"

namespace qx::platform {

namespace {

constexpr std::uint32_t kMaxFcbValue = std::numeric_limits<std::uint32_t>::max();

// The help file's name, which falls back to the copy that comes with the
// program when the current drive has none.

std::uint32_t clamp_to_fcb(std::uint64_t value) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, kMaxFcbValue));
}

std::uint64_t record_offset(const Fcb& fcb) { return static_cast<std::uint64_t>(fcb.random_record) * kRecordSize; }

// Random reads and writes leave the sequential position (a block of 128
// records, a record in it) at the random record, as DOS does.
constexpr std::uint32_t kRecordsPerBlock = 128;

void follow_random_record(Fcb& fcb) {
    fcb.current_block = static_cast<std::uint16_t>(fcb.random_record / kRecordsPerBlock);
    fcb.current_record = static_cast<std::uint8_t>(fcb.random_record % kRecordsPerBlock);
}

bool same_name(const FcbFileName& a, const FcbFileName& b) { return a.name == b.name && a.type == b.type; }

// Renames without ever replacing an entry that is already there.
bool rename_no_replace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without RENAME_NOREPLACE: check first.
    struct stat info {};
    if (lstat(to.c_str(), &info) == 0 || errno != ENOENT) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Another open of the file a descriptor has open, with other access: the
// copy of a file that a write-only handle writes is read through one, and the
// copy is written through one, so that the handle still cannot read.
std::optional<int> reopened(int descriptor, int access) {
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    const int other = ::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY);
    if (other < 0) return std::nullopt;
    return other;
}

bool is_write_only(int descriptor) {
    const int flags = ::fcntl(descriptor, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) == O_WRONLY;
}

int open_flags(HandleAccess access) {
    switch (access) {
    case HandleAccess::read: return O_RDONLY;
    case HandleAccess::write: return O_WRONLY;
    case HandleAccess::read_write: return O_RDWR;
    }
    return O_RDONLY;
}

}  // namespace

struct DosFiles::Impl {
    std::array<std::optional<std::string>, kDriveCount> folders;
    int current_drive = 0;
    std::optional<BundledFile> bundled_file;
    ServiceCalls own_calls;
    ServiceCalls* calls = &own_calls;
    OpenFileTable table;
    OpenFileBuffers buffers;
    // The DOS name of the file each slot has open, for the fault plan.
    std::array<FcbFileName, kOpenFileSlots> slot_names{};
    // What each slot writes. A file created is written whole under a
    // temporary name and takes its name at the close; a file opened is
    // copied at its first write and the copy takes its name at the close.
    // A slot whose write failed takes nothing at the close.
    struct SlotWrite {
        std::string path;  // the host file the slot has open, "" for none
        std::optional<FileReplacement> replacement;
        bool copy_decided = false;  // written: the copy made, or in place
        bool failed = false;
        bool unflushed = false;               // written since the last commit
        bool only_under_a_free_name = false;  // never replaces a file that appeared meanwhile
    };
    std::array<SlotWrite, kOpenFileSlots> slot_writes{};
    // Drives whose folder has had a file created, deleted or renamed since
    // it was last flushed.
    std::array<bool, kDriveCount> folder_changed{};
    // The lock on the program file, held until the run ends.
    int lock_descriptor = -1;

    Impl() = default;
    // Files the run left open still get what was written to them in place;
    // what was to replace a file is abandoned (the old file stays).
    ~Impl() {
        buffers.write_out_all();
        for (SlotWrite& write : slot_writes) write.replacement.reset();
        if (lock_descriptor >= 0) ::close(lock_descriptor);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Counts a call of the service, on the file of that DOS name when there
    // is one; true when the fault plan fails it. A termination signal ends
    // the run at the next service call that may throw.
    bool injected_fault(FileService service, const FcbFileName* file = nullptr) { return calls->fails(service, file); }
    static void end_run_on_stop_signal() {
        if (const int signal_number = stop_signals::pending(); signal_number != 0)
            terminate_program(128 + signal_number);
    }

    // The DOS name of the file that a name with "?" opens, for the fault
    // plan; looked up only when the plan has items of single files.
    FcbFileName designated_name(const FcbFileName& name) const {
        if (!calls->names_files() || !dos_names::has_wildcard(name)) return name;
        const std::string* drive_folder = folder(name.drive);
        if (!drive_folder) return name;
        const std::optional<dos_folder::Entry> entry = dos_folder::first_match(*drive_folder, name);
        if (!entry) return name;
        FcbFileName found = entry->dos_name;
        found.drive = name.drive;
        return found;
    }

    const FcbFileName* name_of_slot(std::optional<int> slot) const {
        return slot ? &slot_names[static_cast<std::size_t>(*slot)] : nullptr;
    }

    // The drive index (0 = A) of a drive byte, or nullopt past P.
    std::optional<std::size_t> drive_index(std::uint8_t drive_byte) const {
        const int drive = drive_byte == 0 ? current_drive : drive_byte - 1;
        if (drive < 0 || drive >= kDriveCount) return std::nullopt;
        return static_cast<std::size_t>(drive);
    }

    void note_folder_changed(std::uint8_t drive_byte) {
        if (const std::optional<std::size_t> drive = drive_index(drive_byte)) folder_changed[*drive] = true;
    }

    // Flushes the drive's folder when it has changed since it was last flushed.
    bool flush_changed_folder(std::uint8_t drive_byte) {
        const std::optional<std::size_t> drive = drive_index(drive_byte);
        const std::string* drive_folder = folder(drive_byte);
        if (!drive || !drive_folder) return false;
        if (!folder_changed[*drive]) return true;
        if (!host_io::sync_folder(*drive_folder)) return false;
        folder_changed[*drive] = false;
        return true;
    }

    bool is_current_drive(std::uint8_t drive_byte) const { return drive_byte == 0 || drive_byte == current_drive + 1; }

    // The folder of drive byte 0 (current), 1 (A) ... 16 (P); nullptr when
    // the drive has no disk. An empty folder name is no disk either: it would
    // put the drive's files at the root of the host.
    const std::string* folder(std::uint8_t drive_byte) const {
        const int drive = drive_byte == 0 ? current_drive : drive_byte - 1;
        if (drive < 0 || drive >= kDriveCount) return nullptr;
        const std::optional<std::string>& folder = folders[static_cast<std::size_t>(drive)];
        return folder && !folder->empty() ? &*folder : nullptr;
    }

    // The host path of the first visible file the name matches.
    std::optional<std::string> find(const FcbFileName& name) const {
        const std::string* drive_folder = folder(name.drive);
        if (!drive_folder) return std::nullopt;
        const std::optional<dos_folder::Entry> entry = dos_folder::first_match(*drive_folder, name);
        if (!entry) return std::nullopt;
        return dos_folder::path_in(*drive_folder, entry->host_name);
    }

    // Opens the file the name designates read-write, else read-only, with its
    // host path. When the current drive has no file of the bundled file's
    // name, the bundled one opens read-only instead (its path is not given:
    // it is never written).
    std::optional<int> open_existing(const FcbFileName& name, std::string& opened_path) const {
        opened_path.clear();
        if (const std::optional<std::string> path = find(name)) {
            opened_path = *path;
            if (const std::optional<int> descriptor = host_io::open_regular(*path, O_RDWR)) return descriptor;
            return host_io::open_regular(*path, O_RDONLY);
        }
        if (bundled_file && is_current_drive(name.drive) && same_name(name, bundled_file->name)) {
            return host_io::open_regular(bundled_file->path, O_RDONLY);
        }
        return std::nullopt;
    }

    // Prepares writing the file the name designates anew, or a new one with
    // the upper-case name: a replacement whose descriptor is opened
    // read-write. A name that no regular file holds but something else does
    // (a folder, a FIFO) is refused, as a create would be.
    std::optional<FileReplacement> begin_new_file(const FcbFileName& name) const {
        const std::string* drive_folder = folder(name.drive);
        if (!drive_folder || dos_names::has_wildcard(name)) return std::nullopt;
        const std::optional<std::string> new_host_name = dos_names::host_name_for_new_file(name);
        if (!new_host_name) return std::nullopt;
        std::optional<std::string> path = find(name);
        if (!path) {
            path = dos_folder::path_in(*drive_folder, *new_host_name);
            struct stat info {};
            if (::stat(path->c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return std::nullopt;
        }
        std::optional<FileReplacement> replacement = FileReplacement::begin(*path, OldBytes::dropped);
        if (!replacement || replacement->way() == WriteWay::straight_through || replacement->descriptor() < 0)
            return std::nullopt;
        return replacement;
    }

    // The slot's file is about to be written: a file opened (not created) is
    // first copied under a temporary name, and the slot goes on in the copy,
    // at the same place. Counted as a create; false when it fails.
    bool before_first_write(int slot) {
        SlotWrite& write = slot_writes[static_cast<std::size_t>(slot)];
        write.unflushed = true;
        if (write.copy_decided) return !write.failed;
        write.copy_decided = true;
        const std::optional<int> descriptor = table.descriptor_of_slot(slot);
        if (!descriptor || write.path.empty() || !host_io::is_writable(*descriptor)) return true;
        if (injected_fault(FileService::create, &slot_names[static_cast<std::size_t>(slot)])) {
            write.failed = true;
            return false;
        }
        if (!buffers.of(slot).write_out()) {
            write.failed = true;
            return false;
        }
        const bool write_only = is_write_only(*descriptor);
        const std::optional<int> reader = write_only ? reopened(*descriptor, O_RDONLY) : std::nullopt;
        if (write_only && !reader) {
            write.failed = true;
            return false;
        }
        std::optional<FileReplacement> replacement =
            FileReplacement::begin(write.path, OldBytes::kept, reader.value_or(*descriptor));
        if (reader) ::close(*reader);
        if (!replacement) {
            write.failed = true;
            return false;
        }
        if (replacement->way() != WriteWay::replace) return true;
        const off_t position = ::lseek(*descriptor, 0, SEEK_CUR);
        int copy = replacement->release_descriptor();
        if (write_only) {
            const std::optional<int> writer = reopened(copy, O_WRONLY);
            ::close(copy);
            if (!writer) {
                write.failed = true;
                return false;
            }
            copy = *writer;
        }
        if (position > 0) ::lseek(copy, position, SEEK_SET);
        const std::optional<host_io::FileIdentity> file = host_io::identity_of(copy);
        table.swap_descriptor(slot, copy);
        buffers.opened(slot, copy, file.value_or(host_io::FileIdentity{}), table.is_fcb_slot(slot));
        write.replacement = std::move(replacement);
        return true;
    }

    // A slot is closed: what it was to replace takes its name, or is
    // abandoned when a write failed, the close failed or a termination
    // signal has come. The rename counts as a rename and the flush of the
    // folder after it as a sync, both of the file's DOS name.
    bool finish_slot(int slot, bool closed_well) {
        SlotWrite& write = slot_writes[static_cast<std::size_t>(slot)];
        std::optional<FileReplacement> replacement = std::move(write.replacement);
        const bool ok = closed_well && !write.failed;
        const FcbFileName name = slot_names[static_cast<std::size_t>(slot)];
        const auto existing =
            write.only_under_a_free_name ? FileReplacement::Existing::kept : FileReplacement::Existing::replaced;
        write = SlotWrite{};
        if (!replacement) return ok;
        if (!ok) return false;
        if (stop_signals::pending() != 0) {
            // A termination signal has come: the new file is abandoned and the
            // old one stays. The run ends here, as at any other service, and
            // does not go on to tell of a failed write that never happened;
            // while the stack unwinds for another reason, the close just fails.
            replacement.reset();
            if (std::uncaught_exceptions() == 0) end_run_on_stop_signal();
            return false;
        }
        if (injected_fault(FileService::rename, &name) || !replacement->rename_into_place(existing)) return false;
        if (!injected_fault(FileService::sync, &name) && replacement->flush_folder()) return true;
        // The new name is not known to be on the disk: the old file goes back.
        // The close fails either way, and whoever wrote the file reads back
        // what its name holds.
        best_effort(replacement->undo_rename());
        return false;
    }

    // Before a slot's descriptor is closed: what is to replace a file and was
    // not committed still reaches the disk before the rename.
    bool flush_before_close(int slot) {
        const SlotWrite& write = slot_writes[static_cast<std::size_t>(slot)];
        if (!write.replacement || !write.unflushed || write.failed) return true;
        const std::optional<int> descriptor = table.descriptor_of_slot(slot);
        return descriptor && host_io::sync_file(*descriptor);
    }

    // The slot's write failed: its replacement will be abandoned.
    bool note_failure(int slot, bool succeeded) {
        if (!succeeded) slot_writes[static_cast<std::size_t>(slot)].failed = true;
        return succeeded;
    }

    // The file an open descriptor is, once the slots on it have written out
    // what they buffer, so that its size and bytes are all that was written.
    std::optional<host_io::FileIdentity> settled_file_of(int descriptor) {
        const std::optional<host_io::FileIdentity> file = host_io::identity_of(descriptor);
        if (!file || !buffers.settle(*file)) return std::nullopt;
        return file;
    }

    bool attach_opened(Fcb& fcb, std::optional<int> descriptor, const FcbFileName& name, std::string path,
                       std::optional<FileReplacement> replacement = std::nullopt) {
        if (!descriptor) return false;
        const std::optional<host_io::FileIdentity> file = settled_file_of(*descriptor);
        if (!file) {
            ::close(*descriptor);
            return false;
        }
        const std::uint32_t size = clamp_to_fcb(host_io::size_of(*descriptor).value_or(0));
        if (!table.attach(fcb, *descriptor)) return false;
        const int slot = *table.slot_of(fcb);
        buffers.opened(slot, *descriptor, *file, true);
        slot_names[static_cast<std::size_t>(slot)] = name;
        take_slot_write(slot, std::move(path), std::move(replacement));
        fcb.record_size = kRecordSize;
        fcb.file_size = size;
        fcb.current_block = 0;
        fcb.current_record = 0;
        return true;
    }

    void take_slot_write(int slot, std::string path, std::optional<FileReplacement> replacement) {
        SlotWrite& write = slot_writes[static_cast<std::size_t>(slot)];
        write = SlotWrite{};
        write.path = std::move(path);
        // A file created is written from its start: nothing to copy.
        write.copy_decided = replacement.has_value();
        if (replacement && replacement->way() == WriteWay::replace) write.replacement = std::move(replacement);
    }

    std::optional<FileHandle> attach_handle(std::optional<int> descriptor, const FcbFileName& name, std::string path,
                                            std::optional<FileReplacement> replacement = std::nullopt) {
        if (!descriptor) return std::nullopt;
        const std::optional<host_io::FileIdentity> file = settled_file_of(*descriptor);
        if (!file) {
            ::close(*descriptor);
            return std::nullopt;
        }
        const std::optional<FileHandle> handle = table.attach_handle(*descriptor);
        if (!handle) return handle;
        const int slot = *table.slot_of(*handle);
        buffers.opened(slot, *descriptor, *file, false);
        slot_names[static_cast<std::size_t>(slot)] = name;
        take_slot_write(slot, std::move(path), std::move(replacement));
        return handle;
    }

    // The descriptor of a handle, once the FCBs open on its file have
    // written out what they buffer and forgotten what they read ahead.
    std::optional<int> settled_descriptor(FileHandle handle) {
        const std::optional<int> slot = table.slot_of(handle);
        if (!slot || !buffers.settle_others(*slot)) return std::nullopt;
        return table.descriptor(handle);
    }
};

DosFiles::DosFiles(DriveMap drives, FaultPlan faults) : impl_(std::make_unique<Impl>()) {
    impl_->own_calls = ServiceCalls(faults);
    set_up_drives(std::move(drives));
}

DosFiles::DosFiles(DriveMap drives, ServiceCalls& calls) : impl_(std::make_unique<Impl>()) {
    impl_->calls = &calls;
    set_up_drives(std::move(drives));
}

void DosFiles::set_up_drives(DriveMap drives) {
    impl_->folders = std::move(drives.folders);
    impl_->current_drive = drives.current_drive;
    impl_->bundled_file = std::move(drives.bundled_file);
    const int current = drives.current_drive;
    if (current >= 0 && current < kDriveCount && !impl_->folders[static_cast<std::size_t>(current)]) {
        impl_->folders[static_cast<std::size_t>(current)] = host_io::working_directory();
    }
}

DosFiles::~DosFiles() = default;

bool DosFiles::open(Fcb& fcb) {
    Impl::end_run_on_stop_signal();
    const FcbFileName name = impl_->designated_name(fcb.file_name);
    if (impl_->injected_fault(FileService::open, &name)) return false;
    std::string path;
    const std::optional<int> descriptor = impl_->open_existing(fcb.file_name, path);
    return impl_->attach_opened(fcb, descriptor, name, std::move(path));
}

bool DosFiles::create(Fcb& fcb) {
    Impl::end_run_on_stop_signal();
    if (impl_->injected_fault(FileService::create, &fcb.file_name)) return false;
    std::optional<FileReplacement> replacement = impl_->begin_new_file(fcb.file_name);
    if (!replacement) return false;
    const bool replaces = replacement->way() == WriteWay::replace;
    const int descriptor = replacement->release_descriptor();
    std::string path = replacement->final_path();
    if (!impl_->attach_opened(fcb, descriptor, fcb.file_name, std::move(path), std::move(replacement))) return false;
    // A file written in place is in the folder from now on; a replacement
    // is, once it is closed.
    if (!replaces) impl_->note_folder_changed(fcb.file_name.drive);
    return true;
}

bool DosFiles::close(Fcb& fcb) {
    // A failing close still closes the descriptor, so nothing leaks.
    const std::optional<int> slot = impl_->table.slot_of(fcb);
    const bool fails = impl_->injected_fault(FileService::close, impl_->name_of_slot(slot));
    const bool written = !slot || impl_->buffers.closing(*slot);
    const bool flushed = !slot || !written || impl_->flush_before_close(*slot);
    const bool closed = impl_->table.close(fcb);
    if (!slot) return false;
    return impl_->finish_slot(*slot, written && flushed && closed && !fails);
}

bool DosFiles::discard(Fcb& fcb) {
    const std::optional<int> slot = impl_->table.slot_of(fcb);
    if (!slot) return false;
    impl_->note_failure(*slot, false);
    impl_->buffers.closing(*slot);
    impl_->table.close(fcb);
    impl_->finish_slot(*slot, false);
    return true;
}

bool DosFiles::remove(const Fcb& fcb) {
    if (impl_->injected_fault(FileService::remove, &fcb.file_name)) return false;
    if (dos_names::has_wildcard(fcb.file_name)) return false;
    const std::optional<std::string> path = impl_->find(fcb.file_name);
    if (!path || ::unlink(path->c_str()) != 0) return false;
    impl_->note_folder_changed(fcb.file_name.drive);
    return true;
}

bool DosFiles::rename(const Fcb& from, const FcbFileName& to) {
    if (impl_->injected_fault(FileService::rename, &from.file_name)) return false;
    FcbFileName target = to;
    target.drive = from.file_name.drive;  // a rename stays on its drive
    if (dos_names::has_wildcard(from.file_name) || dos_names::has_wildcard(target)) return false;
    const std::string* drive_folder = impl_->folder(target.drive);
    const std::optional<std::string> new_host_name = dos_names::host_name_for_new_file(target);
    if (!drive_folder || !new_host_name || impl_->find(target)) return false;
    const std::optional<std::string> path = impl_->find(from.file_name);
    if (!path || !rename_no_replace(*path, dos_folder::path_in(*drive_folder, *new_host_name))) return false;
    impl_->note_folder_changed(target.drive);
    return true;
}

bool DosFiles::keep_as_backup(const Fcb& file, const FcbFileName& backup) {
    if (impl_->injected_fault(FileService::rename, &file.file_name)) return false;
    FcbFileName target = backup;
    target.drive = file.file_name.drive;
    if (dos_names::has_wildcard(file.file_name) || dos_names::has_wildcard(target)) return false;
    const std::string* drive_folder = impl_->folder(target.drive);
    const std::optional<std::string> new_host_name = dos_names::host_name_for_new_file(target);
    const std::optional<std::string> path = impl_->find(file.file_name);
    if (!drive_folder || !new_host_name || !path) return false;
    const std::string backup_path = impl_->find(target).value_or(dos_folder::path_in(*drive_folder, *new_host_name));
    if (!link_replacing(*path, backup_path)) return false;
    impl_->note_folder_changed(target.drive);
    return true;
}

bool DosFiles::replace_with(const Fcb& from, const FcbFileName& to) {
    if (impl_->injected_fault(FileService::rename, &from.file_name)) return false;
    FcbFileName target = to;
    target.drive = from.file_name.drive;
    if (dos_names::has_wildcard(from.file_name) || dos_names::has_wildcard(target)) return false;
    const std::string* drive_folder = impl_->folder(target.drive);
    const std::optional<std::string> new_host_name = dos_names::host_name_for_new_file(target);
    const std::optional<std::string> path = impl_->find(from.file_name);
    if (!drive_folder || !new_host_name || !path) return false;
    const std::string target_path = impl_->find(target).value_or(dos_folder::path_in(*drive_folder, *new_host_name));
    if (::rename(path->c_str(), target_path.c_str()) != 0) return false;
    impl_->note_folder_changed(target.drive);
    return true;
}

bool DosFiles::search_first(const Fcb& fcb, FcbFileName& found) {
    const std::string* drive_folder = impl_->folder(fcb.file_name.drive);
    if (!drive_folder) return false;
    const std::optional<dos_folder::Entry> entry = dos_folder::first_match(*drive_folder, fcb.file_name);
    if (!entry) return false;
    found = entry->dos_name;
    found.drive = fcb.file_name.drive;
    return true;
}

RecordReadResult DosFiles::random_read(Fcb& fcb, std::span<std::uint8_t, kRecordSize> buffer) {
    Impl::end_run_on_stop_signal();
    // An injected read fault is an I/O error, which a random read reports as
    // the end of the file.
    const std::optional<int> slot = impl_->table.slot_of(fcb);
    if (impl_->injected_fault(FileService::read, impl_->name_of_slot(slot))) return RecordReadResult::end_of_file;
    if (!slot) return RecordReadResult::end_of_file;
    follow_random_record(fcb);
    if (!impl_->buffers.settle_others(*slot)) return RecordReadResult::end_of_file;
    return impl_->buffers.of(*slot).read(fcb.random_record, buffer);
}

bool DosFiles::random_write(Fcb& fcb, std::span<const std::uint8_t, kRecordSize> buffer) {
    Impl::end_run_on_stop_signal();
    const std::optional<int> slot = impl_->table.slot_of(fcb);
    if (!slot) {
        impl_->injected_fault(FileService::write);
        return false;
    }
    if (impl_->injected_fault(FileService::write, impl_->name_of_slot(slot))) return impl_->note_failure(*slot, false);
    follow_random_record(fcb);
    if (!impl_->buffers.settle_others(*slot) || !impl_->before_first_write(*slot))
        return impl_->note_failure(*slot, false);
    if (!impl_->buffers.of(*slot).write(fcb.random_record, buffer)) return impl_->note_failure(*slot, false);
    fcb.file_size = std::max(fcb.file_size, clamp_to_fcb(record_offset(fcb) + kRecordSize));
    return true;
}

bool DosFiles::file_size(Fcb& fcb) {
    const std::optional<std::string> path = impl_->find(fcb.file_name);
    if (!path) return false;
    // The size counts what open FCBs of the file still buffer.
    const std::optional<host_io::FileIdentity> file = host_io::identity_of(*path);
    if (!file || !impl_->buffers.settle(*file)) return false;
    const std::optional<std::uint64_t> size = host_io::size_of(*path);
    if (!size) return false;
    fcb.random_record = clamp_to_fcb((*size + kRecordSize - 1) / kRecordSize);
    return true;
}

bool DosFiles::same_file(const Fcb& a, const Fcb& b) {
    const std::optional<std::string> path_a = impl_->find(a.file_name);
    const std::optional<std::string> path_b = impl_->find(b.file_name);
    if (!path_a || !path_b) return false;
    const std::optional<host_io::FileIdentity> file_a = host_io::identity_of(*path_a);
    return file_a && file_a == host_io::identity_of(*path_b);
}

std::optional<FileHandle> DosFiles::handle_open(std::string_view dos_path, HandleAccess access) {
    const std::optional<FcbFileName> name = dos_names::parse_root_path(dos_path);
    if (impl_->injected_fault(FileService::open, name ? &*name : nullptr)) return std::nullopt;
    if (!name) return std::nullopt;
    const std::optional<std::string> path = impl_->find(*name);
    if (!path) return std::nullopt;
    return impl_->attach_handle(host_io::open_regular(*path, open_flags(access)), impl_->designated_name(*name), *path);
}

std::optional<FileHandle> DosFiles::handle_create(std::string_view dos_path) {
    const std::optional<FcbFileName> name = dos_names::parse_root_path(dos_path);
    if (impl_->injected_fault(FileService::create, name ? &*name : nullptr)) return std::nullopt;
    if (!name) return std::nullopt;
    std::optional<FileReplacement> replacement = impl_->begin_new_file(*name);
    if (!replacement) return std::nullopt;
    const bool replaces = replacement->way() == WriteWay::replace;
    const int descriptor = replacement->release_descriptor();
    std::string path = replacement->final_path();
    const std::optional<FileHandle> handle =
        impl_->attach_handle(descriptor, *name, std::move(path), std::move(replacement));
    if (handle && !replaces) impl_->note_folder_changed(name->drive);
    return handle;
}

std::optional<FileHandle> DosFiles::handle_create_new(std::string_view dos_path) {
    const std::optional<FcbFileName> name = dos_names::parse_root_path(dos_path);
    if (impl_->injected_fault(FileService::create, name ? &*name : nullptr)) return std::nullopt;
    if (!name || dos_names::has_wildcard(*name)) return std::nullopt;
    const std::string* drive_folder = impl_->folder(name->drive);
    const std::optional<std::string> host_name = dos_names::host_name_for_new_file(*name);
    if (!drive_folder || !host_name || dos_folder::name_taken(*drive_folder, *name)) return std::nullopt;
    const std::string path = dos_folder::path_in(*drive_folder, *host_name);
    std::optional<FileReplacement> replacement = FileReplacement::begin(path, OldBytes::dropped);
    if (!replacement || replacement->way() != WriteWay::replace) return std::nullopt;
    const int descriptor = replacement->release_descriptor();
    const std::optional<FileHandle> handle = impl_->attach_handle(descriptor, *name, path, std::move(replacement));
    if (handle)
        impl_->slot_writes[static_cast<std::size_t>(*impl_->table.slot_of(*handle))].only_under_a_free_name = true;
    return handle;
}

std::optional<std::size_t> DosFiles::handle_read(FileHandle handle, std::span<std::uint8_t> buffer) {
    if (impl_->injected_fault(FileService::read, impl_->name_of_slot(impl_->table.slot_of(handle))))
        return std::nullopt;
    const std::optional<int> descriptor = impl_->settled_descriptor(handle);
    if (!descriptor) return std::nullopt;
    return host_io::read_on(*descriptor, buffer);
}

bool DosFiles::handle_write(FileHandle handle, std::span<const std::uint8_t> bytes) {
    Impl::end_run_on_stop_signal();
    const std::optional<int> slot = impl_->table.slot_of(handle);
    if (!slot) {
        impl_->injected_fault(FileService::write);
        return false;
    }
    if (impl_->injected_fault(FileService::write, impl_->name_of_slot(slot))) return impl_->note_failure(*slot, false);
    if (!impl_->settled_descriptor(handle) || !impl_->before_first_write(*slot))
        return impl_->note_failure(*slot, false);
    const std::optional<int> descriptor = impl_->table.descriptor(handle);
    return impl_->note_failure(*slot, descriptor && host_io::write_on(*descriptor, bytes));
}

std::optional<std::uint32_t> DosFiles::handle_seek(FileHandle handle, std::int32_t offset, SeekOrigin origin) {
    const std::optional<int> descriptor = impl_->settled_descriptor(handle);
    if (!descriptor) return std::nullopt;
    const int whence = origin == SeekOrigin::start ? SEEK_SET : origin == SeekOrigin::current ? SEEK_CUR : SEEK_END;
    const off_t position = ::lseek(*descriptor, offset, whence);
    if (position < 0 || static_cast<std::uint64_t>(position) > kMaxFcbValue) return std::nullopt;
    return static_cast<std::uint32_t>(position);
}

bool DosFiles::handle_close(FileHandle handle) {
    const std::optional<int> slot = impl_->table.slot_of(handle);
    const bool fails = impl_->injected_fault(FileService::close, impl_->name_of_slot(slot));
    if (slot) impl_->buffers.closing(*slot);
    const bool flushed = !slot || impl_->flush_before_close(*slot);
    const bool closed = impl_->table.close(handle);
    if (!slot) return false;
    return impl_->finish_slot(*slot, flushed && closed && !fails);
}

bool DosFiles::handle_discard(FileHandle handle) {
    const std::optional<int> slot = impl_->table.slot_of(handle);
    if (!slot) return false;
    impl_->note_failure(*slot, false);
    impl_->buffers.closing(*slot);
    impl_->table.close(handle);
    impl_->finish_slot(*slot, false);
    return true;
}

bool DosFiles::commit(Fcb& fcb) {
    const std::optional<int> slot = impl_->table.slot_of(fcb);
    if (impl_->injected_fault(FileService::sync, impl_->name_of_slot(slot)))
        return slot && impl_->note_failure(*slot, false);
    if (!slot) return false;
    // Its own earlier failure counts; so does one of another FCB on the file.
    const bool written = impl_->buffers.of(*slot).write_out() && impl_->buffers.settle_others(*slot);
    const std::optional<int> descriptor = impl_->table.descriptor(fcb);
    const bool committed = written && descriptor && host_io::sync_file(*descriptor) &&
                           impl_->flush_changed_folder(impl_->slot_names[static_cast<std::size_t>(*slot)].drive);
    if (committed) impl_->slot_writes[static_cast<std::size_t>(*slot)].unflushed = false;
    return impl_->note_failure(*slot, committed);
}

bool DosFiles::handle_commit(FileHandle handle) {
    const std::optional<int> slot = impl_->table.slot_of(handle);
    if (impl_->injected_fault(FileService::sync, impl_->name_of_slot(slot)))
        return slot && impl_->note_failure(*slot, false);
    const std::optional<int> descriptor = impl_->settled_descriptor(handle);
    if (!slot) return false;
    const bool committed = descriptor && host_io::sync_file(*descriptor) &&
                           impl_->flush_changed_folder(impl_->slot_names[static_cast<std::size_t>(*slot)].drive);
    if (committed) impl_->slot_writes[static_cast<std::size_t>(*slot)].unflushed = false;
    return impl_->note_failure(*slot, committed);
}

bool DosFiles::commit_folder(const FcbFileName& name) {
    if (impl_->injected_fault(FileService::sync, &name)) return false;
    return impl_->flush_changed_folder(name.drive);
}

LockResult DosFiles::lock(const Fcb& fcb) {
    const std::optional<int> slot = impl_->table.slot_of(fcb);
    if (!slot) return LockResult::failed;
    const std::optional<int> descriptor = impl_->table.descriptor_of_slot(*slot);
    if (!descriptor) return LockResult::failed;
    // The file this run holds already (start-up may run more than once).
    if (impl_->lock_descriptor >= 0 &&
        host_io::identity_of(impl_->lock_descriptor) == host_io::identity_of(*descriptor))
        return LockResult::locked;
    // A descriptor of its own keeps the lock when the FCB is closed.
    const int held = ::fcntl(*descriptor, F_DUPFD_CLOEXEC, 0);
    if (held < 0) return LockResult::failed;
    int locked = ::flock(held, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR) locked = ::flock(held, LOCK_EX | LOCK_NB);
    if (locked != 0 && errno == EWOULDBLOCK) {
        ::close(held);
        return LockResult::in_use;
    }
    // A file system without locks runs unlocked.
    if (impl_->lock_descriptor >= 0) ::close(impl_->lock_descriptor);
    impl_->lock_descriptor = held;
    // The temporary files of an earlier run that crashed lie beside the
    // file that its links lead to, where this run's own will go.
    const std::string& path = impl_->slot_writes[static_cast<std::size_t>(*slot)].path;
    if (!path.empty()) {
        if (const std::optional<std::string> folder = host_io::real_folder_of(path)) remove_stale_temporaries(*folder);
    }
    return LockResult::locked;
}

std::optional<std::string> DosFiles::host_path(const FcbFileName& name) const { return impl_->find(name); }

}  // namespace qx::platform
