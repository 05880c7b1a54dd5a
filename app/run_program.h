// A run of the installer on the stand-in PC, with the front end chosen.
#pragma once

#include <optional>

#include "platform/dos_files.h"
#include "platform/front_end.h"
#include "platform/host_error.h"
#include "platform/pc.h"

namespace qx::app {

struct RunEnd {
    int status = platform::kInternalErrorStatus;
    std::optional<platform::HostError> failure;  // a fault of the program itself
};

// Runs the installer until it ends the program; the front end finishes
// whatever way the run ends.
RunEnd run_program(platform::FrontEnd& front_end, platform::DriveMap drives, platform::ServiceCalls& calls,
                   const platform::ProgramPrefix& prefix);

}  // namespace qx::app
