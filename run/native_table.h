// The routines behind the native routine numbers of script/native_list.h:
// the setting editors, the file tools, the IBM PC module and the closing
// screen's own, each given what it works on.
#pragma once

#include <cstdint>

#include "run/run_state.h"
#include "script/machine.h"

namespace qx::run {

using NativeEntry = void (*)(script::Machine& m, RunState& state);

// The routine of a number, or nullptr for a number that names none.
NativeEntry native_entry(std::uint16_t number);

}  // namespace qx::run
