// A run of the installer on the stand-in PC, with the front end chosen.
#pragma once

#include "platform/dos_files.h"
#include "platform/front_end.h"
#include "platform/pc.h"

namespace qx::app {

inline constexpr int kHostErrorStatus = 2;
inline constexpr int kInternalErrorStatus = 70;  // a fault of the program itself

// Runs the installer until it ends the program; the front end finishes
// whatever way the run ends. Returns the exit status.
int run_program(platform::FrontEnd& front_end, platform::DriveMap drives, platform::FaultPlan faults,
                const platform::ProgramPrefix& prefix);

}  // namespace qx::app
