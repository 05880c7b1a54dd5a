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

}  // namespace qx::editors
