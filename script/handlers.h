// The handlers of the opcodes, one for each row of script/opcode_list.h. A
// handler runs with the script position already at the next instruction and
// reads its operands from the instruction the machine is running.
#pragma once

#include "script/machine.h"
#include "script/opcode_list.h"

namespace qx::script {

#define QX_DECLARE_HANDLER(number, mnemonic, handler, operands, effect) void handler(Machine& m);
QX_SCRIPT_OPCODES(QX_DECLARE_HANDLER)
#undef QX_DECLARE_HANDLER

}  // namespace qx::script
