#include "platform/stop_signals.h"

#include <unistd.h>

#include <cstring>

namespace qx::platform::stop_signals {
namespace {

constexpr std::size_t kTemporarySlots = 16;
constexpr std::size_t kPathLength = 4096;

volatile std::sig_atomic_t g_pending = 0;
void (*volatile g_emergency_hook)() = nullptr;

struct TemporaryName {
    char path[kPathLength]{};
    volatile std::sig_atomic_t held = 0;
};
std::array<TemporaryName, kTemporarySlots> g_temporaries;

void on_stop_signal(int signal_number) {
    if (g_pending != 0) end_at_once(signal_number);
    g_pending = signal_number;
}

}  // namespace

Handlers::Handlers() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        ::sigaction(kStopSignals[i], nullptr, &previous_[i]);
        if (previous_[i].sa_handler != SIG_IGN) ::sigaction(kStopSignals[i], &action, nullptr);
    }
}

Handlers::~Handlers() {
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) ::sigaction(kStopSignals[i], &previous_[i], nullptr);
}

int pending() { return g_pending; }

void clear() { g_pending = 0; }

void set_emergency_hook(void (*hook)()) { g_emergency_hook = hook; }

void end_at_once(int signal_number) {
    if (void (*hook)() = g_emergency_hook) hook();
    delete_temporaries();
    ::_exit(128 + signal_number);
}

int hold_temporary(const char* path) {
    const std::size_t length = std::strlen(path);
    if (length >= kPathLength) return -1;
    for (std::size_t slot = 0; slot < kTemporarySlots; ++slot) {
        TemporaryName& name = g_temporaries[slot];
        if (name.held != 0) continue;
        std::memcpy(name.path, path, length + 1);
        name.held = 1;
        return static_cast<int>(slot);
    }
    return -1;
}

void release_temporary(int slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= kTemporarySlots) return;
    g_temporaries[static_cast<std::size_t>(slot)].held = 0;
}

void delete_temporaries() {
    for (TemporaryName& name : g_temporaries) {
        if (name.held == 0) continue;
        ::unlink(name.path);
        name.held = 0;
    }
}

}  // namespace qx::platform::stop_signals
