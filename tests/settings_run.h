// Runs the built installer on sample program files for the settings from
// the shell: batch runs (--show, --set, --changed) and scripted menu runs,
// each in a scratch folder of its own that is drive C.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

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
        std::string command = "cd " + shell_quoted(disk.path().string()) + " && " +
                              shell_quoted(std::string(QX_BUILD_DIR) + "/qxinstal") + " --drive " +
                              shell_quoted("C=" + disk.path().string());
        for (const std::string& word : words) {
            command += ' ';
            command += shell_quoted(word);
        }
        command +=
            " </dev/null >" + shell_quoted(scratch.file("out.txt")) + " 2>" + shell_quoted(scratch.file("errors.txt"));
        const int result = std::system(("sh -c " + shell_quoted(command)).c_str());
        SettingsRun outcome;
        if (result != -1 && WIFEXITED(result)) outcome.status = WEXITSTATUS(result);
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
