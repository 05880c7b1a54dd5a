// Start-up benchmark: a scripted start-up of the installer on a 1 MiB and on
// a 64 MiB sample program file, reporting the wall time and the peak resident
// memory of the process. Start-up reads only 33 records, so the peak memory
// must not depend on the file's size.
//
//   qxbench-startup [BUILD-DIR]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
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
    std::filesystem::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
