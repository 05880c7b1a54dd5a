// The handlers of the opcodes. Each receives the machine with the script
// position at its opcode byte and leaves it at the next instruction to run.
#pragma once

#include "script/machine.h"

namespace qx::script {

// Control and printing.
void op_show(Machine& m);
void op_print(Machine& m);
void op_gosub(Machine& m);
void op_return(Machine& m);
void op_choice(Machine& m);
void op_goto(Machine& m);
void op_native(Machine& m);
void op_printtgt(Machine& m);
void op_letters(Machine& m);

// Patch writers and field editors.
void op_setptr(Machine& m);
void op_putstr(Machine& m);
void op_putblk(Machine& m);
void op_patchlist(Machine& m);
void op_editbyte(Machine& m);
void op_editword(Machine& m);
void op_editchar(Machine& m);
void op_toggle(Machine& m);
void op_togglebit(Machine& m);
void op_inputstr(Machine& m);
void op_editstr(Machine& m);
void op_printcnt(Machine& m);

// Finishing: validates the settings and writes the records back.
void op_finish(Machine& m);

}  // namespace qx::script
