// The DOS file services on host folders: drives A to P are folders, a DOS
// name designates the file of the drive's folder whose upper-cased host name
// equals NAME.TYP (or NAME), "?" matches any character in open and search,
// and every host failure is a plain failure of the service.
//
// Random reads and writes of an open FCB go through buffers of its own, so
// that records in sequence cost one host call per buffer. A host failure to
// write them out fails the call that needed them out (the write that filled
// the buffer, a write out of the run, a read past what was read ahead, a
// file_size or open of the file), and from then on every write through that
// FCB and its close fail, so that the failure always reaches the writer.
// Every other service, and the other FCBs and handles open on the same file,
// see every record written before.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/fcb.h"

namespace qx::platform {

inline constexpr int kDriveCount = 16;  // A to P

// A file that comes with the program: where the current drive has no file of
// this DOS name, opening the name there opens the host file, read-only.
struct BundledFile {
    FcbFileName name;  // its drive byte is not looked at
    std::string path;  // a full host path
};

// Which folder each drive is, set up once by the host's command line.
struct DriveMap {
    std::array<std::optional<std::string>, kDriveCount> folders;  // index 0 = A
    int current_drive = 2;                                        // 0 = A; default C
    std::optional<BundledFile> bundled_file;
};

// The file services that fail on purpose, for tests: the N-th call of a
// service (counting from 1, over all files) and every later one fails; or,
// for an item of one file, the N-th call of the service on that file and
// every later one. `sync` is the flush of a file (or its folder) to the disk.
enum class FileService : std::uint8_t { open, create, close, remove, rename, read, write, sync };
inline constexpr std::size_t kFileServiceCount = 8;

// SERVICE@NAME=N: counts only the calls on the file whose DOS name is `name`
// (upper case, drive byte 0).
struct FileFault {
    FileService service = FileService::open;
    FcbFileName name;
    std::uint32_t first_failing_call = 0;

    bool operator==(const FileFault&) const = default;
};

struct FaultPlan {
    static constexpr std::size_t kMaxFileFaults = 16;

    std::array<std::uint32_t, kFileServiceCount> first_failing_call{};  // 0 = never
    std::array<FileFault, kMaxFileFaults> file_faults{};
    std::size_t file_fault_count = 0;

    // Just before this call the process kills itself with SIGKILL, leaving
    // the files as the host has them: a crash, for tests. `crash_any_file`
    // when the item names no file.
    std::optional<FileFault> crash;
    bool crash_any_file = true;

    // Parses "open=2,write=3,read@QXPRINT.OVR=2"; nullopt when the text is
    // malformed.
    static std::optional<FaultPlan> parse(std::string_view text);
    // Adds the crash point "write=3" or "write@QX.EXE=3"; false when the
    // text is malformed.
    bool parse_crash(std::string_view text);
};

// The count of every file service call of a run, against the fault plan. One
// count serves the DOS file services and the host files that a run writes
// (named by their file names upper-cased), so that a plan's numbers count
// the calls in the order the run makes them.
class ServiceCalls {
public:
    explicit ServiceCalls(FaultPlan plan = {}) : plan_(plan) {}

    // Counts a call of the service, on the file of that DOS name when there
    // is one; crashes the process first when the crash point is this call;
    // true when the plan fails it.
    bool fails(FileService service, const FcbFileName* file = nullptr);
    // The same for a host output (--save, --trace, --screen), by its file
    // name (a path's last part) upper-cased: it counts only for the items
    // that name it, so that SERVICE=N goes on counting the DOS services.
    bool fails_host_file(FileService service, std::string_view host_name);
    // Whether the plan has items of single files (which need names).
    bool names_files() const { return plan_.file_fault_count != 0 || (plan_.crash && !plan_.crash_any_file); }

private:
    enum class Count : bool { every_item, items_of_the_file };
    bool counts(FileService service, const FcbFileName* file, Count count);

    FaultPlan plan_;
    std::array<std::uint64_t, kFileServiceCount> calls_{};
    std::array<std::uint64_t, FaultPlan::kMaxFileFaults> file_calls_{};
    std::uint64_t crash_calls_ = 0;
};

enum class RecordReadResult : std::uint8_t {
    ok,           // a whole record
    partial,      // the end of the file cut it short; the rest is zeros
    end_of_file,  // the record lies wholly past the end; nothing read
};

enum class SeekOrigin : std::uint8_t { start, current, end };
enum class HandleAccess : std::uint8_t { read, write, read_write };

using FileHandle = int;

enum class LockResult : std::uint8_t { locked, in_use, failed };

class DosFiles {
public:
    static constexpr int kOpenFileSlots = 8;

    // With a count of its own, or one shared with the host files of the run.
    DosFiles(DriveMap drives, FaultPlan faults);
    DosFiles(DriveMap drives, ServiceCalls& calls);
    ~DosFiles();
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

