// Reading and writing whole files for the build-time tools. A file that
// cannot be written completely is removed, so a failed run never leaves a
// truncated output behind.
#pragma once

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace qx::tools {

struct FileText {
    std::optional<std::string> contents;  // empty when the file could not be read
    std::string error;                    // why, when it could not
};

inline FileText read_whole_file(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return {std::nullopt, std::strerror(errno)};
    std::string contents;
    std::array<char, 4096> chunk{};
    std::size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) contents.append(chunk.data(), got);
    const bool failed = std::ferror(file) != 0;
    const int read_errno = errno;
    std::fclose(file);
    if (failed) return {std::nullopt, std::strerror(read_errno)};
    return {std::move(contents), {}};
}

// Removes a file that this tool wrote, but only a regular file: never a
// device such as /dev/null or /dev/full that was named as an output.
inline void remove_written_file(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
}

// Creates or truncates `path` and writes `bytes`. Returns the reason on
// failure, after removing whatever part of the file was written.
inline std::optional<std::string> write_whole_file(const std::string& path, std::span<const char> bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return std::string(std::strerror(errno));
    std::optional<std::string> error;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        error = std::strerror(errno);
    if (std::fflush(file) != 0 && !error) error = std::strerror(errno);
    if (std::fclose(file) != 0 && !error) error = std::strerror(errno);
    if (error) remove_written_file(path);
    return error;
}

inline std::optional<std::string> write_whole_file(const std::string& path, std::span<const unsigned char> bytes) {
    return write_whole_file(path, std::span<const char>(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace qx::tools
