// The native routines of the file tools.
#pragma once

#include "script/machine.h"

namespace qx::filetools {

// Builds a new, smaller printer overlay that keeps only the driver groups
// the user chooses; the old overlay keeps its name with the type BAK.
void printer_overlay(script::Machine& m);

}  // namespace qx::filetools
