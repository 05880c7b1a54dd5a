// Starts a program as a child process of the test, by its words and without
// a shell in between, through posix_spawn: the child does not copy the page
// tables of a test that holds large buffers, as a fork would.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace qx::testing {

// How a child starts. An empty file name leaves that stream as the test's;
// the output and error files are created or emptied, as a shell's `>` does.
struct ChildSetup {
    std::vector<std::string> words;  // the program (a path, or a name looked up in PATH), then its arguments
    std::string folder;              // the working folder; empty: the test's
    std::string input;
    std::string output;
    std::string errors;
    std::vector<std::string> environment;                // NAME=VALUE, over the test's own
    std::vector<std::string> removed_variables;          // the test's variables of these names are left out
    std::vector<std::string> removed_variable_prefixes;  // and those whose names start so
};

namespace child_process_detail {

inline std::string variable_name(const std::string& setting) { return setting.substr(0, setting.find('=')); }

// The test's environment with the setup's removals and settings.
inline std::vector<std::string> environment_of(const ChildSetup& setup) {
    std::vector<std::string> all;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string setting = *e;
        const std::string name = variable_name(setting);
        const bool removed = std::any_of(setup.removed_variable_prefixes.begin(), setup.removed_variable_prefixes.end(),
                                         [&](const std::string& prefix) { return name.rfind(prefix, 0) == 0; }) ||
                             std::any_of(setup.environment.begin(), setup.environment.end(),
                                         [&](const std::string& added) { return variable_name(added) == name; });
        if (!removed) all.push_back(setting);
    }
    all.insert(all.end(), setup.environment.begin(), setup.environment.end());
    return all;
}

inline std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    void check(int error) const {
        if (error != 0) throw std::system_error(error, std::generic_category(), "posix_spawn_file_actions");
    }
    void change_folder(const std::string& folder) {
        if (!folder.empty()) check(posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str()));
    }
    void open(int fd, const std::string& path, int flags) {
        if (!path.empty()) check(posix_spawn_file_actions_addopen(&actions_, fd, path.c_str(), flags, 0666));
    }
    void duplicate(int from, int to) { check(posix_spawn_file_actions_adddup2(&actions_, from, to)); }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// Starts the child; 0 and the failure's error number when it did not start.
// `output_pipe`, when not -1, is its standard output instead of a file.
inline pid_t spawn(const ChildSetup& setup, int& error, int output_pipe = -1) {
    if (setup.words.empty()) throw std::invalid_argument("a child process needs a program");
    FileActions actions;
    // The folder first, so that relative file names are the child's, as after
    // a shell's `cd`.
    actions.change_folder(setup.folder);
    actions.open(0, setup.input, O_RDONLY);
    if (output_pipe != -1)
        actions.duplicate(output_pipe, 1);
    else
        actions.open(1, setup.output, O_WRONLY | O_CREAT | O_TRUNC);
    actions.open(2, setup.errors, O_WRONLY | O_CREAT | O_TRUNC);
    std::vector<std::string> words = setup.words;
    std::vector<std::string> environment = environment_of(setup);
    const std::vector<char*> argv = pointers_to(words);
    const std::vector<char*> envp = pointers_to(environment);
    pid_t pid = 0;
    error = posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), envp.data());
    return error == 0 ? pid : 0;
}

// The wait status of a child that could not start, as a shell gives it: exit
// status 127 when the program or a file is not found, 126 otherwise, with the
// reason on the test's standard error.
inline int not_started(const ChildSetup& setup, int error) {
    std::cerr << "could not start " << setup.words.front() << ": " << std::strerror(error) << '\n';
    return W_EXITCODE(error == ENOENT ? 127 : 126, 0);
}

}  // namespace child_process_detail

// Starts the child and returns its pid, for a test that signals it or waits
// for it itself. Throws when the child could not start.
inline pid_t start_child(const ChildSetup& setup) {
    int error = 0;
    const pid_t pid = child_process_detail::spawn(setup, error);
    if (pid == 0) throw std::system_error(error, std::generic_category(), "could not start " + setup.words.front());
    return pid;
}

// The wait status of the child `pid` once it has ended.
inline int wait_for_child(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
    return status;
}

// Runs the child to its end and returns its wait status. A child that could
// not start ends as one started by a shell would: exit status 127 when the
// program or a file is not found, 126 otherwise.
inline int run_child(const ChildSetup& setup) {
    int error = 0;
    const pid_t pid = child_process_detail::spawn(setup, error);
    return pid != 0 ? wait_for_child(pid) : child_process_detail::not_started(setup, error);
}

// Runs the child to its end with its standard output caught: what it wrote
// there, and its wait status as run_child gives it. The setup's output file
// is not used.
struct ChildOutput {
    int wait_status = 0;
    std::string output;
};
inline ChildOutput output_of_child(const ChildSetup& setup) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
    int error = 0;
    pid_t pid = 0;
    try {
        pid = child_process_detail::spawn(setup, error, ends[1]);
    } catch (...) {
        ::close(ends[0]);
        ::close(ends[1]);
        throw;
    }
    ::close(ends[1]);
    ChildOutput result;
    char piece[4096];
    for (;;) {
        const ssize_t got = ::read(ends[0], piece, sizeof piece);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        result.output.append(piece, static_cast<std::size_t>(got));
    }
    ::close(ends[0]);
    result.wait_status = pid != 0 ? wait_for_child(pid) : child_process_detail::not_started(setup, error);
    return result;
}

// The exit status in a wait status; -1 when the child did not exit normally.
inline int exit_status(int wait_status) { return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1; }

}  // namespace qx::testing
