#include "platform/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/stop_signals.h"

namespace qx::platform {
namespace {

constexpr std::string_view kTemporaryPrefix = ".qxinstal-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr int kRandomPartLength = 6;  // mkstemp's XXXXXX
constexpr int kMaxLinksFollowed = 40;

template <typename Call>
auto retry(Call call) {
    auto result = call();
    while (result < 0 && errno == EINTR) result = call();
    return result;
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The path with its symbolic links followed as far as they lead. A link
// that leads nowhere is refused: writing through it would create a file
// that the name did not designate, perhaps far outside its folder.
std::optional<std::string> follow_links(std::string path) {
    for (int followed = 0; followed < kMaxLinksFollowed; ++followed) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (followed == 0) return path;
            errno = ENOENT;
            return std::nullopt;
        }
        if (!S_ISLNK(info.st_mode)) return path;
        std::array<char, 4096> target{};
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
        const std::string next(target.data(), static_cast<std::size_t>(length));
        path = next.front() == '/' ? next : folder_of(path) + "/" + next;
    }
    errno = ELOOP;
    return std::nullopt;
}

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The old file's owner, group and permission bits, where the host allows.
void take_over_attributes(int descriptor, const struct stat& old) {
    if (::fchown(descriptor, old.st_uid, old.st_gid) != 0) {
        const int ignored = ::fchown(descriptor, static_cast<uid_t>(-1), old.st_gid);
        static_cast<void>(ignored);
    }
    const int ignored = ::fchmod(descriptor, old.st_mode & 07777);
    static_cast<void>(ignored);
}

bool copy_bytes(int from, int to) {
    off_t in = 0;
    off_t out = 0;
    for (;;) {
        const ssize_t copied = retry([&] { return ::copy_file_range(from, &in, to, &out, std::size_t{1} << 30, 0); });
        if (copied == 0) return true;
        if (copied > 0) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
        break;
    }
    // Where the host cannot copy between these files itself.
    std::array<char, 64 * 1024> block{};
    for (;;) {
        const ssize_t got = retry([&] { return ::pread(from, block.data(), block.size(), in); });
        if (got < 0) return false;
        if (got == 0) return true;
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = retry(
                [&] { return ::pwrite(to, block.data() + done, static_cast<std::size_t>(got - done), out + done); });
            if (put <= 0) return false;
            done += put;
        }
        in += got;
        out += got;
    }
}

bool folder_writable(const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

int open_in_place(const std::string& path, OldBytes old) {
    const int descriptor = retry([&] { return ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY); });
    if (descriptor >= 0 && old == OldBytes::dropped && retry([&] { return ::ftruncate(descriptor, 0); }) != 0) {
        const int error = errno;
        ::close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}

}  // namespace

