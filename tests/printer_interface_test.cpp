// The printer interface routines, called by NATIVE from small scripts as the
// printer menus call them: the device name display for every code, and the
// busy test and function key labels switches from each of their states.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "data/user_area_data.h"
#include "platform/termination.h"
#include "run/machine_host.h"
#include "run/run_state.h"
#include "script/machine.h"
#include "test_data/data_space.h"
#include "tests/test_machine.h"

namespace qx::script {
namespace {

namespace pos = qx::test_data::pos;
using Bytes = std::vector<std::uint8_t>;

// The image holds this many bytes ahead of user-area address 0, so every address below is moved up
// by it.
constexpr std::uint16_t kImageOffset = 0x200;
constexpr std::uint16_t kLstdev = userarea::label::LSTDEV;
constexpr std::uint16_t kUlosta = userarea::label::ULOSTA;
constexpr std::uint16_t kFunlab = userarea::label::FUNLAB;

// Each case goes through `load`, `poke`, `run` and then `peek` or `at`. `load` makes a new image,
// so bytes poked before it are lost; `run` leaves the image in place for the checks after it.
class PrinterInterface : public ::testing::Test {
protected:
    // The reference points into the current state's image and is good only until the next `load`.
    std::uint8_t& at(std::uint16_t address) { return state->image[address + kImageOffset]; }
    void poke(std::uint16_t address, const Bytes& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) at(static_cast<std::uint16_t>(address + i)) = bytes[i];
    }
    Bytes peek(std::uint16_t address, std::size_t length) {
        Bytes bytes;
        for (std::size_t i = 0; i < length; ++i) bytes.push_back(at(static_cast<std::uint16_t>(address + i)));
        return bytes;
    }

    // A fresh run state whose image the test fills before `run`.
    void load(const std::string& keys) {
        machine = std::make_unique<qx::testing::TestMachine>(keys);
        state = std::make_unique<run::RunState>(machine->pc);
    }

    // Runs from `start` until the script waits for a key it does not have;
    // returns the screen, rows joined by newlines.
    std::string run(std::uint16_t start) {
        data = ScriptData{test_data::kDataSpace, start, start, {0, 0, 0}};
        // The host and the machine live for this one run only, while the state outlasts them and
        // still holds what the script wrote.
        run::MachineHost host(*state);
        Machine m(host.environment(), data);
        // Stays -1 if the script ends without a termination, so the check for 3 below catches that
        // too.
        int status = -1;
        try {
            m.run();
        } catch (const platform::ProgramTermination& end) {
            status = end.status;
        }
        EXPECT_EQ(status, 3);
        std::string screen;
        for (int r = 0; r < platform::kScreenRows; ++r) screen += machine->row(r) + "\n";
        return screen;
    }

