#include "script/dispatch.h"

#include <array>

#include "script/handlers.h"
#include "script/opcodes.h"

namespace qx::script {
namespace {

constexpr Handler handler_of(Opcode opcode) {
    switch (opcode) {
    case Opcode::SHOW: return &op_show;
    case Opcode::FINISH: return &op_finish;
    case Opcode::SETPTR: return &op_setptr;
    case Opcode::PRINT: return &op_print;
    case Opcode::PUTSTR: return &op_putstr;
    case Opcode::GOSUB: return &op_gosub;
    case Opcode::RETURN: return &op_return;
    case Opcode::CHOICE: return &op_choice;
    case Opcode::GOTO: return &op_goto;
    case Opcode::NATIVE: return &op_native;
    case Opcode::PUTBLK: return &op_putblk;
    case Opcode::PATCHLIST: return &op_patchlist;
    case Opcode::PRINTTGT: return &op_printtgt;
    case Opcode::EDITBYTE: return &op_editbyte;
    case Opcode::EDITWORD: return &op_editword;
    case Opcode::EDITCHAR: return &op_editchar;
    case Opcode::TOGGLE: return &op_toggle;
    case Opcode::LETTERS: return &op_letters;
    case Opcode::INPUTSTR: return &op_inputstr;
    case Opcode::PRINTCNT: return &op_printcnt;
    case Opcode::TOGGLEBIT: return &op_togglebit;
    case Opcode::EDITSTR: return &op_editstr;
    }
    return nullptr;
}

constexpr std::array<Handler, kHandlerSlots> make_dispatch_table() {
    std::array<Handler, kHandlerSlots> table{};
    for (const OpcodeInfo& info : kOpcodes) table[static_cast<std::size_t>(info.opcode)] = handler_of(info.opcode);
    return table;
}

constexpr std::array<Handler, kHandlerSlots> kDispatchTable = make_dispatch_table();

static_assert(kDispatchTable[7] == nullptr && kDispatchTable[18] == nullptr, "7 and 18 are not assigned");

}  // namespace

Handler dispatch_handler(std::uint8_t opcode) { return opcode < kHandlerSlots ? kDispatchTable[opcode] : nullptr; }

}  // namespace qx::script
