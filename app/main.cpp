// The host's main: reads the command line, maps the drives, loads the command
// tail into the program-segment prefix, picks the front end and runs the
// installer until it ends the program.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/drives.h"
#include "app/key_script_file.h"
#include "app/run_program.h"
#include "platform/dos_files.h"
#include "platform/host_options.h"
#include "platform/program_loader.h"
#include "platform/scripted_front_end.h"
#include "platform/terminal_front_end.h"

namespace {

using namespace qx::platform;
using namespace qx::app;

int host_error(const std::string& message) {
    std::cerr << "qxinstal: " << message << '\n';
    return kHostErrorStatus;
}

std::optional<FaultPlan> fault_plan_from_environment(std::string& error) {
    const char* text = std::getenv("QXINSTAL_FAULTS");
    if (text == nullptr || *text == '\0') return FaultPlan{};
    std::optional<FaultPlan> plan = FaultPlan::parse(text);
    if (!plan) {
        error = std::string("QXINSTAL_FAULTS=") + text +
                ": expected SERVICE=N items separated by commas, SERVICE one of open, create, close, delete, "
                "rename, read, write and N a number from 1";
    }
    return plan;
}

int print_and_exit(std::string_view text) {
    std::cout << text;
    std::cout.flush();
    return std::cout ? EXIT_SUCCESS : host_error("cannot write to standard output");
}

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit then makes a write fail instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);

    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string error;
    const std::optional<HostOptions> options = parse_host_options(words, error);
    if (!options) return host_error(error + " (qxinstal --help lists the options)");
    if (options->help) return print_and_exit(host_usage_text());
    if (options->version) return print_and_exit(kVersionText);

    std::optional<DriveMap> drives = map_drives(*options, error);
    if (!drives) return host_error(error);
    drives->bundled_file = bundled_help_file();

    const std::optional<ProgramPrefix> prefix = load_program_prefix(options->dos_words, error);
    if (!prefix) return host_error(error);

    const std::optional<FaultPlan> faults = fault_plan_from_environment(error);
    if (!faults) return host_error(error);

    if (options->key_file) {
        if (const std::optional<std::string> clash = snapshot_file_clash(*options)) return host_error(*clash);
        std::optional<KeyScriptReader> script = open_key_script(*options->key_file, error);
        if (!script) return host_error(error);
        std::unique_ptr<ScriptedFrontEnd> front_end = make_scripted_front_end(
            std::move(*script), SnapshotOptions{options->screen_file, options->trace_file, options->attributes});
        if (!front_end) return kHostErrorStatus;  // the message is out already
        const int status = run_program(*front_end, std::move(*drives), *faults, *prefix);
        if (front_end->snapshot_failed() && status != kInternalErrorStatus) return kHostErrorStatus;
        return status;
    }

    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        return host_error("standard input and output must be a terminal; for a run without one, give the keys "
                          "with --keys FILE");
    }
    std::unique_ptr<FrontEnd> front_end = make_terminal_front_end();
    if (!front_end) return kHostErrorStatus;  // the message is out already
    return run_program(*front_end, std::move(*drives), *faults, *prefix);
}
