// The native routines of the file tools.
#pragma once

#include "records/tool_files.h"
#include "script/machine.h"

namespace qx::filetools {

// Applies a patch file that the user names to the image buffer.
void auto_patcher(script::Machine& m, run::ToolFiles& files);

// Save the function-key delay, table and labels; the colour table; the whole
// user area or the items the user names, as a patch file.
void save_function_keys(script::Machine& m, run::ToolFiles& files);
void save_colors(script::Machine& m, run::ToolFiles& files);
void save_settings(script::Machine& m, run::ToolFiles& files);

// Asks for the boot drive and makes sure that its CONFIG.SYS holds a FILES
// statement of at least 20: raises a smaller value, appends the statement,
// or creates the file.
void config_sys_check(script::Machine& m, run::ToolFiles& files);

// Builds a new, smaller printer overlay that keeps only the driver groups
// the user chooses; the old overlay keeps its name with the type BAK.
void printer_overlay(script::Machine& m, run::ToolFiles& files);

}  // namespace qx::filetools
