// Runs the installer binary in a scripted run: drive C is a scratch folder of
// the test's, the key script and the snapshots live in another.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/command_prefix.h"
#include "tests/temp_folder.h"
#include "tests/tool_process.h"
#include "userarea/stamps.h"

namespace qx::testing {

using Bytes = std::vector<std::uint8_t>;

struct InstallerRun {
    int status = -1;
    std::string screen;
    std::string trace;
    std::string errors;

    bool shows(const std::string& part) const { return screen.find(part) != std::string::npos; }
};

// A program file of `size` bytes that carries the installer's stamps.
inline Bytes stamped_program(std::size_t size = 9000) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 7);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    for (const userarea::VersionStamp& stamp : userarea::kVersionStamps)
        std::copy(stamp.value.begin(), stamp.value.end(), bytes.begin() + stamp.address + userarea::kImageOffset);
    return bytes;
}

// The rows of a screen snapshot, trailing blank lines dropped.
inline std::vector<std::string> screen_rows(const std::string& screen) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(screen.substr(start, end - start));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

class InstallerDisk {
public:
    // `prefix` goes before the command (an environment setting, `ulimit`...).
    // Other than a plain NAME=VALUE setting, it starts the installer through
    // a shell.
    InstallerRun run(const std::string& keys, const std::vector<std::string>& dos_words,
                     const std::string& prefix = "") {
        scratch.write("keys.txt", Bytes(keys.begin(), keys.end()));
        ChildSetup setup;
        if (is_plain_environment_setting(prefix))
            setup.environment = {prefix};
        else if (!prefix.empty())
            setup.words = {"sh", "-c", prefix + " \"$@\"", "sh"};
        setup.words.push_back(installer_path);
        setup.words.insert(setup.words.end(), {"--drive", "C=" + disk.path().string(), "--current-drive", "C", "--keys",
                                               scratch.file("keys.txt"), "--screen", scratch.file("screen.txt"),
                                               "--trace", scratch.file("trace.txt")});
        setup.words.insert(setup.words.end(), host_options.begin(), host_options.end());
        setup.words.push_back("--");
        setup.words.insert(setup.words.end(), dos_words.begin(), dos_words.end());
        setup.output = "/dev/null";
        setup.errors = scratch.file("errors.txt");
        const int wait_status = run_child(setup);
        InstallerRun run;
        run.status = exit_status(wait_status);
        const Bytes screen = scratch.read("screen.txt");
        const Bytes trace = scratch.read("trace.txt");
        const Bytes errors = scratch.read("errors.txt");
        run.screen.assign(screen.begin(), screen.end());
        run.trace.assign(trace.begin(), trace.end());
        run.errors.assign(errors.begin(), errors.end());
        return run;
    }

    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(disk.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder disk;
    TempFolder scratch;
    // The installer that runs: the build's, or a copy of it elsewhere.
    std::string installer_path = std::string(QX_BUILD_DIR) + "/qxinstal";
    // More host options, after the drive, keys, screen and trace (`--attrs`).
    std::vector<std::string> host_options;
};

}  // namespace qx::testing
