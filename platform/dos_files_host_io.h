// The host calls under the DOS file services, each retried on EINTR and
// reporting a failure as nullopt or false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qx::platform::host_io {

// Opens an existing regular file (a symlink to one counts) with O_RDONLY,
// O_WRONLY or O_RDWR.
std::optional<int> open_regular(const std::string& path, int access);

// Which file an open descriptor or a path (following symlinks) is: two
// names or descriptors of one file have equal identities.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identity_of(int descriptor);
std::optional<FileIdentity> identity_of(const std::string& path);

// Whether the descriptor was opened for writing.
bool is_writable(int descriptor);

// The size in bytes of an open file or of a path (following symlinks).
std::optional<std::uint64_t> size_of(int descriptor);
std::optional<std::uint64_t> size_of(const std::string& path);

// Reads until the buffer is full or the end of the file; the count read.
std::optional<std::size_t> read_at(int descriptor, std::span<std::uint8_t> buffer, std::uint64_t offset);
std::optional<std::size_t> read_on(int descriptor, std::span<std::uint8_t> buffer);

// Writes every byte or fails (disk full, file-size limit, any error).
bool write_at(int descriptor, std::span<const std::uint8_t> bytes, std::uint64_t offset);
bool write_on(int descriptor, std::span<const std::uint8_t> bytes);

// The working directory; on failure errno says why.
std::optional<std::string> working_directory();
// The folder that holds the file a path leads to, every link followed
// (the folder of its canonical path); nullopt when the path leads nowhere.
std::optional<std::string> real_folder_of(const std::string& path);

// Flushes the file's bytes and size to the disk (fsync).
bool sync_file(int descriptor);
// Flushes a folder's entries to the disk, so that a file created, deleted or
// renamed in it stays so.
bool sync_folder(const std::string& folder);

}  // namespace qx::platform::host_io
