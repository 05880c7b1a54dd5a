// The termination signals (SIGHUP, SIGINT, SIGQUIT, SIGTERM) of a run, and the
// temporary files that must not outlive it. The first signal is only noted:
// the run sees it at its next key wait or file service and ends in order,
// abandoning what it was writing. A second one ends the process at once,
// after the emergency hook (the terminal given back) and after deleting every
// temporary file still held, so that an old file is never left beside a
// half-written new one.
//
// A signal handler can reach nothing but statics: the noted signal, the hook
// and the names of the temporary files live here, and nowhere else.
#pragma once

#include <array>
#include <csignal>
#include <cstddef>

namespace qx::platform::stop_signals {

inline constexpr std::array<int, 4> kStopSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Installs the handler for the signals while it lives (a signal that the
// parent set to be ignored stays ignored); the previous handlers are back
// afterwards. No SA_RESTART: a blocking call returns, and the run sees the
// signal soon.
class Handlers {
public:
    Handlers();
    ~Handlers();
    Handlers(const Handlers&) = delete;
    Handlers& operator=(const Handlers&) = delete;

private:
    std::array<struct sigaction, kStopSignals.size()> previous_{};
};

// The signal that has come, else 0.
int pending();
// Forgets a noted signal (a new run starts).
void clear();

// Run by the handler before a second signal ends the process; it must be
// async-signal-safe. nullptr for none.
void set_emergency_hook(void (*hook)());
// What the handler does for a second signal, for a handler of its own that
// takes the same signals: the hook, the temporary files deleted, _exit.
[[noreturn]] void end_at_once(int signal_number);

// A temporary file's name, held while the file may exist; the slot, or -1
// when the table is full or the name too long (the file is then not deleted
// by a second signal, only by the run or the next run's clean-up).
int hold_temporary(const char* path);
void release_temporary(int slot);
// Deletes every temporary file held (async-signal-safe).
void delete_temporaries();

}  // namespace qx::platform::stop_signals
