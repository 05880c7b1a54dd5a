// The bytes of a whole file, read in large pieces rather than a byte at a
// time: the tests read program files of many megabytes.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace qx::testing {

// All the bytes of the file at `path`, up to its end or to a read that
// fails; none when it cannot be opened.
inline std::vector<std::uint8_t> read_whole_file(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    struct stat status {};
    // A regular file's size is known beforehand: one read fills it.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t filled = 0;
    std::array<std::uint8_t, 65536> piece{};
    for (;;) {
        // Past the size known beforehand (a file that grew, a pipe, a
        // device), each piece is appended as it comes.
        const bool into_bytes = filled < bytes.size();
        std::uint8_t* const target = into_bytes ? bytes.data() + filled : piece.data();
        const std::size_t room = into_bytes ? bytes.size() - filled : piece.size();
        const ssize_t got = ::read(fd, target, room);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (!into_bytes) bytes.insert(bytes.end(), piece.begin(), piece.begin() + got);
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    bytes.resize(filled);
    return bytes;
}

}  // namespace qx::testing
