// Runs a native routine through a test script of tests/scripts/tool_cases.qxm
// on a run state of its own: the image buffer is the test's, drives A and C
// are scratch folders, and the file services may fail on purpose.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/termination.h"
#include "run/machine_host.h"
#include "run/run_state.h"
#include "script/machine.h"
#include "test_data/data_space.h"
#include "tests/temp_folder.h"
#include "tests/test_machine.h"
#include "userarea/stamps.h"

namespace qx::testing {

struct ToolOutcome {
    int status = -1;     // the program's end: 3 when the keys ran out
    std::string screen;  // every row, joined by newlines

    bool shows(std::string_view part) const { return screen.find(part) != std::string::npos; }
    // The routine came back into the script, which waits for a key.
    bool returned() const { return status == 3 && shows("[tool returned]"); }
};

// A key script of every key that is no drive letter: each character code
// but RETURN, ^C, ^X and the letters A to P in either case, and each
// extended key (a 0 character with every scan code, letters' codes among
// them).
inline std::string keys_that_are_no_drive_letter() {
    std::string keys;
    char token[8];
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'A' && c <= 'P') || (c >= 'a' && c <= 'p');
        if (letter || c == 0x0D || c == 0x03 || c == 0x18) continue;
        std::snprintf(token, sizeof token, "0x00%02X ", c);
        keys += token;
    }
    for (int scan = 1; scan < 256; ++scan) {
        std::snprintf(token, sizeof token, "0x%02X00 ", scan);
        keys += token;
    }
    return keys;
}

class ToolScriptRun : public ::testing::Test {
protected:
    // Runs the machine from `start` until the program ends. The image buffer
    // goes in from `image` and comes back into it. `faults` is a fault plan
    // in the form of QXINSTAL_FAULTS.
    ToolOutcome run(std::uint16_t start, const std::string& keys, std::string_view faults = "") {
        platform::DriveMap map;
        map.folders[0] = drive_a.path().string();
        map.folders[2] = drive_c.path().string();
        map.current_drive = 2;
        const std::optional<platform::FaultPlan> plan = platform::FaultPlan::parse(faults);
        EXPECT_TRUE(plan) << faults;
        machine = std::make_unique<TestMachine>(keys, map, plan.value_or(platform::FaultPlan{}));
        state = std::make_unique<run::RunState>(machine->pc);
        state->image = image;
        data = script::ScriptData{test_data::kDataSpace,
                                  start,
                                  test_data::pos::case_closing,
                                  {test_data::pos::help_none, test_data::pos::help_none, test_data::pos::help_none}};
        run::MachineHost host(*state);
        script::Machine m(host.environment(), data);
        ToolOutcome outcome;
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

    TempFolder drive_a;
    TempFolder drive_c;
    std::array<std::uint8_t, run::kImageSize> image{};
    std::unique_ptr<TestMachine> machine;
    std::unique_ptr<run::RunState> state;
    script::ScriptData data;
};

}  // namespace qx::testing
