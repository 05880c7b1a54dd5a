// Runs one of the build's tools as a child process, its standard error
// caught in a file of the test's scratch folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/temp_folder.h"

namespace qx::testing {

struct ToolRun {
    int status = -1;  // the exit status; -1 when the tool did not exit normally
    std::string errors;
};

inline std::string shell_quoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// `tool` is the name of a program in the build folder ("qxasm").
inline ToolRun run_tool(const std::string& tool, const std::vector<std::string>& arguments, const TempFolder& folder) {
    ChildSetup setup;
    setup.words = {std::string(QX_BUILD_DIR) + "/" + tool};
    setup.words.insert(setup.words.end(), arguments.begin(), arguments.end());
    setup.output = "/dev/null";
    const std::string errors_file = folder.file("tool-errors.txt");
    setup.errors = errors_file;
    ToolRun run;
    run.status = exit_status(run_child(setup));
    const std::vector<std::uint8_t> errors = folder.read("tool-errors.txt");
    run.errors.assign(errors.begin(), errors.end());
    std::filesystem::remove(errors_file);
    return run;
}

}  // namespace qx::testing