    // The state is built on the test machine, so it is declared after it and destroyed before it.
    std::unique_ptr<qx::testing::TestMachine> machine;
    std::unique_ptr<run::RunState> state;
    ScriptData data;
};

TEST_F(PrinterInterface, TheDeviceNameDisplayNamesEveryCodeAndShowsAnyOtherInHex) {
    struct Case {
        std::uint8_t code;
        const char* shown;
    };
    // 0x04 and 0x13 come straight after the last LPT and the last COM code, so they check where
    // the known ranges stop.
    const std::vector<Case> cases = {
        {0xFF, "device [LST]"},
        {0x00, "device [AUX]"},
        {0x01, "device [LPT1]"},
        {0x02, "device [LPT2]"},
        {0x03, "device [LPT3]"},
        {0x11, "device [COM1]"},
        {0x12, "device [COM2]"},
        {0x13, "device [unknown (13 hex)]"},
        {0x04, "device [unknown (04 hex)]"},
    };
    for (const Case& c : cases) {
        for (const bool alternate : {false, true}) {
            load("");
            // The other byte holds a code of its own, which must not show.
            poke(kLstdev, alternate ? Bytes{0x02, c.code} : Bytes{c.code, 0x02});
            const std::string screen = run(alternate ? pos::case_device_alternate : pos::case_device_primary);
            EXPECT_NE(screen.find(c.shown), std::string::npos) << int{c.code} << alternate << screen;
            // The display only reads: both bytes must be as they were poked.
            EXPECT_EQ(peek(kLstdev, 2), alternate ? (Bytes{0x02, c.code}) : (Bytes{c.code, 0x02}));
        }
    }
}

// The first byte alone decides the state. 0x0C means OFF whatever follows it, and any other byte
// means ON, so a routine of the user's counts as ON.
TEST_F(PrinterInterface, TheBusyTestSwitchAsksByItsStateAndWritesTheOtherForm) {
    const Bytes on{0x90, 0x90, 0xC3};
    const Bytes off{0x0C, 0xFF, 0xC3};
    const Bytes users_routine{0xE9, 0x34, 0x12};
    struct Case {
        const char* name;
        Bytes before;
        const char* keys;
        const char* question;
        Bytes after;
    };
    // Y in either case switches, and any other key counts as no and is shown as N. Yes writes a
    // whole three-byte form, so a user's routine is replaced by the OFF form; no leaves its bytes
    // alone.
    const std::vector<Case> cases = {
        {"on, yes", on, "y", "from ON to OFF? Y", off},
        {"on, no", on, "n", "from ON to OFF? N", on},
        {"off, yes", off, "Y", "from OFF to ON? Y", on},
        {"off, other key", off, "x", "from OFF to ON? N", off},
        {"off with other bytes after 0C", {0x0C, 0x00, 0x00}, "Y", "from OFF to ON? Y", on},
        {"user's routine, yes", users_routine, "Y", "from ON to OFF? Y", off},
        {"user's routine, no", users_routine, "N", "from ON to OFF? N", users_routine},
    };
    for (const Case& c : cases) {
        load(c.keys);
        poke(kUlosta, c.before);
        // The form is three bytes long. This fourth byte is a marker that must survive, which
        // shows that the switch writes no further.
        poke(kUlosta + 3, {0x5A});
        const std::string screen = run(pos::case_busy_test_switch);
        EXPECT_NE(screen.find(c.question), std::string::npos) << c.name << screen;
        EXPECT_NE(screen.find("<back in the script>"), std::string::npos) << c.name;
        EXPECT_EQ(peek(kUlosta, 4), (Bytes{c.after[0], c.after[1], c.after[2], 0x5A})) << c.name;
    }
}

TEST_F(PrinterInterface, TheFunctionKeyLabelsSwitchStoresTwoOrZeroAndLeavesTheWordsAfterIt) {
    struct Case {
        std::uint8_t before;
        const char* keys;
        const char* question;
        std::uint8_t after;
    };
    // Any value but 0 counts as ON, 0xFF included. Switching off stores 0, and switching on stores
    // 2 whatever the number of lines was before; no keeps the old value, such as 3.
    const std::vector<Case> cases = {
        {2, "Y", "from ON to OFF? Y", 0}, {3, "Y", "from ON to OFF? Y", 0}, {0, "Y", "from OFF to ON? Y", 2},
        {0, "N", "from OFF to ON? N", 0}, {3, "N", "from ON to OFF? N", 3}, {0xFF, "y", "from ON to OFF? Y", 0},
    };
    // Four different bytes right behind the switch, so that a store wider than one byte would
    // show.
    const Bytes words{0x34, 0x12, 0x78, 0x56};
    for (const Case& c : cases) {
        load(c.keys);
        poke(kFunlab, {c.before});
        poke(kFunlab + 1, words);
        const std::string screen = run(pos::case_function_key_labels_switch);
        EXPECT_NE(screen.find("function key labels " + std::string(c.question)), std::string::npos)
            << int{c.before} << screen;
        EXPECT_EQ(at(kFunlab), c.after) << int{c.before} << c.keys;
        EXPECT_EQ(peek(kFunlab + 1, 4), words);
    }
}

TEST_F(PrinterInterface, TwoYesesInARowGoFromThreeLabelLinesToNoneAndThenToTwo) {
    // The first Y turns 3 into 0, SPACE answers the key wait, and the second Y turns 0 into 2. The
    // 3 does not come back.
    load("Y SPACE Y");
    poke(kFunlab, {3});
    // The script enters the switch again after its key wait.
    run(pos::case_function_key_labels_switch);
    EXPECT_EQ(at(kFunlab), 2);
}

}  // namespace
}  // namespace qx::script
