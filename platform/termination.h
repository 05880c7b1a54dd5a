// The end of the program. The DOS program-end service never returns: it is
// thrown, and the host's main catches it, lets the front end finish and exits
// with the status.
#pragma once

namespace qx::platform {

struct ProgramTermination {
    int status = 0;
};

[[noreturn]] inline void terminate_program(int status) { throw ProgramTermination{status}; }

}  // namespace qx::platform
