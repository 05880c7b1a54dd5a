// The key script of a scripted run (--keys), and the snapshot files that
// must not overwrite it or each other.
#pragma once

#include <optional>
#include <string>

#include "host/host_options.h"
#include "host/scripted_front_end.h"
#include "platform/host_error.h"
#include "platform/result.h"

namespace qx::app {

// The key script, at its first step, read as the run takes its keys: a file,
// a pipe, a device or standard input (`path` "-") alike, in memory that does
// not grow with the script. A bad token is found when the run reaches it.
platform::Result<platform::KeyScriptReader> open_key_script(const std::string& path);

// What is wrong when two of --keys, --screen and --trace name one file,
// however their names are spelt.
std::optional<platform::HostError> snapshot_file_clash(const platform::HostOptions& options);

}  // namespace qx::app
