// The native routines of the IBM PC console module. They drive the screen and
// the keyboard through the PC's BIOS services themselves.
#pragma once

#include "platform/pc.h"
#include "script/machine.h"

namespace qx::ibmpc {

// The full-screen editor of the 40 function keys (F1 to F10, alone and with
// Ctrl, Shift and Alt) and of their on-screen labels.
void function_key_editor(script::Machine& m, platform::Pc& pc);

// The full-screen editor of the colours of the kinds of text.
void colour_editor(script::Machine& m, platform::Pc& pc);

}  // namespace qx::ibmpc
