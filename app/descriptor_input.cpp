#include "app/descriptor_input.h"

#include <unistd.h>

#include <cerrno>

#include "platform/stop_signals.h"

namespace qx::app {

DescriptorInput::~DescriptorInput() {
    if (owned_) ::close(descriptor_);
}

std::optional<std::span<const char>> DescriptorInput::read() {
    for (;;) {
        const ssize_t got = ::read(descriptor_, block_.data(), block_.size());
        if (got > 0) return std::span<const char>(block_.data(), static_cast<std::size_t>(got));
        // A termination signal ends the script; the run then ends with it.
        if (got == 0 || platform::stop_signals::pending() != 0) return std::span<const char>();
        if (errno != EINTR) return std::nullopt;
    }
}

}  // namespace qx::app
