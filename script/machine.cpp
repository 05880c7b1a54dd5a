/*
 * Interprets the menu script one instruction at a time: step() looks up the handler, moves the
 * position past the instruction and then runs the handler, so a jump simply overwrites that
 * position. Calls and returns share the position and a fixed stack in state_. Console exceptions
 * thrown inside a handler unwind to run(), which resumes at the closing screen or cancels.
 */
#include "script/machine.h"

#include <cstdlib>

#include "console/abort_keys.h"
#include "script/dispatch.h"
#include "script/opcodes.h"

namespace qx::script {

void Machine::run() {
    state_ = MachineState{};
    state_.position = data_.main_menu;
    for (;;) {
        try {
            for (;;) step();
        } catch (const console::ClosingRequested&) {
            // The host stack has unwound every native routine and nested call.
            reset_to_closing_screen();
        } catch (const console::CancelRequested&) {
            cancel();
        }
    }
}

void Machine::step() {
    const std::uint8_t opcode = byte_at(state_.position);
    const Handler handler = dispatch_handler(opcode);
    // Must come before instruction_length, which indexes a table of 24 shapes by opcode without a
    // check.
    if (handler == nullptr) cancel();
    // Handlers find their operands from this start, which stays put while the position moves: an
    // EDITBYTE at 100 runs with the position at 105.
    instruction_ = state_.position;
    const std::uint32_t length =
        instruction_length(opcode, instruction_, [this](std::uint32_t at) { return byte_at(at); });
    state_.position = static_cast<std::uint16_t>(instruction_ + length);
    handler(*this);
}

std::uint8_t Machine::byte_at(std::uint32_t position) const {
    return position < data_.space.size() ? data_.space[position] : 0;
}

std::uint16_t Machine::word_at(std::uint32_t position) const {
    return static_cast<std::uint16_t>(byte_at(position) | byte_at(position + 1) << 8);
}

std::span<const std::uint8_t> Machine::data_from(std::uint32_t position) const {
    if (position >= data_.space.size()) return {};
    return data_.space.subspan(position);
}

void Machine::call(std::uint16_t target) {
    push_return();
    state_.position = target;
}

void Machine::push_return() {
    // Tested before the write, since returns has no eleventh slot.
    if (state_.depth == kMaxDepth) cancel();
    state_.returns[state_.depth++] = state_.position;
}

void Machine::return_from_call() {
    if (state_.depth == 0) cancel();
    state_.position = state_.returns[--state_.depth];
}

void Machine::cancel() {
    env_.exits.cancel();
    std::abort();  // an exit that returned: nothing may go on after it
}

void Machine::reset_to_closing_screen() {
    // Drops the return positions of the calls that were abandoned, so a later RETURN can't go back
    // into them.
    state_.depth = 0;
    state_.position = data_.closing_screen;
}

void Machine::reset_to_main_menu() {
    state_.depth = 0;
    state_.position = data_.main_menu;
}

void Machine::run_native(std::uint16_t number) {
    if (!env_.natives.has(number)) cancel();
    env_.natives.run(number, *this);
}

}  // namespace qx::script
