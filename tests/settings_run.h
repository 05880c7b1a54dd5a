// Runs the built installer on sample program files for the settings from
// the shell: batch runs (--show, --set, --changed) and scripted menu runs,
// each in a scratch folder of its own that is drive C.
#pragma once

#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/temp_folder.h"
#include "tests/tool_process.h"

namespace qx::testing {

struct SettingsRun {
    int status = -1;
    std::string out;
    std::string errors;
};

class SettingsDisk {
public:
    using Bytes = std::vector<std::uint8_t>;

    SettingsDisk() { make_sample("QX.EXE"); }

    void make_sample(const std::string& name) const { run_tool("qxsample", {"program", disk.file(name)}, scratch); }

    // qxinstal --drive C=DISK WORDS..., in the disk folder.
    SettingsRun run(const std::vector<std::string>& words) const {
        ChildSetup setup;
        setup.words = {std::string(QX_BUILD_DIR) + "/qxinstal", "--drive", "C=" + disk.path().string()};
        setup.words.insert(setup.words.end(), words.begin(), words.end());
        setup.folder = disk.path().string();
        setup.input = "/dev/null";
        setup.output = scratch.file("out.txt");
        setup.errors = scratch.file("errors.txt");
        SettingsRun outcome;
        outcome.status = exit_status(run_child(setup));
        outcome.out = text(scratch.read("out.txt"));
        outcome.errors = text(scratch.read("errors.txt"));
        return outcome;
    }

    // A scripted menu run with `keys` on program file QX.EXE.
    SettingsRun menu_run(const std::string& keys) const {
        scratch.write("keys.txt", Bytes(keys.begin(), keys.end()));
        return run({"--keys", scratch.file("keys.txt"), "--screen", scratch.file("screen.txt"), "--", "QX.EXE"});
    }
    std::string screen() const { return text(scratch.read("screen.txt")); }

    static std::string text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }
    Bytes file(const std::string& name = "QX.EXE") const { return disk.read(name); }

    TempFolder disk;
    TempFolder scratch;
};

}  // namespace qx::testing
