// The dispatch table: one handler for each opcode number below 24, derived
// from the opcode table.
#pragma once

#include <cstdint>

#include "script/machine.h"

namespace qx::script {

// The handler of an opcode byte, or nullptr where no opcode is assigned.
Handler dispatch_handler(std::uint8_t opcode);

}  // namespace qx::script
