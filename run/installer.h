// The installer's entry: start-up, then the run until one of its exits.
#pragma once

#include "platform/pc.h"

namespace qx::run {

// Never returns: every run ends through the DOS program-end service, which
// throws platform::ProgramTermination for the host's main to catch.
[[noreturn]] void run_installer(platform::Pc& pc);

}  // namespace qx::run
