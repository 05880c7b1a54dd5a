#include "app/host_patch_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/standard_streams.h"

namespace qx::app {

filetools::RecordSource* HostPatchFiles::open(std::size_t index) {
    close();
    const std::string& path = paths_.at(index);
    if (path == "-") return &open_.emplace(STDIN_FILENO, false);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        tell("qxinstal: --apply " + path + ": " + std::strerror(errno));
        return nullptr;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(descriptor);
        tell("qxinstal: --apply " + path + ": it is a folder");
        return nullptr;
    }
    return &open_.emplace(descriptor, true);
}

}  // namespace qx::app
