/*
 * Keeps waiting keys in a ring, first in, first out, from a head index and a count.
 */
#include "platform/key_buffer.h"

namespace qx::platform {

bool KeyBuffer::push(KeyCode key) {
    if (count_ == kCapacity) return false;
    // With head_ 126 and count_ 3 the slot is 129 % 128 = 1.
    keys_[(head_ + count_) % kCapacity] = key;
    ++count_;
    return true;
}

std::optional<KeyCode> KeyBuffer::pop() {
    if (count_ == 0) return std::nullopt;
    const KeyCode key = keys_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return key;
}

std::optional<KeyCode> KeyBuffer::peek() const {
    if (count_ == 0) return std::nullopt;
    return keys_[head_];
}

}  // namespace qx::platform
