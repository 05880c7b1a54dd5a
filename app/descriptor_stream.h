// An input stream over a host file descriptor (a file, a pipe, a device or
// standard input), read through a fixed buffer: reading input of any length
// holds no more than the buffer.
#pragma once

#include <array>
#include <istream>
#include <streambuf>

namespace qx::app {

class DescriptorStream final : public std::istream {
public:
    // Reads `descriptor` from where it stands; `owned`: closed with the stream.
    DescriptorStream(int descriptor, bool owned);
    ~DescriptorStream() override;
    DescriptorStream(const DescriptorStream&) = delete;
    DescriptorStream& operator=(const DescriptorStream&) = delete;

private:
    // A read that fails is thrown (std::system_error), so that a reader that
    // takes characters from the buffer tells it apart from the end.
    class Buffer final : public std::streambuf {
    public:
        explicit Buffer(int descriptor) : descriptor_(descriptor) {}

    protected:
        int_type underflow() override;

    private:
        int descriptor_;
        std::array<char, 4096> block_{};
    };

    int descriptor_;
    bool owned_;
    Buffer buffer_;
};

}  // namespace qx::app
