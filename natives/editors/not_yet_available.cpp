// The stand-in for a tool that a later version of the installer brings.
#include "data/data_space.h"
#include "natives/native_routines.h"

namespace qx::editors {

void not_yet_available(script::Machine& m) {
    m.console().print(data::pos::not_yet_available);
    m.console().read_command_key();
}

}  // namespace qx::editors
