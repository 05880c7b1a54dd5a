// Save Function Keys: the function-key delay, the function-key table and the
// on-screen key labels as a patch file.
#include "data/data_space.h"
#include "natives/filetools/settings_file.h"
#include "natives/native_routines.h"

namespace qx::filetools {

void save_function_keys(script::Machine& m, run::ToolFiles& files) {
    SettingsFile file(m, files);
    if (!file.create(data::pos::save_function_keys_screen)) return;
    file.finish(write_function_keys(file.writer(), m.image()));
}

}  // namespace qx::filetools
