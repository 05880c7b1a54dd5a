#include "app/batch_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace qx::app {
namespace {

constexpr std::size_t kNameLength = 8;
constexpr std::size_t kTypeLength = 3;
constexpr int kFailedStatus = 1;

int drive_of(const platform::FcbFileName& name, const platform::DriveMap& drives) {
    return name.drive == 0 ? drives.current_drive : name.drive - 1;
}

char drive_letter(int drive) { return static_cast<char>('A' + drive); }

std::string trimmed(const auto& field) {
    std::string text(field.begin(), field.end());
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

bool is_whole_dos_name(std::string_view word) {
    if (word.size() >= 2 && word[1] == ':') word.remove_prefix(2);
    const std::size_t dot = word.find('.');
    const std::string_view name = word.substr(0, dot);
    const std::string_view type = dot == std::string_view::npos ? std::string_view{} : word.substr(dot + 1);
    return !name.empty() && name.size() <= kNameLength && type.size() <= kTypeLength &&
           type.find('.') == std::string_view::npos;
}

std::optional<platform::HostError> drive_without_folder(const platform::FcbFileName& name,
                                                        const platform::DriveMap& drives, std::string_view what) {
    const int drive = drive_of(name, drives);
    if (drive < 0 || drive >= platform::kDriveCount) return std::nullopt;
    // The current drive without a folder of its own is the working directory.
    if (drives.folders[static_cast<std::size_t>(drive)] || drive == drives.current_drive) return std::nullopt;
    const char letter = drive_letter(drive);
    return platform::HostError{
        std::string(what) + ": drive " + letter + ": has no folder; give it one with --drive " + letter + "=DIR",
        kFailedStatus};
}

std::optional<platform::HostError> not_a_regular_file(const platform::FcbFileName& name,
                                                      const platform::DriveMap& drives, std::string_view what) {
    const int drive = drive_of(name, drives);
    if (drive < 0 || drive >= platform::kDriveCount) return std::nullopt;
    const std::optional<std::string>& mapped = drives.folders[static_cast<std::size_t>(drive)];
    const std::string folder = mapped ? *mapped : ".";
    std::string wanted = trimmed(name.name);
    if (const std::string type = trimmed(name.type); !type.empty()) wanted += "." + type;
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return std::nullopt;
    while (const dirent* item = ::readdir(dir.get())) {
        std::string host_name = item->d_name;
        for (char& c : host_name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (host_name != wanted) continue;
        struct stat info {};
        const std::string path = folder + "/" + item->d_name;
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return std::nullopt;
        return platform::HostError{std::string(what) + ": not a regular file", kFailedStatus};
    }
    return std::nullopt;
}

}  // namespace qx::app
