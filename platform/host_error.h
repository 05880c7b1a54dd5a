// A failure on the host's side of a run: a bad command line or key script, a
// folder or file that cannot be used, no usable terminal, a snapshot that
// cannot be written, a fault of the program itself. Whatever finds one
// returns it, in a Result (result.h) where a value would have come; only the
// host's main prints it ("qxinstal: MESSAGE" on standard error) and ends with
// its status.
#pragma once

#include <string>

namespace qx::platform {

inline constexpr int kHostErrorStatus = 2;
inline constexpr int kInternalErrorStatus = 70;  // a fault of the program itself

struct HostError {
    std::string message;
    int status = kHostErrorStatus;
};

}  // namespace qx::platform
