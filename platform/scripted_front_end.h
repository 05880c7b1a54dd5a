// The front end of a scripted run: keys from a key script, the screen written
// as text snapshots, no terminal and no time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/front_end.h"
#include "platform/pc_types.h"

namespace qx::platform {

// One step of a key script: a single key, or the keys of a burst.
struct ScriptStep {
    std::vector<KeyCode> keys;
    bool burst = false;  // written in [ ]; a burst first in the script is typed ahead
};

struct KeyScript {
    std::vector<ScriptStep> steps;
};

// Parses a key script; on an unknown token, returns nullopt and sets `error`
// to a message that names the line.
std::optional<KeyScript> parse_key_script(const std::string& text, std::string& error);

struct SnapshotOptions {
    std::optional<std::string> screen_file;  // --screen; "-" is standard output
    std::optional<std::string> trace_file;   // --trace; "-" is standard output
    bool attributes = false;                 // --attrs
};

// The 25 rows (and, with attributes, 25 lines of hex) of a snapshot, each
// line ended by a newline, without a header.
std::string render_snapshot(const TextScreen& screen, bool attributes);

// The header of the trace snapshot taken at the `wait_number`-th key wait
// (counting from 1): "--- wait N row R col C", without its newline.
std::string wait_snapshot_header(std::uint32_t wait_number, CursorPosition cursor);

class ScriptedFrontEnd : public FrontEnd {
public:
    // Whether a snapshot file could not be written (the message is already on
    // standard error); the run then ends with status 2.
    virtual bool snapshot_failed() const = 0;
};

// Creates the snapshot files at once; when one cannot be created, returns
// nullptr with a message on standard error. A trace snapshot that cannot be
// written ends the run with status 2.
std::unique_ptr<ScriptedFrontEnd> make_scripted_front_end(KeyScript script, SnapshotOptions options);

}  // namespace qx::platform
