// The BIOS keyboard buffer: whole key codes waiting to be read.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "platform/pc_types.h"

namespace qx::platform {

class KeyBuffer {
public:
    static constexpr std::size_t kCapacity = 128;

    // Adds a key; a full buffer drops it and reports false (the BIOS beeps).
    bool push(KeyCode key);
    std::optional<KeyCode> pop();
    std::optional<KeyCode> peek() const;
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }

private:
    std::array<KeyCode, kCapacity> keys_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace qx::platform
