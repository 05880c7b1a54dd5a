/*
 * Connects the script machine to the run state. Help reads go to the help reader with the run's
 * files, native numbers go through the native table, and the exits go to the run's own ending
 * functions.
 */
#include "run/machine_host.h"

#include "data/data_space.h"
#include "run/exits.h"
#include "run/finish.h"
#include "run/native_table.h"

namespace qx::run {
namespace {

// The machine's own texts in the installer's data space, which the run's
// console prints from.
constexpr script::MachineTexts kMachineTexts{
    .field_currently = data::pos::field_currently,
    .field_new_value = data::pos::field_new_value,
    .field_short_new_value = data::pos::field_short_new_value,
    .field_not_a_number = data::pos::field_not_a_number,
    .field_out_of_range = data::pos::field_out_of_range,
    .field_on_to_off = data::pos::field_on_to_off,
    .field_off_to_on = data::pos::field_off_to_on,
    .field_none = data::pos::field_none,
    .field_change_question = data::pos::field_change_question,
    .continue_prompt = data::pos::continue_prompt,
    .help_not_available = data::pos::help_not_available,
};

}  // namespace

// The host passes itself three times, as help source, native routines and exits, so it must
// outlive the environment.
script::Environment MachineHost::environment() {
    return {state_.console, kMachineTexts, state_.image, state_.patch_pointer, *this, *this, *this};
}

void MachineHost::seek(std::uint16_t position) { state_.help_reader.seek(state_.files, state_.help, position); }

std::uint8_t MachineHost::next_byte() { return state_.help_reader.next_byte(state_.files, state_.help); }

bool MachineHost::has(std::uint16_t number) const { return native_entry(number) != nullptr; }

// The number must be one that has() accepts, since the entry is called without a test.
void MachineHost::run(std::uint16_t number, script::Machine& m) { native_entry(number)(m, state_); }

void MachineHost::cancel() { cancel_exit(state_.console); }

// Returns when the screen settings do not fit, and the script then goes on. The qualified name is
// needed because this member hides the free function.
void MachineHost::finish() { qx::run::finish(state_); }

}  // namespace qx::run
