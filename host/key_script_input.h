// Where the characters of a key script come from: a file, a pipe or a device
// read a block at a time, or text held in memory. The reader takes them
// through this and not through a stream of the C++ library, so that a run
// that takes its keys from a script sets up no locale.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>

namespace qx::platform {

class KeyScriptInput {
public:
    KeyScriptInput() = default;
    KeyScriptInput(const KeyScriptInput&) = delete;
    KeyScriptInput& operator=(const KeyScriptInput&) = delete;
    virtual ~KeyScriptInput() = default;

    // The next characters of the script, valid until the next call: empty at
    // its end (a later call may find more, as a terminal does after its end
    // of input), nothing when the read failed.
    virtual std::optional<std::span<const char>> read() = 0;

    // Back to where the input started, so that read() gives the script from
    // its start again; false when the input cannot go back.
    virtual bool rewind() { return false; }
};

// A script held in memory, given as one block.
class KeyScriptText final : public KeyScriptInput {
public:
    explicit KeyScriptText(std::string text) : text_(std::move(text)) {}

    std::optional<std::span<const char>> read() override {
        if (given_) return std::span<const char>();
        given_ = true;
        return std::span<const char>(text_);
    }
    bool rewind() override {
        given_ = false;
        return true;
    }

private:
    std::string text_;
    bool given_ = false;
};

}  // namespace qx::platform
