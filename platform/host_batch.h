// Batch use from the host's side: the patch files and the saved settings are
// host files (or standard input and output), messages go to standard error.
#pragma once

#include "platform/dos_files.h"
#include "platform/host_options.h"

namespace qx::platform {

// Runs --apply / --save as the options say; returns the exit status.
int run_batch_use(const HostOptions& options, DriveMap drives, FaultPlan faults);

}  // namespace qx::platform
