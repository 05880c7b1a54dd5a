// Giving the terminal back however the run ends. SIGINT, SIGTERM, SIGHUP and
// SIGQUIT are only noted, for the front end to end the run in order (a second one
// gives the terminal back, deletes the run's temporary files and exits at once); a crash (SIGSEGV, SIGABRT,
// SIGBUS, SIGFPE, SIGILL) or an uncaught exception gives it back from the
// handler and then ends the process as it would have ended.
#pragma once

#include <array>
#include <csignal>
#include <exception>
#include <string_view>
#include <vector>

#include "platform/stop_signals.h"

namespace qx::platform {

class TerminalGuards {
public:
    // Saves the modes of the terminal on standard input and output and
    // installs the handlers. Install before curses starts, so that curses
    // leaves SIGINT and SIGTERM to them.
    TerminalGuards();
    // Removes the handlers; the previous ones are back, also for the signals
    // that curses takes (SIGWINCH, SIGTSTP).
    ~TerminalGuards();
    TerminalGuards(const TerminalGuards&) = delete;
    TerminalGuards& operator=(const TerminalGuards&) = delete;

    // Curses has taken the terminal: from now on an abnormal end writes
    // `escapes` (attributes off, cursor shown, the normal screen back) and
    // sets the saved modes. Longer escapes than the record holds are cut.
    void arm(std::string_view escapes);

    // The run gives the terminal back itself: sets the saved modes back and
    // disarms the emergency restore.
    void restore_modes();

    // SIGINT, SIGTERM, SIGHUP or SIGQUIT has come: its number, else 0.
    static int stop_signal();

private:
    static constexpr std::array<int, 5> kCrashSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
    static constexpr std::array<int, 2> kCursesSignals{SIGWINCH, SIGTSTP};

    std::array<struct sigaction, kCrashSignals.size()> previous_crash_{};
    stop_signals::Handlers stop_handlers_;
    std::array<struct sigaction, kCursesSignals.size()> previous_curses_{};
    std::terminate_handler previous_terminate_ = nullptr;
    std::vector<char> signal_stack_;
    stack_t previous_signal_stack_{};
    bool have_signal_stack_ = false;
};

}  // namespace qx::platform
