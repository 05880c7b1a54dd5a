// The stand-in for a native tool that a later version of the installer
// brings: it says so and waits for a key.
#pragma once

#include "script/machine.h"

namespace qx::script {

void not_yet_available(Machine& m);

}  // namespace qx::script
