/*
 * Builds the run state and points its console at the data space, the image and the text plans.
 */
#include "run/run_state.h"

#include "data/data_space.h"

namespace qx::run {
namespace {

console::ConsoleData make_console_data(std::span<const std::uint8_t> image, console::TextPlans& plans) {
    console::ConsoleData data;
    data.words.space = data::kDataSpace;
    data.words.slots = data::kWordSlots;
    data.data_space = data::kDataSpace;
    data.image = image;
    data.on_word = data::pos::on_word;
    data.off_word = data::pos::off_word;
    data.answer_letters = data::pos::answer_letters;
    data.plans = &plans;
    return data;
}

}  // namespace

// Members are initialised in the order they are declared, so image and text_plans must stay before
// console_data, and console_data before console.
RunState::RunState(platform::Pc& machine)
    : pc(machine),
      console_data(make_console_data(image, text_plans)),
      console(machine, console_state, console_data),
      files(machine.files) {}

}  // namespace qx::run
