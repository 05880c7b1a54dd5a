#include "app/descriptor_stream.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/stop_signals.h"

namespace qx::app {

DescriptorStream::DescriptorStream(int descriptor, bool owned)
    : std::istream(nullptr), descriptor_(descriptor), owned_(owned), buffer_(descriptor) {
    rdbuf(&buffer_);
}

DescriptorStream::~DescriptorStream() {
    if (owned_) ::close(descriptor_);
}

DescriptorStream::Buffer::int_type DescriptorStream::Buffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    for (;;) {
        const ssize_t got = ::read(descriptor_, block_.data(), block_.size());
        if (got > 0) {
            setg(block_.data(), block_.data(), block_.data() + got);
            return traits_type::to_int_type(*gptr());
        }
        // A termination signal ends the script; the run then ends with it.
        if (got == 0 || platform::stop_signals::pending() != 0) return traits_type::eof();
        if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "read");
    }
}

}  // namespace qx::app
