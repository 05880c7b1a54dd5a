// Start-up benchmark: a scripted start-up of the installer on a 1 MiB and on
// a 64 MiB sample program file, reporting the wall time and the peak resident
// memory of the process. Start-up reads only 33 records, so the peak memory
// must not depend on the file's size. Then the start-up on the 1 MiB file
// side by side with its floor (qxbench-floor: an empty main with the same
// shared libraries), `true` and `cat`, each run in turn, and the ratio of
// the medians to the floor.
//
//   qxbench-startup [BUILD-DIR]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/bench/child_process.h"

using qx::bench::Measurement;
using qx::bench::run;

int main(int argc, char** argv) {
    const std::filesystem::path build = std::filesystem::absolute(argc > 1 ? argv[1] : "build");
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qxbench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "empty.keys").put('\n');
    constexpr int kRuns = 7;
    int failures = 0;
    std::printf("%-10s %12s %12s\n", "file", "wall (ms)", "peak (KiB)");
    for (const long mib : {1L, 64L}) {
        const std::string file = "QX" + std::to_string(mib) + ".EXE";
        const Measurement made =
            run({(build / "qxsample").string(), "program", file, std::to_string(mib << 20)}, folder);
        if (made.status != 0) {
            std::fprintf(stderr, "qxsample failed for %ld MiB\n", mib);
            ++failures;
            continue;
        }
        std::vector<double> times;
        long peak = 0;
        for (int i = 0; i < kRuns; ++i) {
            const Measurement m = run({(build / "qxinstal").string(), "--keys", "empty.keys", file}, folder);
            // The script is empty: the run ends at the main menu's key wait.
            if (m.status != 3) {
                std::fprintf(stderr, "qxinstal ended with status %d\n", m.status);
                ++failures;
                break;
            }
            times.push_back(m.seconds * 1000);
            peak = std::max(peak, m.peak_kib);
        }
        if (times.empty()) continue;
        std::sort(times.begin(), times.end());
        std::printf("%4ld MiB   %12.2f %12ld\n", mib, times[times.size() / 2], peak);
    }
    std::printf("(median of %d runs; peak resident memory is the largest seen)\n", kRuns);

    // Side by side: each command once in turn, many times over, so that the
    // machine's moods fall on all of them alike.
    constexpr int kRounds = 41;
    const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
        {"start-up, 1 MiB", {(build / "qxinstal").string(), "--keys", "empty.keys", "QX1.EXE"}},
        {"floor", {(build / "qxbench-floor").string()}},
        {"true", {"true"}},
        {"cat", {"cat"}},
    };
    std::vector<std::vector<double>> times(commands.size());
    std::vector<long> peaks(commands.size(), 0);
    for (int round = 0; round < kRounds && failures == 0; ++round) {
        for (std::size_t k = 0; k < commands.size(); ++k) {
            const Measurement m = run(commands[k].second, folder);
            if (m.status != (k == 0 ? 3 : 0)) {
                std::fprintf(stderr, "%s ended with status %d\n", commands[k].first.c_str(), m.status);
                ++failures;
                break;
            }
            times[k].push_back(m.seconds * 1000);
            peaks[k] = std::max(peaks[k], m.peak_kib);
        }
    }
    if (failures == 0) {
        std::printf("\n%-16s %12s %12s %12s %14s\n", "side by side", "median (ms)", "fastest (ms)", "peak (KiB)",
                    "to the floor");
        std::vector<double> medians;
        for (std::vector<double>& t : times) {
            std::sort(t.begin(), t.end());
            medians.push_back(t[t.size() / 2]);
        }
        for (std::size_t k = 0; k < commands.size(); ++k)
            std::printf("%-16s %12.2f %12.2f %12ld %14.2f\n", commands[k].first.c_str(), medians[k], times[k][0],
                        peaks[k], medians[k] / medians[1]);
        std::printf("(%d rounds, each command once a round)\n", kRounds);
    }
    std::filesystem::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
