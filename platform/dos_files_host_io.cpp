/*
 * Wraps the POSIX file calls so that callers see whole transfers and plain success or failure
 * instead of signals and partial counts. Calls that a signal may interrupt go through one retry
 * helper, and the transfer loops repeat until the buffer is done, the file ends or an error
 * occurs. The positioned transfers leave the descriptor's file position alone, while read_on and
 * write_on use it and move it. No state is kept here: a descriptor that open_regular returns
 * belongs to the caller, who must close it.
 */
#include "platform/dos_files_host_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <memory>

namespace qx::platform::host_io {

namespace {

// O_CLOEXEC keeps the descriptor out of programs started by exec; O_NOCTTY keeps a terminal opened
// by mistake from becoming the controlling one.
constexpr int kCommonFlags = O_CLOEXEC | O_NOCTTY;

// The call is a lambda so that it runs afresh each time; errno is looked at only after a negative
// result, since success leaves it unspecified.
template <typename Call>
auto retry(Call call) {
    auto result = call();
    while (result < 0 && errno == EINTR) result = call();
    return result;
}

bool is_regular(int descriptor) {
    struct stat info {};
    return fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

// Offsets past what off_t holds fail instead of wrapping.
bool fits_offset(std::uint64_t offset, std::size_t size) {
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    // Subtracting avoids a sum that could wrap: with offset kMax - 100 and size 128, 128 <= 100 is
    // false and the range is refused. The first test keeps the subtraction from going below zero.
    return offset <= kMax && size <= kMax - offset;
}

}  // namespace

std::optional<int> open_regular(const std::string& path, int access) {
    // O_NONBLOCK keeps a FIFO swapped in after the folder listing from
    // blocking the open; it is refused right after.
    const int flags = access | kCommonFlags | O_NONBLOCK;
    const int descriptor = retry([&] { return ::open(path.c_str(), flags); });
    if (descriptor < 0) return std::nullopt;
    // The type is checked on the open descriptor, not on the path, so the answer holds for the
    // very file that was opened. F_SETFL with 0 then clears O_NONBLOCK; the access mode and
    // close-on-exec are not affected by it.
    if (!is_regular(descriptor) || fcntl(descriptor, F_SETFL, 0) != 0) {
        ::close(descriptor);
        return std::nullopt;
    }
    return descriptor;
}

std::optional<FileIdentity> identity_of(int descriptor) {
    struct stat info {};
    if (fstat(descriptor, &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

std::optional<FileIdentity> identity_of(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

bool is_writable(int descriptor) {
    const int flags = fcntl(descriptor, F_GETFL);
    // The access mode is a field of values, not a set of bits, so it must be masked with O_ACCMODE
    // and compared.
    return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

std::optional<std::uint64_t> size_of(int descriptor) {
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || info.st_size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

std::optional<std::uint64_t> size_of(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || info.st_size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

namespace {

// getcwd and realpath return memory from malloc, which must go back through free, not delete.
struct FreeMemory {
    void operator()(char* memory) const { std::free(memory); }
};

}  // namespace

std::optional<std::string> working_directory() {
    // With a null buffer and size 0, glibc allocates as much as the path needs, so no length limit
    // applies.
    const std::unique_ptr<char, FreeMemory> path(::getcwd(nullptr, 0));
    if (!path) return std::nullopt;
    return std::string(path.get());
}

std::optional<std::string> real_folder_of(const std::string& path) {
    const std::unique_ptr<char, FreeMemory> real(::realpath(path.c_str(), nullptr));
    if (!real) return std::nullopt;
    const std::string file(real.get());
    // realpath has made the path absolute: "/disk/A.TXT" has its last slash at 5 and gives
    // "/disk". For "/A.TXT" the slash is at 0, and substr would give an empty string.
    const std::size_t slash = file.rfind('/');
    // The root, or a file in it.
    if (slash == 0 || slash == std::string::npos) return std::string("/");
    return file.substr(0, slash);
}

// A count below the buffer's size means the end of the file, not an error. When a later round
// fails, the bytes already read are in the buffer but their count is lost.
std::optional<std::size_t> read_at(int descriptor, std::span<std::uint8_t> buffer, std::uint64_t offset) {
    if (!fits_offset(offset, buffer.size())) return std::nullopt;
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t count = retry([&] {
            return ::pread(descriptor, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
        });
        if (count < 0) return std::nullopt;
        if (count == 0) break;
        done += static_cast<std::size_t>(count);
    }
    return done;
}

std::optional<std::size_t> read_on(int descriptor, std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t count = retry([&] { return ::read(descriptor, buffer.data() + done, buffer.size() - done); });
        if (count < 0) return std::nullopt;
        if (count == 0) break;
        done += static_cast<std::size_t>(count);
    }
    return done;
}

// Failure does not undo anything: bytes from earlier rounds stay in the file. An empty span
// succeeds without a host call.
bool write_at(int descriptor, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    if (!fits_offset(offset, bytes.size())) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = retry([&] {
            return ::pwrite(descriptor, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        });
        // A count of 0 is a failure too, as the loop would otherwise spin without progress.
        if (count <= 0) return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}

bool write_on(int descriptor, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = retry([&] { return ::write(descriptor, bytes.data() + done, bytes.size() - done); });
        if (count <= 0) return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}

bool sync_file(int descriptor) {
    return retry([&] { return ::fsync(descriptor); }) == 0;
}

bool sync_folder(const std::string& folder) {
    const int descriptor = retry([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | kCommonFlags); });
    if (descriptor < 0) return false;
    // The result is taken before the close, which is not retried: Linux has freed the descriptor
    // even when close reports EINTR.
    const bool synced = sync_file(descriptor);
    ::close(descriptor);
    return synced;
}

}  // namespace qx::platform::host_io
