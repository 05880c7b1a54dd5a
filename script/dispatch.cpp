/*
 * Finds the handler of an opcode byte by index in a table built at compile time from the opcode
 * list.
 */
#include "script/dispatch.h"

#include <array>

#include "script/handlers.h"
#include "script/opcodes.h"

namespace qx::script {
namespace {

constexpr std::array<Handler, kHandlerSlots> make_dispatch_table() {
    std::array<Handler, kHandlerSlots> table{};
// Slots that no list entry names keep the null from the table's initialisation.
#define QX_DISPATCH_SLOT(number, mnemonic, handler, operands, effect) table[number] = &handler;
    QX_SCRIPT_OPCODES(QX_DISPATCH_SLOT)
#undef QX_DISPATCH_SLOT
    return table;
}

constexpr std::array<Handler, kHandlerSlots> kDispatchTable = make_dispatch_table();

static_assert(kDispatchTable[7] == nullptr && kDispatchTable[18] == nullptr, "7 and 18 are not assigned");

}  // namespace

// The bound check comes first, since a byte can exceed the table.
Handler dispatch_handler(std::uint8_t opcode) { return opcode < kHandlerSlots ? kDispatchTable[opcode] : nullptr; }

}  // namespace qx::script
