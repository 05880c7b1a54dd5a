// Run benchmark of the script machine and of writing back:
//  1. a scripted run that enters a menu and goes back ten thousand times,
//     (and a hundred thousand times), then finishes: keys per second, peak
//     resident memory (to show it does not grow with the keys), and the
//     instructions of each kind of key (menu, line input, editor) counted by
//     valgrind's callgrind where valgrind is installed;
//  2. the separate-output copy of a 64 MiB program file, which ends with the
//     copy flushed to the disk, against cp of the same file and against cp
//     followed by a flush of the copy (sync FILE), as ratios measured in the
//     same run.
//
//   qxbench-run [BUILD-DIR]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tools/bench/child_process.h"

namespace {

namespace fs = std::filesystem;
using qx::bench::Measurement;
using qx::bench::run;

// The keys of `rounds` trips into the console menu and back, then finishing.
std::size_t write_menu_keys(const fs::path& file, int rounds) {
    std::ofstream out(file);
    for (int i = 0; i < rounds; ++i) out << "A X\n";
    out << "X N\n";
    return static_cast<std::size_t>(rounds) * 2 + 2;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool sample(const fs::path& build, const fs::path& folder, const std::string& name, std::size_t size) {
    return run({(build / "qxsample").string(), "program", name, std::to_string(size)}, folder).status == 0;
}

int menu_benchmark(const fs::path& build, const fs::path& folder) {
    const std::string installer = (build / "qxinstal").string();
    std::printf("Menu round trips (enter a menu, X back), then finishing in place:\n");
    std::printf("%8s %8s %12s %14s %12s\n", "rounds", "keys", "wall (ms)", "keys/second", "peak (KiB)");
    for (const int rounds : {10000, 100000}) {
        const std::size_t keys = write_menu_keys(folder / "menu.keys", rounds);
        std::vector<double> times;
        long peak = 0;
        for (int i = 0; i < 5; ++i) {
            if (!sample(build, folder, "QX.EXE", 24576)) return 1;
            const Measurement m = run({installer, "--keys", "menu.keys", "QX.EXE"}, folder);
            if (m.status != 0) {
                std::fprintf(stderr, "qxinstal ended with status %d: %s\n", m.status, m.errors.c_str());
                return 1;
            }
            times.push_back(m.seconds);
            peak = std::max(peak, m.peak_kib);
        }
        const double seconds = median(times);
        std::printf("%8d %8zu %12.1f %14.0f %12ld\n", rounds, keys, seconds * 1000, static_cast<double>(keys) / seconds,
                    peak);
    }
    if (std::system("command -v valgrind >/dev/null 2>&1") != 0) {
        std::printf("(valgrind is not installed: no instruction counts)\n");
        return 0;
    }
    // Instructions per key: the difference between two run lengths takes out
    // start-up and the end of the run. Each kind of key is a pair typed over
    // and over where its keys leave the screen as it was: a menu entered and
    // left, a character typed at a line prompt and rubbed out, the function
    // key editor's cursor moved right and back.
    struct KeyKind {
        const char* name;
        const char* before;  // the keys that reach the place of the pair
        const char* pair;
    };
    constexpr KeyKind kKinds[] = {
        {"menu", "", "A X"},
        {"line input", "A A C A", "\"1\" BS"},
        {"editor", "A B", "RIGHT LEFT"},
    };
    std::printf("Instructions per key (callgrind, 3000 against 1000 pairs):\n");
    for (const KeyKind& kind : kKinds) {
        std::vector<unsigned long long> counts;
        for (const int rounds : {1000, 3000}) {
            {
                std::ofstream out(folder / "kind.keys");
                out << kind.before << "\n";
                for (int i = 0; i < rounds; ++i) out << kind.pair << "\n";
            }
            if (!sample(build, folder, "QX.EXE", 24576)) return 1;
            // The script ends at a key wait (status 3) in both runs alike.
            const Measurement m = run({"valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", installer,
                                       "--keys", "kind.keys", "QX.EXE"},
                                      folder);
            std::smatch found;
            static const std::regex collected("Collected : ([0-9]+)");
            if (m.status != 3 || !std::regex_search(m.errors, found, collected)) {
                std::fprintf(stderr, "callgrind run of %s keys failed (status %d): %s\n", kind.name, m.status,
                             m.errors.c_str());
                return 1;
            }
            counts.push_back(std::stoull(found[1]));
        }
        const double per_key = static_cast<double>(counts[1] - counts[0]) / (2.0 * (3000 - 1000));
        std::printf("  %-12s %8.0f\n", kind.name, per_key);
    }
    return 0;
}

int copy_benchmark(const fs::path& build, const fs::path& folder) {
    constexpr std::size_t kSize = std::size_t{64} << 20;
    if (!sample(build, folder, "BIG.EXE", kSize)) return 1;
    std::ofstream(folder / "copy.keys") << "\"BIG\" RET \"COPY\" RET X N\n";
    std::vector<double> installer_times;
    std::vector<double> cp_times;
    std::vector<double> flushed_cp_times;
    for (int i = 0; i < 5; ++i) {
        fs::remove(folder / "COPY.EXE");
        const Measurement copy = run({(build / "qxinstal").string(), "--keys", "copy.keys"}, folder);
        if (copy.status != 0 || fs::file_size(folder / "COPY.EXE") != kSize) {
            std::fprintf(stderr, "the separate-output copy failed (status %d): %s\n", copy.status, copy.errors.c_str());
            return 1;
        }
        installer_times.push_back(copy.seconds);
        fs::remove(folder / "CP.EXE");
        const Measurement cp = run({"cp", "BIG.EXE", "CP.EXE"}, folder);
        if (cp.status != 0) return 1;
        cp_times.push_back(cp.seconds);
        fs::remove(folder / "CP.EXE");
        const Measurement flushed_cp = run({"sh", "-c", "cp BIG.EXE CP.EXE && sync CP.EXE"}, folder);
        if (flushed_cp.status != 0) return 1;
        flushed_cp_times.push_back(flushed_cp.seconds);
    }
    const double installer = median(installer_times);
    const double cp = median(cp_times);
    const double flushed_cp = median(flushed_cp_times);
    std::printf("Separate-output copy of a 64 MiB program file: %.1f ms; cp: %.1f ms; ratio %.2f\n", installer * 1000,
                cp * 1000, installer / cp);
    std::printf("  against cp and a flush of the copy (sync FILE): %.1f ms; ratio %.2f\n", flushed_cp * 1000,
                installer / flushed_cp);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path build = fs::absolute(argc > 1 ? argv[1] : "build");
    const fs::path folder = fs::temp_directory_path() / ("qxbench-run-" + std::to_string(getpid()));
    fs::create_directories(folder);
    int failures = menu_benchmark(build, folder);
    failures += copy_benchmark(build, folder);
    fs::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
