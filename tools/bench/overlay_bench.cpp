// Printer overlay benchmark: the extraction of a 98-name overlay of 16 MiB
// that keeps every group, against cp of the same file and against cp
// followed by a flush of the copy (sync FILE), as ratios measured in the
// same run: the tool flushes the new overlay to the disk before it renames. The extraction runs the tool itself on our
// DOS stand-in with a scripted keyboard, in a child process of its own as cp does, so that both times include starting
// a process.
//
//   qxbench-overlay
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/data_space.h"
#include "host/scripted_front_end.h"
#include "natives/native_routines.h"
#include "platform/host_error.h"
#include "platform/pc.h"
#include "platform/termination.h"
#include "run/machine_host.h"
#include "run/run_state.h"
#include "script/machine.h"
#include "tools/bench/child_process.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRecord = 128;
constexpr std::size_t kOverlaySize = std::size_t{16} << 20;
// 24 groups of 4 names and one of 2: 98 names, and a selection of all 25
// groups fits the 80 characters of the selection line.
constexpr int kGroups = 25;
constexpr std::uint16_t kCodeLength = 60000;

// Record 0, the directory, each group's code; the last group's code runs
// on to 16 MiB, as the last group of an overlay may.
std::vector<char> make_overlay() {
    std::vector<char> file(kRecord, 'R');
    for (int g = 1; g <= kGroups; ++g) {
        const int names = g == kGroups ? 2 : 4;
        for (int n = 0; n < names; ++n) {
            const std::string name = "DR" + std::to_string(10 + g) + static_cast<char>('A' + n) + "X";
            file.insert(file.end(), name.begin(), name.begin() + 6);
            file.push_back(static_cast<char>(g));
            file.push_back(static_cast<char>(n));
        }
        file.push_back(0);
        file.push_back(static_cast<char>(kCodeLength & 0xFF));
        file.push_back(static_cast<char>(kCodeLength >> 8));
    }
    file.push_back(0);
    file.resize((file.size() + kRecord - 1) / kRecord * kRecord, 0);
    for (int g = 1; g <= kGroups; ++g)
        file.resize(g == kGroups ? kOverlaySize : file.size() + (kCodeLength + kRecord - 1) / kRecord * kRecord,
                    static_cast<char>(g));
    return file;
}

std::string every_group() {
    std::string selection;
    for (int g = 1; g <= kGroups; ++g) selection += std::to_string(g) + (g < kGroups ? "," : "");
    return selection;
}

// One run of the tool on drive C = `folder`; true when it reported success.
bool extract(const fs::path& folder) {
    qx::platform::DriveMap drives;
    drives.folders[2] = folder.string();
    drives.current_drive = 2;
    qx::platform::TextScreen screen;
    const qx::platform::Result<std::unique_ptr<qx::platform::ScriptedFrontEnd>> made =
        qx::platform::make_scripted_front_end("\"QXPRINT.OVR\" RET \"" + every_group() + "\" RET SPACE", {});
    if (!made) return false;
    const std::unique_ptr<qx::platform::ScriptedFrontEnd>& front_end = *made;
    qx::platform::Keyboard keyboard(*front_end, screen);
    qx::platform::DosFiles files(std::move(drives), {});
    qx::platform::Pc pc{screen, keyboard, files, *front_end, {}, {}};
    qx::run::RunState state(pc);
    const qx::script::ScriptData data{qx::data::kDataSpace, 0, 0, {0, 0, 0}};
    qx::run::MachineHost host(state);
    qx::script::Machine machine(host.environment(), data);
    qx::run::ToolFiles tool_files = state.tool_files();
    try {
        qx::filetools::printer_overlay(machine, tool_files);
    } catch (const qx::platform::ProgramTermination&) {
        return false;
    }
    for (int r = 0; r < qx::platform::kScreenRows; ++r) {
        std::string row;
        for (int c = 0; c < qx::platform::kScreenColumns; ++c) row += static_cast<char>(screen.cell(r, c).character);
        if (row.find("is complete") != std::string::npos) return true;
    }
    return false;
}

std::vector<char> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `work` in a child process; true when it returned true there.
template <typename Work>
bool in_child_process(Work work) {
    const pid_t child = fork();
    if (child == 0) _exit(work() ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    const fs::path folder = fs::temp_directory_path() / ("qxbench-overlay-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::vector<char> overlay = make_overlay();
    std::ofstream(folder / "SOURCE.OVR", std::ios::binary)
        .write(overlay.data(), static_cast<std::streamsize>(overlay.size()));

    std::vector<double> extraction_times;
    std::vector<double> cp_times;
    std::vector<double> flushed_cp_times;
    int failures = 0;
    for (int i = 0; i < 7 && failures == 0; ++i) {
        fs::remove(folder / "QXPRINT.OVR");
        fs::remove(folder / "QXPRINT.BAK");
        fs::copy_file(folder / "SOURCE.OVR", folder / "QXPRINT.OVR");
        const auto start = std::chrono::steady_clock::now();
        const bool done = in_child_process([&folder] { return extract(folder); });
        extraction_times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Keeping every group writes the overlay again byte for byte.
        if (!done || read_file(folder / "QXPRINT.OVR") != overlay) {
            std::fprintf(stderr, "the extraction failed\n");
            ++failures;
        }
        fs::remove(folder / "CP.OVR");
        const qx::bench::Measurement cp = qx::bench::run({"cp", "QXPRINT.BAK", "CP.OVR"}, folder);
        if (cp.status != 0) ++failures;
        cp_times.push_back(cp.seconds);
        fs::remove(folder / "CP.OVR");
        const qx::bench::Measurement flushed_cp =
            qx::bench::run({"sh", "-c", "cp QXPRINT.BAK CP.OVR && sync CP.OVR"}, folder);
        if (flushed_cp.status != 0) ++failures;
        flushed_cp_times.push_back(flushed_cp.seconds);
    }
    fs::remove_all(folder);
    if (failures != 0) return 1;
    const double extraction = median(extraction_times);
    const double cp = median(cp_times);
    const double flushed_cp = median(flushed_cp_times);
    std::printf("Extraction of a 98-name, 16 MiB printer overlay keeping every group: %.1f ms\n", extraction * 1000);
    std::printf("  against cp: %.1f ms; ratio %.2f\n", cp * 1000, extraction / cp);
    std::printf("  against cp and a flush of the copy (sync FILE): %.1f ms; ratio %.2f\n", flushed_cp * 1000,
                extraction / flushed_cp);
    return 0;
}
