// The native routines of the setting editors.
#pragma once

#include "script/machine.h"

namespace qx::editors {

// Shows the bytes of the image buffer from the patch pointer on, in rows of
// 16, and lets the user type new values over them.
void item_editor(script::Machine& m);

// Asks for a user-area address as an address equation and points the patch
// pointer at it.
void address_patcher(script::Machine& m);

// Shows the valid disk drives (LGLDRV) and lets the user enter a new list,
// drive by drive.
void disk_drives(script::Machine& m);

// After a warning and a yes, copies the supplied defaults of the built-in
// copy over the whole user area, UDATE to its end.
void reset_settings(script::Machine& m);

// Prints the name of the printer output device whose code is the byte at
// the patch pointer (LST, AUX, LPT1 to LPT3, COM1, COM2).
void printer_device_name(script::Machine& m);

// Asks whether to turn the printer busy test (ULOSTA) ON or OFF, and does.
void busy_test_switch(script::Machine& m);

// Asks whether to turn the function key labels (FUNLAB) ON or OFF, and does.
void function_key_labels_switch(script::Machine& m);

}  // namespace qx::editors
