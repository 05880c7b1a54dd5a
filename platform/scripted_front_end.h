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
};

struct KeyScript {
    std::vector<ScriptStep> steps;
};

// Parses a key script; on an unknown token, returns nullopt and sets `error`
// to a message that names the line.
std::optional<KeyScript> parse_key_script(const std::string& text, std::string& error);

struct SnapshotOptions {
    std::optional<std::string> screen_file;  // --screen
    std::optional<std::string> trace_file;   // --trace
    bool attributes = false;                 // --attrs
};

// The 25 rows (and, with attributes, 25 lines of hex) of a snapshot, each
// line ended by a newline, without a header.
std::string render_snapshot(const TextScreen& screen, bool attributes);

std::unique_ptr<FrontEnd> make_scripted_front_end(KeyScript script, SnapshotOptions options);

}  // namespace qx::platform
