#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/dos_files_buffer_set.h"
#include "platform/dos_files_folder.h"
#include "platform/dos_files_host_io.h"
#include "platform/dos_files_names.h"
#include "platform/dos_files_open_table.h"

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
    FaultPlan faults;
    std::array<std::uint64_t, kFileServiceCount> calls{};
    std::array<std::uint64_t, FaultPlan::kMaxFileFaults> file_calls{};
    OpenFileTable table;
    OpenFileBuffers buffers;
    // The DOS name of the file each slot has open, for the fault plan.
    std::array<FcbFileName, kOpenFileSlots> slot_names{};
    // Drives whose folder has had a file created, deleted or renamed since
    // it was last flushed.
    std::array<bool, kDriveCount> folder_changed{};

    Impl() = default;
    // Files the run left open still get what was written to them.
    ~Impl() { buffers.write_out_all(); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Counts a call of the service, on the file of that DOS name when there
    // is one; true when the fault plan fails it.
    bool injected_fault(FileService service, const FcbFileName* file = nullptr) {
        const auto index = static_cast<std::size_t>(service);
        const std::uint64_t call = ++calls[index];
        const std::uint32_t first_failing = faults.first_failing_call[index];
        bool fails = first_failing != 0 && call >= first_failing;
        if (file == nullptr) return fails;
        for (std::size_t i = 0; i < faults.file_fault_count; ++i) {
            const FileFault& fault = faults.file_faults[i];
            if (fault.service != service || fault.name.name != file->name || fault.name.type != file->type) continue;
            if (++file_calls[i] >= fault.first_failing_call) fails = true;
        }
        return fails;
    }

    // The DOS name of the file that a name with "?" opens, for the fault
    // plan; looked up only when the plan has items of single files.
    FcbFileName designated_name(const FcbFileName& name) const {
        if (faults.file_fault_count == 0 || !dos_names::has_wildcard(name)) return name;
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

    // Opens the file the name designates read-write, else read-only. When the
    // current drive has no file of the bundled file's name, the bundled one
    // opens read-only instead.
    std::optional<int> open_existing(const FcbFileName& name) const {
        if (const std::optional<std::string> path = find(name)) {
            if (const std::optional<int> descriptor = host_io::open_regular(*path, O_RDWR)) return descriptor;
            return host_io::open_regular(*path, O_RDONLY);
        }
        if (bundled_file && is_current_drive(name.drive) && same_name(name, bundled_file->name)) {
            return host_io::open_regular(bundled_file->path, O_RDONLY);
        }
        return std::nullopt;
    }

    // Empties the file the name designates, or creates it with the upper-case
    // name; opened read-write. An existing file is emptied only once what
    // other slots buffer of it is written out, so that nothing written
    // before reappears after.
    std::optional<int> create_file(const FcbFileName& name) {
        const std::string* drive_folder = folder(name.drive);
        if (!drive_folder || dos_names::has_wildcard(name)) return std::nullopt;
        const std::optional<std::string> new_host_name = dos_names::host_name_for_new_file(name);
        if (!new_host_name) return std::nullopt;
        if (const std::optional<std::string> existing = find(name)) {
            const std::optional<int> descriptor = host_io::open_regular(*existing, O_RDWR);
            if (descriptor && (!settled_file_of(*descriptor) || !host_io::make_empty(*descriptor))) {
                ::close(*descriptor);
                return std::nullopt;
            }
            return descriptor;
        }
        return host_io::create_new(dos_folder::path_in(*drive_folder, *new_host_name));
    }

    // The file an open descriptor is, once the slots on it have written out
    // what they buffer, so that its size and bytes are all that was written.
    std::optional<host_io::FileIdentity> settled_file_of(int descriptor) {
        const std::optional<host_io::FileIdentity> file = host_io::identity_of(descriptor);
        if (!file || !buffers.settle(*file)) return std::nullopt;
        return file;
    }

    bool attach_opened(Fcb& fcb, std::optional<int> descriptor, const FcbFileName& name) {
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
        fcb.record_size = kRecordSize;
        fcb.file_size = size;
        fcb.current_block = 0;
        fcb.current_record = 0;
        return true;
    }

    std::optional<FileHandle> attach_handle(std::optional<int> descriptor, const FcbFileName& name) {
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
    impl_->folders = std::move(drives.folders);
    impl_->current_drive = drives.current_drive;
    impl_->bundled_file = std::move(drives.bundled_file);
    impl_->faults = faults;
    const int current = drives.current_drive;
    if (current >= 0 && current < kDriveCount && !impl_->folders[static_cast<std::size_t>(current)]) {
        std::error_code error;
        const std::filesystem::path working_directory = std::filesystem::current_path(error);
        if (!error) impl_->folders[static_cast<std::size_t>(current)] = working_directory.string();
    }
}

DosFiles::~DosFiles() = default;

bool DosFiles::open(Fcb& fcb) {
    const FcbFileName name = impl_->designated_name(fcb.file_name);
    if (impl_->injected_fault(FileService::open, &name)) return false;
    return impl_->attach_opened(fcb, impl_->open_existing(fcb.file_name), name);
}

bool DosFiles::create(Fcb& fcb) {
    if (impl_->injected_fault(FileService::create, &fcb.file_name)) return false;
    if (!impl_->attach_opened(fcb, impl_->create_file(fcb.file_name), fcb.file_name)) return false;
    impl_->note_folder_changed(fcb.file_name.drive);
    return true;
}

bool DosFiles::close(Fcb& fcb) {
    // A failing close still closes the descriptor, so nothing leaks.
    const std::optional<int> slot = impl_->table.slot_of(fcb);
    const bool fails = impl_->injected_fault(FileService::close, impl_->name_of_slot(slot));
    const bool written = !slot || impl_->buffers.closing(*slot);
    const bool closed = impl_->table.close(fcb);
    return written && closed && !fails;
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
    const std::optional<int> slot = impl_->table.slot_of(fcb);
    if (impl_->injected_fault(FileService::write, impl_->name_of_slot(slot))) return false;
    if (!slot) return false;
    follow_random_record(fcb);
    if (!impl_->buffers.settle_others(*slot)) return false;
    if (!impl_->buffers.of(*slot).write(fcb.random_record, buffer)) return false;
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
    return impl_->attach_handle(host_io::open_regular(*path, open_flags(access)), impl_->designated_name(*name));
}

std::optional<FileHandle> DosFiles::handle_create(std::string_view dos_path) {
    const std::optional<FcbFileName> name = dos_names::parse_root_path(dos_path);
    if (impl_->injected_fault(FileService::create, name ? &*name : nullptr)) return std::nullopt;
    if (!name) return std::nullopt;
    const std::optional<FileHandle> handle = impl_->attach_handle(impl_->create_file(*name), *name);
    if (handle) impl_->note_folder_changed(name->drive);
    return handle;
}

std::optional<FileHandle> DosFiles::handle_create_new(std::string_view dos_path) {
    const std::optional<FcbFileName> name = dos_names::parse_root_path(dos_path);
    if (impl_->injected_fault(FileService::create, name ? &*name : nullptr)) return std::nullopt;
    if (!name || dos_names::has_wildcard(*name)) return std::nullopt;
    const std::string* drive_folder = impl_->folder(name->drive);
    const std::optional<std::string> host_name = dos_names::host_name_for_new_file(*name);
    if (!drive_folder || !host_name || dos_folder::name_taken(*drive_folder, *name)) return std::nullopt;
    const std::optional<FileHandle> handle =
        impl_->attach_handle(host_io::create_new(dos_folder::path_in(*drive_folder, *host_name)), *name);
    if (handle) impl_->note_folder_changed(name->drive);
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
    if (impl_->injected_fault(FileService::write, impl_->name_of_slot(impl_->table.slot_of(handle)))) return false;
    const std::optional<int> descriptor = impl_->settled_descriptor(handle);
    return descriptor && host_io::write_on(*descriptor, bytes);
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
    const bool closed = impl_->table.close(handle);
    return closed && !fails;
}

bool DosFiles::commit(Fcb& fcb) {
    const std::optional<int> slot = impl_->table.slot_of(fcb);
    if (impl_->injected_fault(FileService::sync, impl_->name_of_slot(slot))) return false;
    if (!slot) return false;
    // Its own earlier failure counts; so does one of another FCB on the file.
    const bool written = impl_->buffers.of(*slot).write_out() && impl_->buffers.settle_others(*slot);
    const std::optional<int> descriptor = impl_->table.descriptor(fcb);
    return written && descriptor && host_io::sync_file(*descriptor) &&
           impl_->flush_changed_folder(impl_->slot_names[static_cast<std::size_t>(*slot)].drive);
}

bool DosFiles::handle_commit(FileHandle handle) {
    const std::optional<int> slot = impl_->table.slot_of(handle);
    if (impl_->injected_fault(FileService::sync, impl_->name_of_slot(slot))) return false;
    const std::optional<int> descriptor = impl_->settled_descriptor(handle);
    return slot && descriptor && host_io::sync_file(*descriptor) &&
           impl_->flush_changed_folder(impl_->slot_names[static_cast<std::size_t>(*slot)].drive);
}

bool DosFiles::commit_folder(const FcbFileName& name) {
    if (impl_->injected_fault(FileService::sync, &name)) return false;
    return impl_->flush_changed_folder(name.drive);
}

bool DosFiles::commit_host_file(int descriptor, std::string_view host_name) {
    const std::optional<FcbFileName> name = dos_names::from_host_name(host_name);
    if (impl_->injected_fault(FileService::sync, name ? &*name : nullptr)) return false;
    return host_io::sync_file(descriptor);
}

bool DosFiles::commit_host_folder(const std::string& folder, std::string_view host_name) {
    const std::optional<FcbFileName> name = dos_names::from_host_name(host_name);
    if (impl_->injected_fault(FileService::sync, name ? &*name : nullptr)) return false;
    return host_io::sync_folder(folder);
}

}  // namespace qx::platform
