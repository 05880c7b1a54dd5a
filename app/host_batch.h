// Batch use from the host's side: the patch files and the saved settings are
// host files (or standard input and output); the run's messages go to
// standard error as it goes.
#pragma once

#include "app/run_program.h"
#include "host/host_options.h"
#include "platform/dos_files.h"

namespace qx::app {

// Runs --apply / --save as the options say. A failure before the run (a
// name or file that cannot be used) or a fault of the program is the end's
// failure, for the caller to tell.
RunEnd run_batch_use(const platform::HostOptions& options, platform::DriveMap drives, platform::ServiceCalls& calls);

// Runs --show: the settings on standard output, start-up's refusal on
// standard error.
RunEnd run_show_use(const platform::HostOptions& options, platform::DriveMap drives, platform::ServiceCalls& calls);

}  // namespace qx::app
