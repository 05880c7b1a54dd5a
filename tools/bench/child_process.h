// Runs a command as a child process and measures it: exit status, wall time,
// peak resident memory, and what it wrote to standard error.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qx::bench {

// The defaults are what a caller sees when fork or wait4 fails. A child ended by a signal also has
// status -1, but keeps its time and memory.
struct Measurement {
    int status = -1;
    double seconds = 0;
    long peak_kib = 0;
    std::string errors;
};

inline Measurement run(const std::vector<std::string>& args, const std::filesystem::path& folder) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execvp needs a null pointer after the last argument. The other pointers borrow from `args`,
    // which outlives the call.
    argv.push_back(nullptr);
    const std::filesystem::path errors = folder / "bench-errors.txt";
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int null = open("/dev/null", O_RDWR);
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
        }
        if (err >= 0) dup2(err, 2);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit leaves alone the stdio buffers copied from the
        // parent, which exit would write out a second time.
        _exit(127);
    }
    Measurement m;
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) < 0) return m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // wait4 gives the usage of this one child, not of all children so far; Linux counts ru_maxrss
    // in KiB.
    m.peak_kib = usage.ru_maxrss;
    std::ifstream in(errors);
    m.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return m;
}

}  // namespace qx::bench
