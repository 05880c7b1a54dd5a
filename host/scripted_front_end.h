// The front end of a scripted run: keys from a key script, the screen written
// as text snapshots, no terminal and no time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/key_script_input.h"
#include "platform/dos_files.h"
#include "platform/front_end.h"
#include "platform/host_error.h"
#include "platform/key_buffer.h"
#include "platform/pc_types.h"
#include "platform/result.h"

namespace qx::platform {

// One step of a key script: a single key, or the keys of a burst. A burst
// holds at most what the keyboard holds, so a step never allocates.
struct ScriptStep {
    std::array<KeyCode, KeyBuffer::kCapacity> key_codes{};
    std::size_t count = 0;
    bool burst = false;  // written in [ ]; a burst first in the script is typed ahead

    std::span<const KeyCode> keys() const { return {key_codes.data(), count}; }
};

// Reads a key script a step at a time, so that a run holds one step of it
// however long it is. An error (an unknown token, a burst not closed, the
// input failing) ends the reading: every later call reports it again.
class KeyScriptReader {
public:
    enum class Outcome { step, end, error };

    // Reads from `input`, from its current position; `name` says what the
    // script is in messages ("key script keys.txt").
    KeyScriptReader(std::unique_ptr<KeyScriptInput> input, std::string name);
    // A reader over a script held in memory.
    static KeyScriptReader over_text(std::string text, std::string name = "key script");

    KeyScriptReader(KeyScriptReader&&) noexcept;
    KeyScriptReader& operator=(KeyScriptReader&&) noexcept;
    ~KeyScriptReader();

    // Reads the next step into `step`; on `error`, error() says what.
    Outcome next(ScriptStep& step);

    // Back to where the reader started, to read the script again from its
    // first step; false when the input cannot seek.
    bool rewind();

    // "line N: what is wrong", or what could not be read.
    const std::string& error() const;
    // The error with the script's name: "key script keys.txt, line 3: ...".
    std::string message() const;

private:
    class Parser;

    std::unique_ptr<Parser> parser_;
    std::string name_;
};

// A whole key script in memory: a convenience for tests and small scripts.
struct KeyScript {
    std::vector<ScriptStep> steps;
};

// Parses a key script; on an unknown token, returns an error with a message
// that names the line.
Result<KeyScript> parse_key_script(std::string_view text);

struct SnapshotOptions {
    std::optional<std::string> screen_file;  // --screen; "-" is standard output
    std::optional<std::string> trace_file;   // --trace; "-" is standard output
    bool attributes = false;                 // --attrs
    // The run's count of file service calls, which the snapshot files'
    // writing steps take part in; nullptr for a count of their own.
    ServiceCalls* calls = nullptr;
};

// The 25 rows (and, with attributes, 25 lines of hex) of a snapshot, each
// line ended by a newline, without a header.
std::string render_snapshot(const TextScreen& screen, bool attributes);

// The header of the trace snapshot taken at the `wait_number`-th key wait
// (counting from 1): "--- wait N row R col C", without its newline.
std::string wait_snapshot_header(std::uint32_t wait_number, CursorPosition cursor);

class ScriptedFrontEnd : public FrontEnd {
public:
    // Whether a snapshot file could not be written; the run then ends with
    // status 2.
    virtual bool snapshot_failed() const = 0;
    // The failures of the run on the front end's side, in the order they
    // happened: a snapshot that could not be written, a key script that
    // turned out bad.
    virtual const std::vector<HostError>& failures() const = 0;
};

// Creates the snapshot files at once; when one cannot be created, returns
// what is wrong. Each key wait reads the script's next step: a
// script used up ends the run with status 3, one that turns out bad (or
// cannot be read) with status 2 and its failures(), as does a trace snapshot
// that cannot be written.
Result<std::unique_ptr<ScriptedFrontEnd>> make_scripted_front_end(KeyScriptReader script, SnapshotOptions options);
// The same over a script held in memory.
Result<std::unique_ptr<ScriptedFrontEnd>> make_scripted_front_end(std::string script_text, SnapshotOptions options);

}  // namespace qx::platform
