// Runs a setting editor through a test script of tests/scripts/editor_cases.qxm
// on a run state of its own, whose image buffer starts as the built-in
// default copy of the user area.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/user_area_data.h"
#include "platform/termination.h"
#include "run/run_state.h"
#include "script/machine.h"
#include "test_data/data_space.h"
#include "tests/test_machine.h"
#include "userarea/stamps.h"

namespace qx::testing {

using Bytes = std::vector<std::uint8_t>;

struct EditorOutcome {
    int status = -1;     // the program's end: 3 when the keys ran out
    std::string screen;  // every row, joined by newlines

    bool shows(std::string_view part) const { return screen.find(part) != std::string::npos; }
    // The editor came back into the script, which waits for a key.
    bool returned() const { return status == 3 && shows("[editor returned]"); }
    bool cancelled() const { return status == 0 && shows("QXINSTAL cancelled"); }
};

class EditorScriptRun : public ::testing::Test {
protected:
    EditorScriptRun() {
        std::copy(userarea::kDefaultCopy.begin(), userarea::kDefaultCopy.end(),
                  image.begin() + userarea::kCopyFirst + userarea::kImageOffset);
    }

    // Runs the machine from `start` with the keys until the program ends. The
    // image buffer goes in from `image` and comes back into it.
    EditorOutcome run(std::uint16_t start, const std::string& keys) {
        machine = std::make_unique<TestMachine>(keys);
        state = std::make_unique<run::RunState>(machine->pc);
        state->image = image;
        data = script::ScriptData{test_data::kDataSpace, start, test_data::pos::case_closing,
                                  {test_data::pos::help_none, test_data::pos::help_none, test_data::pos::help_none}};
        script::Machine m(*state, data);
        EditorOutcome outcome;
        try {
            m.run();
        } catch (const platform::ProgramTermination& end) {
            outcome.status = end.status;
        }
        image = state->image;
        for (int r = 0; r < platform::kScreenRows; ++r) outcome.screen += machine->row(r) + "\n";
        return outcome;
    }

    std::uint8_t& at(std::uint16_t address) { return image[address + userarea::kImageOffset]; }
    Bytes peek(std::uint16_t address, std::size_t length) {
        const auto first = image.begin() + address + userarea::kImageOffset;
        return {first, first + static_cast<std::ptrdiff_t>(length)};
    }
    void poke(std::uint16_t address, const Bytes& bytes) {
        std::copy(bytes.begin(), bytes.end(), image.begin() + address + userarea::kImageOffset);
    }
    static Bytes text(std::string_view s) { return {s.begin(), s.end()}; }

    // The screen rows that start with `prefix`.
    std::vector<std::string> rows_starting(const std::string& prefix) const {
        std::vector<std::string> found;
        for (int r = 0; r < platform::kScreenRows; ++r)
            if (machine->row(r).rfind(prefix, 0) == 0) found.push_back(machine->row(r));
        return found;
    }

    std::array<std::uint8_t, run::kImageSize> image{};
    std::unique_ptr<TestMachine> machine;
    std::unique_ptr<run::RunState> state;
    script::ScriptData data;
};

}  // namespace qx::testing
