// The host's main: reads the command line, maps the drives, loads the command
// tail into the program-segment prefix, picks the front end and runs the
// installer until it ends the program.
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/dos_files.h"
#include "platform/host_batch.h"
#include "platform/host_options.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/program_loader.h"
#include "platform/scripted_front_end.h"
#include "platform/terminal_front_end.h"
#include "platform/termination.h"
#include "platform/text_screen.h"
#include "run/installer.h"

namespace {

namespace fs = std::filesystem;
using namespace qx::platform;

constexpr int kHostErrorStatus = 2;
constexpr int kInternalErrorStatus = 70;  // a fault of the program itself

int host_error(const std::string& message) {
    std::cerr << "qxinstal: " << message << '\n';
    return kHostErrorStatus;
}

std::string drive_name(std::size_t drive) { return std::string(1, static_cast<char>('A' + drive)) + ":"; }

// The folder of every drive given by --drive, as an absolute path, and the
// working directory for the current drive when no --drive maps it.
std::optional<DriveMap> map_drives(const HostOptions& options, std::string& error) {
    DriveMap drives;
    for (std::size_t drive = 0; drive < drives.folders.size(); ++drive) {
        const std::optional<std::string>& folder = options.drive_folders[drive];
        if (!folder) continue;
        std::error_code code;
        const fs::file_status status = fs::status(*folder, code);
        if (!fs::exists(status)) {
            error = "--drive " + drive_name(drive) + " the folder " + *folder + " does not exist";
            return std::nullopt;
        }
        if (!fs::is_directory(status)) {
            error = "--drive " + drive_name(drive) + " " + *folder + " is not a folder";
            return std::nullopt;
        }
        const fs::path absolute = fs::absolute(*folder, code);
        drives.folders[drive] = code ? *folder : absolute.string();
    }
    drives.current_drive = options.current_drive.value_or(drives.current_drive);
    std::optional<std::string>& current = drives.folders[static_cast<std::size_t>(drives.current_drive)];
    if (!current) {
        std::error_code code;
        const fs::path working = fs::current_path(code);
        if (code) {
            error = "the working directory cannot be found: " + code.message();
            return std::nullopt;
        }
        current = working.string();
    }
    return drives;
}

// The help file that comes with the program: beside the executable, or in
// ../share/qxinstal/ from it.
std::optional<std::string> bundled_help_file() {
    std::error_code code;
    const fs::path executable = fs::read_symlink("/proc/self/exe", code);
    if (code) return std::nullopt;
    const fs::path folder = executable.parent_path();
    for (const fs::path& candidate : {folder / "QXINSTAL.OVR", folder / ".." / "share" / "qxinstal" / "QXINSTAL.OVR"}) {
        if (fs::is_regular_file(candidate, code)) return candidate.lexically_normal().string();
    }
    return std::nullopt;
}

std::optional<FaultPlan> fault_plan_from_environment(std::string& error) {
    const char* text = std::getenv("QXINSTAL_FAULTS");
    if (text == nullptr || *text == '\0') return FaultPlan{};
    std::optional<FaultPlan> plan = FaultPlan::parse(text);
    if (!plan) {
        error = std::string("QXINSTAL_FAULTS=") + text +
                ": expected SERVICE=N or SERVICE@NAME=N items separated by commas, SERVICE one of open, create, "
                "close, delete, rename, read, write, sync, NAME a DOS file name and N a number from 1";
    }
    return plan;
}

// Reads all of `input` into `text`; false when a read fails.
bool read_whole(std::istream& input, std::string& text) {
    std::array<char, 4096> block;
    while (input.read(block.data(), block.size()) || input.gcount() > 0) {
        text.append(block.data(), static_cast<std::size_t>(input.gcount()));
    }
    return !input.bad();
}

// The key script's input, at its start. A regular file is read a step at a
// time. Standard input, a pipe or a device cannot be read twice (once to
// check it, once to run it), so that script is held in memory whole: such a
// run's memory grows with the script.
std::optional<KeyScriptReader> open_key_script_input(const std::string& path, std::string& error) {
    std::string text;
    if (path == "-") {
        if (!read_whole(std::cin, text)) {
            error = "cannot read the key script from standard input";
            return std::nullopt;
        }
        return KeyScriptReader::over_text(std::move(text), "key script on standard input");
    }
    std::error_code code;
    if (fs::is_directory(path, code)) {
        error = "cannot read the key script " + path + ": it is a folder";
        return std::nullopt;
    }
    auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*file) {
        error = "cannot read the key script " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const std::string name = "key script " + path;
    if (fs::is_regular_file(path, code)) return KeyScriptReader(std::move(file), name);
    if (!read_whole(*file, text)) {
        error = "cannot read the key script " + path;
        return std::nullopt;
    }
    return KeyScriptReader::over_text(std::move(text), name);
}

// The key script, checked whole, then back at its first step: a bad token
// ends the program, its line named, before the run starts.
std::optional<KeyScriptReader> open_key_script(const std::string& path, std::string& error) {
    std::optional<KeyScriptReader> script = open_key_script_input(path, error);
    if (!script) return std::nullopt;
    ScriptStep step;
    KeyScriptReader::Outcome outcome = KeyScriptReader::Outcome::step;
    while (outcome == KeyScriptReader::Outcome::step) outcome = script->next(step);
    if (outcome == KeyScriptReader::Outcome::error) {
        error = script->message();
        return std::nullopt;
    }
    if (!script->rewind()) {
        error = "cannot read the key script " + path + " a second time";
        return std::nullopt;
    }
    return script;
}

bool same_existing_file(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b || *a == "-" || *b == "-") return false;
    std::error_code code;
    return fs::equivalent(*a, *b, code) && !code;
}

// The snapshot files must not overwrite the key script or each other, however
// their names are spelt.
std::optional<std::string> snapshot_file_clash(const HostOptions& options) {
    if (same_existing_file(options.key_file, options.screen_file)) return "--keys and --screen name the same file";
    if (same_existing_file(options.key_file, options.trace_file)) return "--keys and --trace name the same file";
    if (same_existing_file(options.screen_file, options.trace_file)) return "--screen and --trace name the same file";
    return std::nullopt;
}

// Runs the installer until it ends the program; the front end finishes
// whatever way the run ends. Returns the exit status.
int run_program(FrontEnd& front_end, DriveMap drives, FaultPlan faults, const ProgramPrefix& prefix) {
    TextScreen screen;
    int status = kInternalErrorStatus;
    std::string failure;
    try {
        Keyboard keyboard(front_end, screen);
        DosFiles files(std::move(drives), faults);
        Pc pc{screen, keyboard, files, front_end, prefix, DosVersion{}};
        qx::run::run_installer(pc);
    } catch (const ProgramTermination& termination) {
        status = termination.status;
    } catch (const std::exception& exception) {
        failure = exception.what();
    } catch (...) {
        failure = "an unknown exception";
    }
    front_end.finish(status, screen);
    if (!failure.empty()) std::cerr << "qxinstal: internal error: " << failure << '\n';
    return status;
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
    drives->bundled_help_file = bundled_help_file();

    const std::optional<ProgramPrefix> prefix = load_program_prefix(options->dos_words, error);
    if (!prefix) return host_error(error);

    const std::optional<FaultPlan> faults = fault_plan_from_environment(error);
    if (!faults) return host_error(error);

    if (is_batch(*options)) return run_batch_use(*options, std::move(*drives), *faults);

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
