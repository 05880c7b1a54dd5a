// The native routines of the IBM PC console module.
#pragma once

#include "script/machine.h"

namespace qx::ibmpc {

// The full-screen editor of the 40 function keys (F1 to F10, alone and with
// Ctrl, Shift and Alt) and of their on-screen labels.
void function_key_editor(script::Machine& m);

// The full-screen editor of the colours of the kinds of text.
void colour_editor(script::Machine& m);

}  // namespace qx::ibmpc
