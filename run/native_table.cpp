#include "run/native_table.h"

#include <array>
#include <utility>

#include "natives/editors/setting_editors.h"
#include "natives/filetools/file_tools.h"
#include "natives/ibmpc/ibmpc.h"
#include "run/closing_name.h"
#include "script/native_routines.h"
#include "script/tools_pending.h"

namespace qx::run {
namespace {

using script::Machine;
using script::NativeRoutine;

// A file tool, given the files of the run.
void with_files(Machine& m, RunState& state, void (*tool)(Machine&, ToolFiles&)) {
    ToolFiles files = state.tool_files();
    tool(m, files);
}

constexpr std::array<std::pair<NativeRoutine, NativeEntry>, script::kNativeRoutines.size()> kTable{{
    {NativeRoutine::closing_name, [](Machine& m, RunState& state) { closing_name(m.console(), state.output); }},
    {NativeRoutine::not_yet_available, [](Machine& m, RunState&) { script::not_yet_available(m); }},
    {NativeRoutine::item_editor, [](Machine& m, RunState&) { editors::item_editor(m); }},
    {NativeRoutine::address_patcher, [](Machine& m, RunState&) { editors::address_patcher(m); }},
    {NativeRoutine::auto_patcher, [](Machine& m, RunState& state) { with_files(m, state, filetools::auto_patcher); }},
    {NativeRoutine::save_function_keys,
     [](Machine& m, RunState& state) { with_files(m, state, filetools::save_function_keys); }},
    {NativeRoutine::save_colors, [](Machine& m, RunState& state) { with_files(m, state, filetools::save_colors); }},
    {NativeRoutine::save_settings, [](Machine& m, RunState& state) { with_files(m, state, filetools::save_settings); }},
    {NativeRoutine::disk_drives, [](Machine& m, RunState&) { editors::disk_drives(m); }},
    {NativeRoutine::config_sys_check,
     [](Machine& m, RunState& state) { with_files(m, state, filetools::config_sys_check); }},
    {NativeRoutine::reset_settings, [](Machine& m, RunState&) { editors::reset_settings(m); }},
    {NativeRoutine::function_key_editor, [](Machine& m, RunState& state) { ibmpc::function_key_editor(m, state.pc); }},
    {NativeRoutine::colour_editor, [](Machine& m, RunState& state) { ibmpc::colour_editor(m, state.pc); }},
    {NativeRoutine::file_name_editor, [](Machine& m, RunState&) { editors::file_name_editor(m); }},
    {NativeRoutine::directory_pattern_editor, [](Machine& m, RunState&) { editors::directory_pattern_editor(m); }},
    {NativeRoutine::file_type_editor, [](Machine& m, RunState&) { editors::file_type_editor(m); }},
    {NativeRoutine::find_options_editor, [](Machine& m, RunState&) { editors::find_options_editor(m); }},
    {NativeRoutine::tab_stop_editor, [](Machine& m, RunState&) { editors::tab_stop_editor(m); }},
    {NativeRoutine::decimal_tab_stop_editor, [](Machine& m, RunState&) { editors::decimal_tab_stop_editor(m); }},
    {NativeRoutine::suppressed_types_editor, [](Machine& m, RunState&) { editors::suppressed_types_editor(m); }},
    {NativeRoutine::nondocument_tabbing_editor, [](Machine& m, RunState&) { editors::nondocument_tabbing_editor(m); }},
    {NativeRoutine::word_character_editor, [](Machine& m, RunState&) { editors::word_character_editor(m); }},
    {NativeRoutine::printer_device_name, [](Machine& m, RunState&) { editors::printer_device_name(m); }},
    {NativeRoutine::busy_test_switch, [](Machine& m, RunState&) { editors::busy_test_switch(m); }},
    {NativeRoutine::function_key_labels_switch, [](Machine& m, RunState&) { editors::function_key_labels_switch(m); }},
    {NativeRoutine::printer_overlay,
     [](Machine& m, RunState& state) { with_files(m, state, filetools::printer_overlay); }},
}};

constexpr bool every_routine_has_its_entry() {
    for (const script::NativeInfo& info : script::kNativeRoutines) {
        int entries = 0;
        for (const auto& [routine, entry] : kTable) entries += routine == info.routine && entry != nullptr;
        if (entries != 1) return false;
    }
    return true;
}
static_assert(every_routine_has_its_entry(), "one entry for each routine of script/native_routines.h");

}  // namespace

NativeEntry native_entry(std::uint16_t number) {
    for (const auto& [routine, entry] : kTable)
        if (static_cast<std::uint16_t>(routine) == number) return entry;
    return nullptr;
}

}  // namespace qx::run
