#include "app/key_script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/descriptor_input.h"

namespace qx::app {
namespace {

namespace fs = std::filesystem;
using platform::HostError;
using platform::HostOptions;
using platform::KeyScriptReader;
using platform::Result;

}  // namespace

Result<KeyScriptReader> open_key_script(const std::string& path) {
    const bool standard_input = path == "-";
    const std::string shown = standard_input ? "on standard input" : path;
    int descriptor = STDIN_FILENO;
    if (!standard_input) {
        descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) return HostError{"cannot read the key script " + path + ": " + std::strerror(errno)};
    }
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        if (!standard_input) ::close(descriptor);
        return HostError{"cannot read the key script " + shown + ": it is a folder"};
    }
    return KeyScriptReader(std::make_unique<DescriptorInput>(descriptor, !standard_input), "key script " + shown);
}

namespace {

bool same_existing_file(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b || *a == "-" || *b == "-") return false;
    std::error_code code;
    return fs::equivalent(*a, *b, code) && !code;
}

}  // namespace

std::optional<HostError> snapshot_file_clash(const HostOptions& options) {
    if (same_existing_file(options.key_file, options.screen_file))
        return HostError{"--keys and --screen name the same file"};
    if (same_existing_file(options.key_file, options.trace_file))
        return HostError{"--keys and --trace name the same file"};
    if (same_existing_file(options.screen_file, options.trace_file))
        return HostError{"--screen and --trace name the same file"};
    return std::nullopt;
}

}  // namespace qx::app
