#include "terminal/terminal_restore.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/stop_signals.h"

namespace qx::platform {
namespace {

// A signal handler can reach nothing but statics, so what an emergency
// restore needs lives here. The record is filled while no terminal is taken,
// and read by the handlers only while `armed` is set.

struct EmergencyRecord {
    termios input_modes{};
    termios output_modes{};
    bool have_input_modes = false;
    bool have_output_modes = false;
    char escapes[256]{};
    std::size_t escapes_length = 0;
    volatile std::sig_atomic_t armed = 0;
};
EmergencyRecord g_emergency;

// Async-signal-safe: write(2) and tcsetattr(3) only. Acts once.
void emergency_restore() {
    if (g_emergency.armed == 0) return;
    g_emergency.armed = 0;
    const char* bytes = g_emergency.escapes;
    std::size_t left = g_emergency.escapes_length;
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes, left);
        if (written <= 0) break;
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
    if (g_emergency.have_output_modes) ::tcsetattr(STDOUT_FILENO, TCSANOW, &g_emergency.output_modes);
    if (g_emergency.have_input_modes) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_emergency.input_modes);
}

void write_error(const char* text) {
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    static_cast<void>(ignored);
}

void on_crash_signal(int signal_number) {
    emergency_restore();
    // The handler was reset to the default on entry; this ends the process
    // as the signal would have.
    ::raise(signal_number);
}

[[noreturn]] void on_terminate() {
    emergency_restore();
    write_error("qxinstal: unexpected error");
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            write_error(": ");
            write_error(error.what());
        } catch (...) {}
    }
    write_error("\n");
    std::abort();
}

struct sigaction handler_action(void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    return action;
}

}  // namespace

TerminalGuards::TerminalGuards() {
    stop_signals::clear();
    stop_signals::set_emergency_hook(emergency_restore);
    g_emergency.armed = 0;
    g_emergency.have_input_modes = ::tcgetattr(STDIN_FILENO, &g_emergency.input_modes) == 0;
    g_emergency.have_output_modes = ::tcgetattr(STDOUT_FILENO, &g_emergency.output_modes) == 0;

    // A stack of its own, so that a crash by stack overflow still restores.
    signal_stack_.resize(64 * 1024);
    stack_t stack{};
    stack.ss_sp = signal_stack_.data();
    stack.ss_size = signal_stack_.size();
    have_signal_stack_ = ::sigaltstack(&stack, &previous_signal_stack_) == 0;

    for (std::size_t i = 0; i < kCursesSignals.size(); ++i)
        ::sigaction(kCursesSignals[i], nullptr, &previous_curses_[i]);
    // The stop signals' handlers: stop_handlers_, made before this body.
    const struct sigaction crash = handler_action(on_crash_signal, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i) ::sigaction(kCrashSignals[i], &crash, &previous_crash_[i]);
    previous_terminate_ = std::set_terminate(on_terminate);
}

TerminalGuards::~TerminalGuards() {
    g_emergency.armed = 0;
    std::set_terminate(previous_terminate_);
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i) ::sigaction(kCrashSignals[i], &previous_crash_[i], nullptr);
    stop_signals::set_emergency_hook(nullptr);
    for (std::size_t i = 0; i < kCursesSignals.size(); ++i)
        ::sigaction(kCursesSignals[i], &previous_curses_[i], nullptr);
    if (have_signal_stack_) ::sigaltstack(&previous_signal_stack_, nullptr);
}

void TerminalGuards::arm(std::string_view escapes) {
    g_emergency.armed = 0;
    const std::size_t length = std::min(escapes.size(), sizeof g_emergency.escapes);
    std::memcpy(g_emergency.escapes, escapes.data(), length);
    g_emergency.escapes_length = length;
    g_emergency.armed = 1;
}

void TerminalGuards::restore_modes() {
    g_emergency.armed = 0;
    if (g_emergency.have_output_modes) ::tcsetattr(STDOUT_FILENO, TCSANOW, &g_emergency.output_modes);
    if (g_emergency.have_input_modes) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_emergency.input_modes);
}

int TerminalGuards::stop_signal() { return stop_signals::pending(); }

}  // namespace qx::platform
