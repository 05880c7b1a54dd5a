#include "app/drives.h"

#include <filesystem>
#include <system_error>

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
        std::error_code code;
        const fs::path working = fs::current_path(code);
        if (code) return HostError{"the working directory cannot be found: " + code.message()};
        current = working.string();
    }
    return drives;
}

std::optional<BundledFile> bundled_help_file() {
    const std::string name = help_file_host_name();
    std::error_code code;
    const fs::path executable = fs::read_symlink("/proc/self/exe", code);
    if (code) return std::nullopt;
    const fs::path folder = executable.parent_path();
    for (const fs::path& candidate : {folder / name, folder / ".." / "share" / "qxinstal" / name}) {
        if (fs::is_regular_file(candidate, code))
            return BundledFile{run::kHelpFileName, candidate.lexically_normal().string()};
    }
    return std::nullopt;
}

}  // namespace qx::app
