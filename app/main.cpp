// The host's main: reads the command line, maps the drives, loads the command
// tail into the program-segment prefix, picks the front end and runs the
// installer until it ends the program.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/drives.h"
#include "app/host_batch.h"
#include "app/key_script_file.h"
#include "app/output_clashes.h"
#include "app/run_program.h"
#include "app/standard_streams.h"
#include "host/host_options.h"
#include "host/scripted_front_end.h"
#include "platform/dos_files.h"
#include "platform/program_loader.h"
#include "platform/result.h"
#include "platform/stop_signals.h"
#include "terminal/terminal_front_end.h"

namespace {

using namespace qx::platform;
using namespace qx::app;

// The one place where a host-side failure is told: on standard error.
int report(const HostError& error) {
    tell("qxinstal: " + error.message);
    return error.status;
}

Result<FaultPlan> fault_plan_from_environment() {
    const char* text = std::getenv("QXINSTAL_FAULTS");
    const char* crash = std::getenv("QXINSTAL_CRASH");
    if (text == nullptr || *text == '\0') text = "";
    std::optional<FaultPlan> plan = FaultPlan::parse(text);
    if (!plan) {
        return HostError{
            std::string("QXINSTAL_FAULTS=") + text +
            ": expected SERVICE=N or SERVICE@NAME=N items separated by commas, SERVICE one of open, "
            "create, close, delete, rename, read, write, sync, NAME a DOS file name and N a number from 1"};
    }
    if (crash != nullptr && *crash != '\0' && !plan->parse_crash(crash)) {
        return HostError{std::string("QXINSTAL_CRASH=") + crash +
                         ": expected one SERVICE=N or SERVICE@NAME=N item, SERVICE one of open, create, close, delete, "
                         "rename, read, write, sync, NAME a DOS file name and N a number from 1"};
    }
    return *plan;
}

int print_and_exit(std::string_view text) {
    write_output(text);
    return output_flushed() ? EXIT_SUCCESS : report(HostError{"cannot write to standard output"});
}

// The status of a run that has ended: a fault of the program itself wins,
// then the front end's failures; each is told. A run that got a termination
// signal never ends as if all went well.
int run_status(const RunEnd& end, const std::vector<HostError>& front_end_failures) {
    int status = end.status;
    for (const HostError& failure : front_end_failures) status = report(failure);
    if (end.failure) return report(*end.failure);
    if (const int signal_number = stop_signals::pending(); signal_number != 0) return 128 + signal_number;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit then makes a write fail instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);

    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    const Result<HostOptions> options = parse_host_options(words);
    if (!options) {
        HostError error = options.error();
        error.message += " (qxinstal --help lists the options)";
        return report(error);
    }
    if (options->help) return print_and_exit(host_usage_text());
    if (options->version) return print_and_exit(kVersionText);

    Result<DriveMap> drives = map_drives(*options);
    if (!drives) return report(drives.error());
    drives->bundled_file = bundled_help_file();

    const Result<ProgramPrefix> prefix = load_program_prefix(options->dos_words);
    if (!prefix) return report(prefix.error());

    const Result<FaultPlan> faults = fault_plan_from_environment();
    if (!faults) return report(faults.error());

    if (const std::optional<HostError> clash = output_clash(*options, *drives)) return report(*clash);

    ServiceCalls calls(*faults);
    if (is_show(*options)) return run_status(run_show_use(*options, std::move(*drives), calls), {});
    if (is_batch(*options)) {
        const stop_signals::Handlers stop_handlers;
        return run_status(run_batch_use(*options, std::move(*drives), calls), {});
    }

    if (options->key_file) {
        if (const std::optional<HostError> clash = snapshot_file_clash(*options)) return report(*clash);
        Result<KeyScriptReader> script = open_key_script(*options->key_file);
        if (!script) return report(script.error());
        const stop_signals::Handlers stop_handlers;
        const Result<std::unique_ptr<ScriptedFrontEnd>> front_end = make_scripted_front_end(
            std::move(*script),
            SnapshotOptions{options->screen_file, options->trace_file, options->attributes, &calls});
        if (!front_end) return report(front_end.error());
        const RunEnd end = run_program(**front_end, std::move(*drives), calls, *prefix);
        return run_status(end, (*front_end)->failures());
    }

    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        return report(HostError{
            "standard input and output must be a terminal; for a run without one, give the keys with --keys FILE"});
    }
    const Result<std::unique_ptr<FrontEnd>> front_end = make_terminal_front_end();
    if (!front_end) return report(front_end.error());
    return run_status(run_program(**front_end, std::move(*drives), calls, *prefix), {});
}
