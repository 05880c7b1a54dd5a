// The native routines by number.
#include "script/native_routines.h"

#include "editors/setting_editors.h"
#include "filetools/file_tools.h"
#include "ibmpc/ibmpc.h"
#include "run/closing_name.h"
#include "script/machine.h"
#include "script/tools_pending.h"

namespace qx::script {

// Maps a routine number to the address of its function without running it, so the caller decides
// when to call it. Number 9, for example, becomes NativeRoutine::disk_drives and gives
// editors::disk_drives. The script holds only the number, so renumbering an enumerator changes
// what an already assembled script calls.
NativeFunction native_function(std::uint16_t number) {
    // The enum has a fixed 16-bit underlying type, so the cast is defined for every number, and
    // one without a case simply leaves the switch.
    switch (static_cast<NativeRoutine>(number)) {
    case NativeRoutine::closing_name:
        return &run::closing_name;
    case NativeRoutine::not_yet_available:
        return &not_yet_available;
    case NativeRoutine::item_editor:
        return &editors::item_editor;
    case NativeRoutine::address_patcher:
        return &editors::address_patcher;
    case NativeRoutine::auto_patcher:
        return &filetools::auto_patcher;
    case NativeRoutine::save_function_keys:
        return &filetools::save_function_keys;
    case NativeRoutine::save_colors:
        return &filetools::save_colors;
    case NativeRoutine::save_settings:
        return &filetools::save_settings;
    case NativeRoutine::disk_drives:
        return &editors::disk_drives;
    case NativeRoutine::config_sys_check:
        return &filetools::config_sys_check;
    case NativeRoutine::reset_settings:
        return &editors::reset_settings;
    case NativeRoutine::function_key_editor:
        return &ibmpc::function_key_editor;
    case NativeRoutine::colour_editor:
        return &ibmpc::colour_editor;
    case NativeRoutine::file_name_editor:
        return &editors::file_name_editor;
    case NativeRoutine::directory_pattern_editor:
        return &editors::directory_pattern_editor;
    case NativeRoutine::file_type_editor:
        return &editors::file_type_editor;
    case NativeRoutine::find_options_editor:
        return &editors::find_options_editor;
    case NativeRoutine::tab_stop_editor:
        return &editors::tab_stop_editor;
    case NativeRoutine::decimal_tab_stop_editor:
        return &editors::decimal_tab_stop_editor;
    case NativeRoutine::suppressed_types_editor:
        return &editors::suppressed_types_editor;
    case NativeRoutine::nondocument_tabbing_editor:
        return &editors::nondocument_tabbing_editor;
    case NativeRoutine::word_character_editor:
        return &editors::word_character_editor;
    }
    // Reached for 0, for 23 to 26, which have names in the enum but no case here, and for
    // everything above. The caller has to test for null before calling the result.
    return nullptr;
}

}  // namespace qx::script
