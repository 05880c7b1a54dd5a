// The host's side of the DOS drives: the folders the command line maps, and
// the help file that comes with the program.
#pragma once

#include <optional>
#include <string>

#include "host/host_options.h"
#include "platform/dos_files.h"
#include "platform/result.h"

namespace qx::app {

// The folder of every drive given by --drive, as an absolute path, and the
// working directory for the current drive when no --drive maps it.
platform::Result<platform::DriveMap> map_drives(const platform::HostOptions& options);

// The help file that comes with the program, beside the executable or in
// ../share/qxinstal/ from it, as the file that stands in for the help file
// on the current drive; nullopt when there is none.
std::optional<platform::BundledFile> bundled_help_file();

}  // namespace qx::app
