// Outputs that would write over an input or over each other: --save,
// --trace, --screen and --output must each name a host file of their own,
// neither the program file, nor a patch file, nor the key script, nor another
// output. Checked on the command line, before any file is opened.
#pragma once

#include <optional>

#include "host/host_options.h"
#include "platform/dos_files.h"
#include "platform/host_error.h"

namespace qx::app {

// The first clash, as a command-line error; nullopt when there is none.
std::optional<platform::HostError> output_clash(const platform::HostOptions& options, const platform::DriveMap& drives);

}  // namespace qx::app
