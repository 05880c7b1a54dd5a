// The native routines of the file tools.
#pragma once

#include "script/machine.h"

namespace qx::filetools {

// Asks for the boot drive and makes sure that its CONFIG.SYS holds a FILES
// statement of at least 20: raises a smaller value, appends the statement,
// or creates the file.
void config_sys_check(script::Machine& m);

}  // namespace qx::filetools
