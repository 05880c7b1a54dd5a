#include "app/host_file_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "platform/stop_signals.h"

namespace qx::app {

HostFileSource::~HostFileSource() {
    if (owned_) ::close(descriptor_);
}

HostFileSource::Result HostFileSource::read(std::span<std::uint8_t, filetools::kPatchBlockSize> buffer) {
    std::size_t got = 0;
    while (!ended_ && got < buffer.size()) {
        const ssize_t n = ::read(descriptor_, buffer.data() + got, buffer.size() - got);
        // A termination signal ends the reading; the run then ends with it.
        if (n < 0 && errno == EINTR && platform::stop_signals::pending() == 0) continue;
        if (n < 0) {
            ended_ = true;
            return {0, true};
        }
        if (n == 0) ended_ = true;
        got += static_cast<std::size_t>(n);
    }
    const std::size_t records = (got + filetools::kPatchRecordSize - 1) / filetools::kPatchRecordSize;
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(got),
              buffer.begin() + static_cast<std::ptrdiff_t>(records * filetools::kPatchRecordSize), 0);
    return {static_cast<int>(records), false};
}

}  // namespace qx::app
