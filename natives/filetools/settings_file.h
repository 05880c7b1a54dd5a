// The part that the three settings savers share: the screen and the file
// name, the overwrite question, the create, and the end of the save, done
// or failed. A failed or abandoned save leaves no file behind.
#pragma once

#include <cstdint>

#include "natives/filetools/patch_writer.h"
#include "natives/filetools/settings_text.h"
#include "natives/filetools/tool_file.h"
#include "records/tool_files.h"
#include "script/machine.h"

namespace qx::filetools {

class SettingsFile {
public:
    SettingsFile(script::Machine& m, run::ToolFiles& files);

    // Shows `screen`, reads the file's name and creates the file, after a Y
    // when one of that name exists. False when the user leaves or the file
    // cannot be made (the message has been shown).
    bool create(std::uint16_t screen);

    PatchTextWriter& writer() { return writer_; }

    // Ends the save as `status` says: the last record written and the file
    // closed, then "Done"; or the file deleted and the failure shown.
    void finish(SaveStatus status);

private:
    void fail(std::uint16_t message);
    void wait_for_key(std::uint16_t message);

    script::Machine& machine_;
    run::ToolFiles& state_;
    ToolFileSink sink_;
    PatchTextWriter writer_;
    ToolFileGuard guard_;
};

}  // namespace qx::filetools
