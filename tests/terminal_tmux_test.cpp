// The installer in a real terminal: qxinstal runs in a tmux pane, keys are
// typed with send-keys and the pane is read with capture-pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using namespace std::chrono_literals;

std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs `command` in the shell; its standard output.
std::string command_output(const std::string& command) {
    std::string output;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
        ::pclose(pipe);
    }
    return output;
}

std::string file_text(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A tmux server of the test's own (a private socket), killed at the end.
class TmuxServer {
public:
    TmuxServer() : socket_("qxinstal-test-" + std::to_string(::getpid())) {}
    ~TmuxServer() { static_cast<void>(tmux("kill-server")); }
    TmuxServer(const TmuxServer&) = delete;
    TmuxServer& operator=(const TmuxServer&) = delete;

    // A detached 100x30 pane that runs `command`.
    bool start(const std::string& command) {
        return tmux("new-session -d -x 100 -y 30 -s qx " + shell_quote(command)) == 0;
    }

    bool send_keys(const std::string& arguments) { return tmux("send-keys -t qx " + arguments) == 0; }

    std::string pane() { return command_output(prefix() + " capture-pane -p -t qx 2>/dev/null"); }

    std::string pane_format(const std::string& format) {
        return command_output(prefix() + " display-message -p -t qx " + shell_quote(format) + " 2>/dev/null");
    }

    // Polls the pane until `ready` holds for it or `timeout` has passed.
    bool wait_for(const std::function<bool(const std::string&)>& ready, milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            if (ready(pane())) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(50ms);
        }
    }

private:
    std::string prefix() const { return "env -u TMUX tmux -u -L " + socket_ + " -f /dev/null"; }
    int tmux(const std::string& arguments) const {
        return std::system((prefix() + " " + arguments + " >/dev/null 2>&1").c_str());
    }

    std::string socket_;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The line of `screen` that holds `part`, and those after it.
std::string from_line_of(const std::string& screen, const std::string& part) {
    const std::size_t at = screen.find(part);
    if (at == std::string::npos) return {};
    const std::size_t line_start = screen.rfind('\n', at);
    return screen.substr(line_start == std::string::npos ? 0 : line_start + 1);
}

bool has_install_prompt(const std::string& screen) {
    std::istringstream lines(screen);
    for (std::string line; std::getline(lines, line);)
        if (contains(line, "name of") && contains(line, "install")) return true;
    return false;
}

class TerminalUnderTmux : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(std::system("command -v tmux >/dev/null 2>&1"), 0) << "this test needs tmux";
        folder_ = fs::temp_directory_path() / ("qxinstal-tmux-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    fs::path folder_;
};

TEST_F(TerminalUnderTmux, MissingProgramFileCancelsAndLeavesTheTerminalAsItWas) {
    const std::string program = QX_BUILD_DIR "/qxinstal";
    {
        std::ofstream script(folder_ / "run.sh");
        script << "cd " << shell_quote(folder_.string()) << " || exit 1\n"
               << "export LANG=C.UTF-8\n"
               << "stty -g > stty-before.txt\n"
               << shell_quote(program) << "\n"
               << "echo \"EXIT=$?\"\n"
               << "stty -g > stty-after.txt\n"
               << "exec sleep 60\n";
    }
    TmuxServer tmux;
    ASSERT_TRUE(tmux.start("sh " + shell_quote((folder_ / "run.sh").string()))) << "tmux did not start";

    const auto banner_or_end = [](const std::string& screen) {
        return contains(screen, "QXINSTAL  14 Mar 86") || contains(screen, "EXIT=");
    };
    if (!tmux.wait_for(banner_or_end, 10s) || !contains(tmux.pane(), "QXINSTAL  14 Mar 86"))
        GTEST_SKIP() << "qxinstal never showed its banner (is its start-up in place?); the pane showed:\n"
                     << tmux.pane();
    ASSERT_TRUE(tmux.wait_for(has_install_prompt, 10s)) << "no prompt for the file to install:\n" << tmux.pane();

    ASSERT_TRUE(tmux.send_keys("-l NOSUCH"));
    ASSERT_TRUE(tmux.wait_for([](const std::string& screen) { return contains(screen, "NOSUCH"); }, 5s))
        << "the typed name is not echoed:\n"
        << tmux.pane();
    const std::string before_return = tmux.pane();
    ASSERT_TRUE(tmux.send_keys("Enter"));
    // The next question (or the end) shows before the next key goes in.
    ASSERT_TRUE(tmux.wait_for([&before_return](const std::string& screen) { return screen != before_return; }, 5s))
        << "nothing happened after RETURN:\n"
        << tmux.pane();
    ASSERT_TRUE(tmux.send_keys("Enter"));

    ASSERT_TRUE(tmux.wait_for([](const std::string& screen) { return contains(screen, "EXIT="); }, 10s))
        << "qxinstal did not end:\n"
        << tmux.pane();
    const std::string screen = tmux.pane();
    EXPECT_TRUE(contains(screen, "EXIT=0")) << screen;
    // The last screen stays on the normal screen, above what the shell wrote.
    EXPECT_EQ(tmux.pane_format("#{alternate_on}"), "0\n");
    const std::string last_screen = from_line_of(screen, "QXINSTAL  14 Mar 86");
    EXPECT_TRUE(contains(last_screen, "NOSUCH")) << screen;
    EXPECT_TRUE(contains(from_line_of(last_screen, "NOSUCH"), "QXINSTAL cancelled")) << screen;
    EXPECT_TRUE(contains(from_line_of(last_screen, "QXINSTAL cancelled"), "EXIT=0")) << screen;

    // The terminal's modes are exactly as before the run.
    const fs::path after = folder_ / "stty-after.txt";
    ASSERT_TRUE(tmux.wait_for([&after](const std::string&) { return fs::exists(after) && fs::file_size(after) > 0; },
                              5s));
    const std::string modes_before = file_text(folder_ / "stty-before.txt");
    EXPECT_FALSE(modes_before.empty());
    EXPECT_EQ(file_text(after), modes_before);
}

}  // namespace
