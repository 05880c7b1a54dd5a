/*
 * Builds at compile time a table from routine number to a small function that calls the routine
 * with what the native list says it is given. Lookups then only index the table.
 */
#include "run/native_table.h"

#include <array>

#include "natives/native_routines.h"
#include "script/native_routines.h"

namespace qx::run {
namespace {

using script::Machine;

// A file tool, given the files of the run.
void with_files(Machine& m, RunState& state, void (*tool)(Machine&, ToolFiles&)) {
    // Lives only for this call, so a tool must not keep a reference to it.
    ToolFiles files = state.tool_files();
    tool(m, files);
}

// The call of a routine, by what the list says it is given.
#define QX_NATIVE_CALL_nothing(function) function(m)
#define QX_NATIVE_CALL_tool_files(function) with_files(m, state, function)
#define QX_NATIVE_CALL_pc(function) function(m, state.pc)
#define QX_NATIVE_CALL_output(function) function(m, state.output)

constexpr std::array<NativeEntry, script::kNativeSlots> make_native_table() {
    // Starts with every slot null, so a number missing from the list stays nullptr.
    std::array<NativeEntry, script::kNativeSlots> table{};
// The "given" word picks the call macro: an entry given pc becomes function(m, state.pc).
#define QX_NATIVE_ENTRY(number, name, module, given, effect) \
    table[number] = [](Machine& m, [[maybe_unused]] RunState& state) { QX_NATIVE_CALL_##given(module::name); };
    QX_NATIVE_ROUTINES(QX_NATIVE_ENTRY)
#undef QX_NATIVE_ENTRY
    return table;
}

#undef QX_NATIVE_CALL_nothing
#undef QX_NATIVE_CALL_tool_files
#undef QX_NATIVE_CALL_pc
#undef QX_NATIVE_CALL_output

constexpr std::array<NativeEntry, script::kNativeSlots> kNativeTable = make_native_table();

}  // namespace

// The range test comes first, so a number past the table gives nullptr too.
NativeEntry native_entry(std::uint16_t number) { return number < kNativeTable.size() ? kNativeTable[number] : nullptr; }

}  // namespace qx::run
