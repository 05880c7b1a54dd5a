/*
 * Turns a key into a script position by a linear scan of a table.
 */
#include "script/key_tables.h"

#include "script/opcodes.h"

namespace qx::script {

std::uint16_t key_table_target(const Machine& m, std::uint32_t table, std::uint8_t key) {
    // Past the data space byte_at gives 0, so the scan ends there with target 0.
    for (std::uint32_t entry = table;; entry += kKeyEntrySize) {
        const std::uint8_t entry_key = m.byte_at(entry);
        if (entry_key == key || entry_key == 0) return m.word_at(entry + 1);
    }
}

}  // namespace qx::script
