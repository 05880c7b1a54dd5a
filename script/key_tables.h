// Key tables: 3-byte entries of a key and a script position; the entry with
// key 0 is the default and ends the table.
#pragma once

#include <cstdint>

#include "script/machine.h"

namespace qx::script {

// The target of the first entry whose key equals `key` or is 0. A table that
// runs off the end of the data space reads as a default entry there.
std::uint16_t key_table_target(const Machine& m, std::uint32_t table, std::uint8_t key);

}  // namespace qx::script
