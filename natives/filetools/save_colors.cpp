// Save Colors: the colour table as a patch file of one line.
#include "data/data_space.h"
#include "natives/filetools/settings_file.h"
#include "natives/native_routines.h"

namespace qx::filetools {

void save_colors(script::Machine& m, run::ToolFiles& files) {
    SettingsFile file(m, files);
    if (!file.create(data::pos::save_colors_screen)) return;
    file.finish(write_colors(file.writer(), m.image()));
}

}  // namespace qx::filetools
