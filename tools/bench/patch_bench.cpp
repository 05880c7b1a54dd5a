// Batch-use benchmark: a whole-area settings file (about 3,400 bytes of
// settings) applied with --apply to 1,000 program files, one process each,
// and --save of each installed file back, checked against the settings file
// byte for byte (the round trip). Reports runs per second and the peak
// resident memory of a run.
//
//   qxbench-patch [BUILD-DIR] [FILES]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/bench/child_process.h"

using qx::bench::Measurement;
using qx::bench::run;

namespace {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The width of 4 is a minimum: 7 gives P0007.EXE and 12345 gives P12345.EXE. Even the largest int
// fits the buffer: 1 + 10 + 4 characters and the ending zero make 16.
std::string program_name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "P%04d.EXE", i);
    return name;
}

// The totals of one pass over the program files; the peak is the largest of its runs, not a sum.
struct Round {
    double seconds = 0;
    long peak_kib = 0;
    int failures = 0;
};

// Runs the command args(i) for each file in turn. check(i) is called straight after its run, and
// only when the exit status was 0; its time counts in `seconds`.
template <typename Args, typename Check>
Round run_all(int files, Args args, Check check, const std::filesystem::path& folder) {
    Round round;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < files; ++i) {
        const Measurement m = run(args(i), folder);
        round.peak_kib = std::max(round.peak_kib, m.peak_kib);
        if (m.status != 0 || !check(i)) {
            // Only the first failure is printed, so that a fault common to all files gives one
            // message and not a thousand; the others are just counted.
            if (round.failures++ == 0) std::fprintf(stderr, "run %d: status %d %s\n", i, m.status, m.errors.c_str());
        }
    }
    round.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return round;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    // Made absolute because each child changes to the temporary folder before it starts the
    // program, where a relative path would no longer lead to the build.
    const fs::path build = fs::absolute(argc > 1 ? argv[1] : "build");
    // atoi gives 0 for text that is not a number, which becomes 1, so the divisions by `files`
    // below never divide by zero.
    const int files = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    const fs::path folder = fs::temp_directory_path() / ("qxbench-patch-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string installer = (build / "qxinstal").string();
    const std::string drive = "C=" + folder.string();

    // A changed installation, saved whole: the settings file of the runs.
    if (run({(build / "qxsample").string(), "program", "FRESH.EXE"}, folder).status != 0 ||
        run({(build / "qxsample").string(), "program", "MODEL.EXE"}, folder).status != 0) {
        std::fprintf(stderr, "qxsample failed\n");
        return 1;
    }
    // Binary mode, as the CR LF pairs are written out here. The stream is a temporary that closes
    // at the end of the statement, so the file is complete before the installer reads it.
    std::ofstream(folder / "changes.pat", std::ios::binary)
        << "HITE=18\r\nWID=84\r\nCRTID=\"Bench Console\",CR,LF,0\r\nDEFPRN='EPSON',0\r\n"
           "EXTRA=1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,10\r\nVCOLOR=0,70,FF,08,FF,80,FF,00,F8,01\r\n";
    if (run({installer, "--drive", drive, "--apply", "changes.pat", "--save", "settings.pat", "MODEL"}, folder)
            .status != 0) {
        std::fprintf(stderr, "making the settings file failed\n");
        return 1;
    }
    const std::string settings = read_file(folder / "settings.pat");
    // Read after the changes were applied: this is what a fresh program file must look like once
    // settings.pat is applied to it.
    const std::string model = read_file(folder / "MODEL.EXE");
    for (int i = 0; i < files; ++i) fs::copy_file(folder / "FRESH.EXE", folder / program_name(i));

    // Each run must exit with 0, but only every hundredth file is compared with the model: files
    // 0, 100 and so on to 900, ten of 1,000.
    const Round apply = run_all(
        files,
        [&](int i) {
            return std::vector<std::string>{installer, "--drive", drive, "--apply", "settings.pat", program_name(i)};
        },
        [&](int i) { return i % 100 != 0 || read_file(folder / program_name(i)) == model; }, folder);
    // Must follow the apply pass, since it saves from the files which that pass changed. Every run
    // writes the same saved.pat, so the comparison has to come before the next run.
    const Round save = run_all(
        files,
        [&](int i) {
            return std::vector<std::string>{installer, "--drive", drive, "--save", "saved.pat", program_name(i)};
        },
        [&](int) { return read_file(folder / "saved.pat") == settings; }, folder);

    // Whole 128-byte records: 3,456 bytes would print as 27.
    std::printf("settings file: %zu bytes in %zu records\n", settings.size(), settings.size() / 128);
    std::printf("%-28s %10s %12s %12s\n", "", "runs/s", "ms per run", "peak (KiB)");
    std::printf("%-28s %10.0f %12.2f %12ld\n", "--apply, one process each", files / apply.seconds,
                apply.seconds * 1000 / files, apply.peak_kib);
    std::printf("%-28s %10.0f %12.2f %12ld\n", "--save, round trip checked", files / save.seconds,
                save.seconds * 1000 / files, save.peak_kib);
    std::printf("(%d program files; failures: %d apply, %d save)\n", files, apply.failures, save.failures);
    fs::remove_all(folder);
    return apply.failures == 0 && save.failures == 0 ? 0 : 1;
}