std::optional<FileReplacement> FileReplacement::begin(const std::string& path, OldBytes old, int source) {
    const std::optional<std::string> final_path = follow_links(path);
    if (!final_path) return std::nullopt;
    FileReplacement replacement;
    replacement.final_path_ = *final_path;
    struct stat info {};
    const bool exists = ::stat(final_path->c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return std::nullopt;
    }
    if (exists && !S_ISREG(info.st_mode)) {
        replacement.way_ = WriteWay::straight_through;
        replacement.descriptor_ =
            retry([&] { return ::open(final_path->c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_TRUNC); });
        if (replacement.descriptor_ < 0) return std::nullopt;
        return replacement;
    }
    const std::string folder = folder_of(*final_path);
    if (exists && (info.st_nlink > 1 || !folder_writable(folder))) {
        replacement.way_ = WriteWay::in_place;
        if (old == OldBytes::kept) return replacement;
        replacement.descriptor_ = open_in_place(*final_path, old);
        if (replacement.descriptor_ < 0) return std::nullopt;
        return replacement;
    }

    std::string temporary = folder + "/";
    temporary.append(kTemporaryPrefix).append(std::to_string(::getpid())).append("-");
    temporary.append(static_cast<std::size_t>(kRandomPartLength), 'X').append(kTemporarySuffix);
    replacement.descriptor_ = ::mkostemps(temporary.data(), static_cast<int>(kTemporarySuffix.size()), O_CLOEXEC);
    if (replacement.descriptor_ < 0) return std::nullopt;
    // A second signal from now on deletes it; one that comes before leaves it
    // to the next run's clean-up.
    replacement.held_slot_ = stop_signals::hold_temporary(temporary.c_str());
    replacement.temporary_path_ = temporary;
    if (exists) {
        take_over_attributes(replacement.descriptor_, info);
    } else {
        const int ignored = ::fchmod(replacement.descriptor_, new_file_mode());
        static_cast<void>(ignored);
    }
    if (old == OldBytes::kept && !copy_bytes(source, replacement.descriptor_)) {
        const int error = errno;
        replacement.abandon();
        errno = error;
        return std::nullopt;
    }
    return replacement;
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : way_(other.way_),
      descriptor_(std::exchange(other.descriptor_, -1)),
      final_path_(std::move(other.final_path_)),
      temporary_path_(std::exchange(other.temporary_path_, {})),
      held_slot_(std::exchange(other.held_slot_, -1)),
      old_path_(std::exchange(other.old_path_, {})),
      old_held_slot_(std::exchange(other.old_held_slot_, -1)),
      renamed_(std::exchange(other.renamed_, false)),
      had_old_file_(other.had_old_file_) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
    if (this == &other) return *this;
    abandon();
    forget_old_file();
    way_ = other.way_;
    descriptor_ = std::exchange(other.descriptor_, -1);
    final_path_ = std::move(other.final_path_);
    temporary_path_ = std::exchange(other.temporary_path_, {});
    held_slot_ = std::exchange(other.held_slot_, -1);
    old_path_ = std::exchange(other.old_path_, {});
    old_held_slot_ = std::exchange(other.old_held_slot_, -1);
    renamed_ = std::exchange(other.renamed_, false);
    had_old_file_ = other.had_old_file_;
    return *this;
}

FileReplacement::~FileReplacement() {
    abandon();
    forget_old_file();
}

int FileReplacement::release_descriptor() { return std::exchange(descriptor_, -1); }

bool FileReplacement::flush() {
    return descriptor_ >= 0 && retry([&] { return ::fsync(descriptor_); }) == 0;
}

bool FileReplacement::rename_into_place(Existing existing) {
    if (descriptor_ >= 0) {
        const int closed = ::close(descriptor_);
        descriptor_ = -1;
        if (closed != 0 && way_ == WriteWay::replace) {
            abandon();
            return false;
        }
    }
    if (way_ != WriteWay::replace) return true;
    if (temporary_path_.empty()) return false;
    struct stat info {};
    had_old_file_ = ::lstat(final_path_.c_str(), &info) == 0;
    if (existing == Existing::replaced && had_old_file_) {
        if (std::optional<std::string> kept = link_aside(final_path_)) {
            old_path_ = std::move(*kept);
            old_held_slot_ = stop_signals::hold_temporary(old_path_.c_str());
        }
    }
    bool renamed = false;
    if (existing == Existing::replaced) {
        renamed = ::rename(temporary_path_.c_str(), final_path_.c_str()) == 0;
    } else if (::renameat2(AT_FDCWD, temporary_path_.c_str(), AT_FDCWD, final_path_.c_str(), RENAME_NOREPLACE) == 0) {
        renamed = true;
    } else if ((errno == EINVAL || errno == ENOSYS) && ::link(temporary_path_.c_str(), final_path_.c_str()) == 0) {
        // A file system without RENAME_NOREPLACE: the link never replaces
        // anything, and the temporary name then goes as a rename's would.
        ::unlink(temporary_path_.c_str());
        renamed = true;
    }
    if (!renamed) {
        abandon();
        forget_old_file();
        return false;
    }
    forget_temporary();
    renamed_ = true;
    return true;
}

