// A tmux server of a test's own, for running a program in a real terminal:
// keys go in with send-keys, the pane is read with capture-pane.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/child_process.h"
#include "tests/whole_file.h"

namespace qx::testing {

inline std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs `command` in the shell; its standard output.
inline std::string command_output(const std::string& command) {
    std::string output;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
        ::pclose(pipe);
    }
    return output;
}

inline std::string file_text(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = read_whole_file(path);
    return {bytes.begin(), bytes.end()};
}

// A tmux server of the test's own (a private socket), killed at the end.
class TmuxServer {
public:
    // Each server its own socket, so that one never meets another's last moments.
    TmuxServer() : socket_("qxinstal-test-" + std::to_string(::getpid()) + "-" + std::to_string(next_number()++)) {}
    ~TmuxServer() { static_cast<void>(tmux("kill-server")); }
    TmuxServer(const TmuxServer&) = delete;
    TmuxServer& operator=(const TmuxServer&) = delete;

    // A detached pane of `columns` x `rows` that runs `command`.
    bool start(const std::string& command, int columns = 100, int rows = 30) {
        return tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -s qx " +
                    shell_quote(command)) == 0;
    }

    // The pane's window takes the new size, as when the user drags a
    // terminal window's border.
    bool resize(int columns, int rows) {
        return tmux("resize-window -t qx -x " + std::to_string(columns) + " -y " + std::to_string(rows)) == 0;
    }

    bool send_keys(const std::string& arguments) { return tmux("send-keys -t qx " + arguments) == 0; }

    std::string pane() { return tmux_output({"capture-pane", "-p", "-t", "qx"}); }
    // The pane with its attributes, as escape sequences.
    std::string pane_with_attributes() { return tmux_output({"capture-pane", "-e", "-p", "-t", "qx"}); }

    std::string pane_format(const std::string& format) {
        return tmux_output({"display-message", "-p", "-t", "qx", format});
    }

    // Polls the pane until `ready` holds for it or `timeout` has passed.
    bool wait_for(const std::function<bool(const std::string&)>& ready, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            if (ready(pane())) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    static int& next_number() {
        static int number = 0;
        return number;
    }
    std::string prefix() const { return "env -u TMUX tmux -u -L " + socket_ + " -f /dev/null"; }
    // What a tmux command of this server prints, started without a shell:
    // the panes are read many times a second.
    std::string tmux_output(const std::vector<std::string>& arguments) const {
        ChildSetup setup;
        setup.words = {"tmux", "-u", "-L", socket_, "-f", "/dev/null"};
        setup.words.insert(setup.words.end(), arguments.begin(), arguments.end());
        setup.errors = "/dev/null";
        setup.removed_variables = {"TMUX"};
        return output_of_child(setup).output;
    }
    int tmux(const std::string& arguments) const {
        return std::system((prefix() + " " + arguments + " >/dev/null 2>&1").c_str());
    }

    std::string socket_;
};

}  // namespace qx::testing
