// The native routines of the patch-file tools.
#pragma once

#include "script/machine.h"

namespace qx::filetools {

// Applies a patch file that the user names to the image buffer.
void auto_patcher(script::Machine& m);

// Save the function-key delay, table and labels; the colour table; the whole
// user area or the items the user names, as a patch file.
void save_function_keys(script::Machine& m);
void save_colors(script::Machine& m);
void save_settings(script::Machine& m);

}  // namespace qx::filetools