bool FileReplacement::undo_rename() {
    if (!renamed_) return false;
    renamed_ = false;
    if (!old_path_.empty()) {
        if (::rename(old_path_.c_str(), final_path_.c_str()) != 0) return false;
        old_path_.clear();
        stop_signals::release_temporary(old_held_slot_);
        old_held_slot_ = -1;
        return true;
    }
    // No second name of the old file: only a new file, where there was none,
    // can be taken back.
    return !had_old_file_ && ::unlink(final_path_.c_str()) == 0;
}

bool FileReplacement::flush_folder() {
    const std::string folder = folder_of(final_path_);
    const int descriptor = retry([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (descriptor < 0) return false;
    const bool synced = retry([&] { return ::fsync(descriptor); }) == 0;
    ::close(descriptor);
    return synced;
}

void FileReplacement::abandon() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    if (!temporary_path_.empty()) ::unlink(temporary_path_.c_str());
    forget_temporary();
}

void FileReplacement::forget_old_file() {
    if (!old_path_.empty()) ::unlink(old_path_.c_str());
    old_path_.clear();
    stop_signals::release_temporary(old_held_slot_);
    old_held_slot_ = -1;
}

void FileReplacement::forget_temporary() {
    temporary_path_.clear();
    stop_signals::release_temporary(held_slot_);
    held_slot_ = -1;
}

std::optional<std::string> link_aside(const std::string& existing) {
    std::string temporary = folder_of(existing) + "/";
    temporary.append(kTemporaryPrefix).append(std::to_string(::getpid())).append("-");
    temporary.append(static_cast<std::size_t>(kRandomPartLength), 'X').append(kTemporarySuffix);
    // A name of our own pattern, free at this moment, for the link.
    const int descriptor = ::mkostemps(temporary.data(), static_cast<int>(kTemporarySuffix.size()), O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    ::close(descriptor);
    ::unlink(temporary.c_str());
    if (::link(existing.c_str(), temporary.c_str()) != 0) return std::nullopt;
    return temporary;
}

bool link_replacing(const std::string& existing, const std::string& backup) {
    // The link lies beside the backup's name, for the rename over it.
    const std::optional<std::string> linked = link_aside(existing);
    if (!linked) return false;
    const std::string temporary = folder_of(backup) == folder_of(existing) ? *linked : std::string();
    if (temporary.empty()) {
        ::unlink(linked->c_str());
        return false;
    }
    const int slot = stop_signals::hold_temporary(temporary.c_str());
    const bool renamed = ::rename(temporary.c_str(), backup.c_str()) == 0;
    if (!renamed) ::unlink(temporary.c_str());
    stop_signals::release_temporary(slot);
    return renamed;
}

bool is_temporary_file_name(const std::string& host_name) {
    const std::string_view name = host_name;
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return false;
    std::string_view middle = name.substr(kTemporaryPrefix.size());
    middle.remove_suffix(kTemporarySuffix.size());
    const std::size_t dash = middle.find('-');
    if (dash == 0 || dash == std::string_view::npos) return false;
    if (middle.size() - dash - 1 != static_cast<std::size_t>(kRandomPartLength)) return false;
    for (const char c : middle.substr(0, dash))
        if (c < '0' || c > '9') return false;
    return true;
}

namespace {

// The process a temporary file's name says made it.
pid_t maker_of(const std::string& host_name) {
    const std::string_view digits = std::string_view(host_name).substr(kTemporaryPrefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    static_cast<void>(end);
    return error == std::errc{} ? pid : 0;
}

bool still_runs(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

void remove_stale_temporaries(const std::string& folder) {
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return;
    while (const dirent* item = ::readdir(dir.get())) {
        const std::string host_name = item->d_name;
        if (!is_temporary_file_name(host_name)) continue;
        const pid_t maker = maker_of(host_name);
        if (maker == ::getpid() || still_runs(maker)) continue;
        ::unlinkat(::dirfd(dir.get()), host_name.c_str(), 0);
    }
}

}  // namespace qx::platform
