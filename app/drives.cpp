#include "app/drives.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/dos_files_host_io.h"
#include "run/help_file.h"

namespace qx::app {
namespace {

namespace fs = std::filesystem;
using platform::BundledFile;
using platform::DriveMap;
using platform::HostError;
using platform::HostOptions;
using platform::Result;

// The help file's DOS name as a host file name: "QXINSTAL.OVR".
std::string help_file_host_name() {
    std::string name;
    platform::show_file_name(run::kHelpFileName, false, [&name](std::uint8_t c) { name += static_cast<char>(c); });
    return name;
}

// The folder of the running executable, as the kernel names it (a canonical
// path), without a slash at its end: "" for the root.
std::optional<std::string> executable_folder() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) return std::nullopt;
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    path.resize(slash);
    return path;
}

bool is_regular_file(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Drives count from 0, so 2 gives "C:".
std::string drive_name(std::size_t drive) { return std::string(1, static_cast<char>('A' + drive)) + ":"; }

}  // namespace

Result<DriveMap> map_drives(const HostOptions& options) {
    DriveMap drives;
    for (std::size_t drive = 0; drive < drives.folders.size(); ++drive) {
        const std::optional<std::string>& folder = options.drive_folders[drive];
        if (!folder) continue;
        std::error_code code;
        const fs::file_status status = fs::status(*folder, code);
        if (!fs::exists(status))
            return HostError{"--drive " + drive_name(drive) + " the folder " + *folder + " does not exist"};
        if (!fs::is_directory(status))
            return HostError{"--drive " + drive_name(drive) + " " + *folder + " is not a folder"};
        const fs::path absolute = fs::absolute(*folder, code);
        drives.folders[drive] = code ? *folder : absolute.string();
    }
    drives.current_drive = options.current_drive.value_or(drives.current_drive);
    std::optional<std::string>& current = drives.folders[static_cast<std::size_t>(drives.current_drive)];
    if (!current) {
        current = platform::host_io::working_directory();
        if (!current) return HostError{std::string("the working directory cannot be found: ") + std::strerror(errno)};
    }
    return drives;
}

std::optional<BundledFile> bundled_help_file() {
    const std::optional<std::string> folder = executable_folder();
    if (!folder) return std::nullopt;
    const std::string name = help_file_host_name();
    if (const std::string beside = *folder + "/" + name; is_regular_file(beside))
        return BundledFile{run::kHelpFileName, beside};
    // Found through "..", named without it: the folder is canonical, so its
    // ".." is the folder above it.
    if (is_regular_file(*folder + "/../share/qxinstal/" + name))
        return BundledFile{run::kHelpFileName, folder->substr(0, folder->rfind('/')) + "/share/qxinstal/" + name};
    return std::nullopt;
}

}  // namespace qx::app
