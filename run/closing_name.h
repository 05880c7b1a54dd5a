// The closing screen's native routine: prints the name of the file that
// holds the installed copy.
#pragma once

#include "script/machine.h"

namespace qx::run {

void closing_name(script::Machine& m);

}  // namespace qx::run
