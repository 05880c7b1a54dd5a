/*
 * Prints one fixed message, then reads a key without using it.
 */
#include "script/tools_pending.h"

#include "data/data_space.h"

namespace qx::script {

void not_yet_available(Machine& m) {
    m.console().print(data::pos::not_yet_available);
    m.console().read_command_key();
}

}  // namespace qx::script
