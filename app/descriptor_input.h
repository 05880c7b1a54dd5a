// A key script's input over a host file descriptor (a file, a pipe, a device
// or standard input), read through a fixed buffer: reading input of any
// length holds no more than the buffer.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "host/key_script_input.h"

namespace qx::app {

class DescriptorInput final : public platform::KeyScriptInput {
public:
    // Reads `descriptor` from where it stands; `owned`: closed with the input.
    DescriptorInput(int descriptor, bool owned) : descriptor_(descriptor), owned_(owned) {}
    ~DescriptorInput() override;

    std::optional<std::span<const char>> read() override;

private:
    int descriptor_;
    bool owned_;
    std::array<char, 4096> block_{};
};

}  // namespace qx::app