    // --- FCB services. Drive numbers above 16 fail. ---

    // Opens the first match (host names in byte order); sets the record size
    // to 128 and the file size, current block and current record.
    [[nodiscard]] bool open(Fcb& fcb);
    // Creates (or empties) the file and opens it; the host name is upper case.
    // Fails for a name with "?".
    [[nodiscard]] bool create(Fcb& fcb);
    // Writes out what is buffered; fails when that or an earlier write-out
    // failed, and frees the slot either way. A file created, or opened and
    // written, takes its name whole here (see file_replacement.h): when a
    // write through the FCB failed, or a termination signal has come, the
    // old file stays as it was and the close fails.
    [[nodiscard]] bool close(Fcb& fcb);
    // Closes the FCB and drops what it wrote: a file it created or wrote
    // stays as it was before. Fails only for an FCB that is not open.
    [[nodiscard]] bool discard(Fcb& fcb);
    // Deletes the one file the name designates; fails for a name with "?".
    [[nodiscard]] bool remove(const Fcb& fcb);
    // Renames the one file; fails for "?" in either name or when `to` exists.
    [[nodiscard]] bool rename(const Fcb& from, const FcbFileName& to);
    // The two steps that put a new file in an old one's place while the old
    // name always holds a whole file (each counts as a rename of the file
    // named first): the old file gets the name `backup` as well, in place of
    // any file of that name; then the new file is renamed over the old name.
    // Unlike `rename`, both replace what is there. No "?" in any name.
    [[nodiscard]] bool keep_as_backup(const Fcb& file, const FcbFileName& backup);
    [[nodiscard]] bool replace_with(const Fcb& from, const FcbFileName& to);
    // The first match of the name (with "?"), as its DOS name.
    [[nodiscard]] bool search_first(const Fcb& fcb, FcbFileName& found);
    // Reads record `fcb.random_record` into the buffer.
    [[nodiscard]] RecordReadResult random_read(Fcb& fcb, std::span<std::uint8_t, kRecordSize> buffer);
    // Writes the buffer as record `fcb.random_record`, extending the file.
    [[nodiscard]] bool random_write(Fcb& fcb, std::span<const std::uint8_t, kRecordSize> buffer);
    // Sets `fcb.random_record` to the file's size in records, rounded up.
    [[nodiscard]] bool file_size(Fcb& fcb);
    // Whether two names designate one and the same host file (both existing).
    [[nodiscard]] bool same_file(const Fcb& a, const Fcb& b);

    // --- Commit: what has been written reaches the disk. ---
    // Each is one `sync` call, whatever the host does underneath: what the
    // file's FCBs buffer is written out, the file is flushed, and so is its
    // drive's folder when a file was created, deleted or renamed in it since
    // that folder was last flushed. Fails when any of it fails, or when a
    // write-out through the FCB failed before.
    [[nodiscard]] bool commit(Fcb& fcb);
    [[nodiscard]] bool handle_commit(FileHandle handle);
    // Flushes the folder of the name's drive (after a delete or a rename).
    [[nodiscard]] bool commit_folder(const FcbFileName& name);

    // --- Handle services on DOS paths such as "C:\CONFIG.SYS" (root only). ---
    [[nodiscard]] std::optional<FileHandle> handle_open(std::string_view dos_path, HandleAccess access);
    [[nodiscard]] std::optional<FileHandle> handle_create(std::string_view dos_path);
    // Creates the file only when the drive's folder holds no entry of that
    // name at all (a file, a folder, anything): it never empties a file.
    [[nodiscard]] std::optional<FileHandle> handle_create_new(std::string_view dos_path);
    [[nodiscard]] std::optional<std::size_t> handle_read(FileHandle handle, std::span<std::uint8_t> buffer);
    // Writes all of the bytes or fails.
    [[nodiscard]] bool handle_write(FileHandle handle, std::span<const std::uint8_t> bytes);
    [[nodiscard]] std::optional<std::uint32_t> handle_seek(FileHandle handle, std::int32_t offset, SeekOrigin origin);
    [[nodiscard]] bool handle_close(FileHandle handle);
    [[nodiscard]] bool handle_discard(FileHandle handle);

    // --- The run's hold on its program file. ---
    // Locks the file an open FCB has open (flock) until this object ends,
    // and deletes the temporary files that earlier runs which crashed left
    // beside it. `in_use` when another process holds the lock.
    [[nodiscard]] LockResult lock(const Fcb& fcb);
    // The host path of the file a name designates, for host-side checks.
    [[nodiscard]] std::optional<std::string> host_path(const FcbFileName& name) const;

private:
    void set_up_drives(DriveMap drives);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qx::platform
