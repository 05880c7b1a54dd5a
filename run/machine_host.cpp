/*
 * Passes the script machine's requests on to the run state, acting as its help source, its native
 * routines and its exits in one object.
 */
#include "run/machine_host.h"

#include "run/exits.h"
#include "run/finish.h"
#include "run/native_table.h"

namespace qx::run {

script::Environment MachineHost::environment() {
    // The last three are this same object under its three interfaces, so the host has to outlive
    // the environment.
    return {state_.console, state_.image, state_.patch_pointer, *this, *this, *this};
}

void MachineHost::seek(std::uint16_t position) { state_.help_reader.seek(state_.files, state_.help, position); }

std::uint8_t MachineHost::next_byte() { return state_.help_reader.next_byte(state_.files, state_.help); }

bool MachineHost::has(std::uint16_t number) const { return native_entry(number) != nullptr; }

// The number must be one that has() accepts, as the looked-up pointer is called directly.
void MachineHost::run(std::uint16_t number, script::Machine& m) { native_entry(number)(m, state_); }

void MachineHost::cancel() { cancel_exit(state_.console); }

void MachineHost::finish() { qx::run::finish(state_); }

}  // namespace qx::run
