// The IBM PC module's terminal choices and its preset of all IBM screen and
// function-key defaults, applied by the scripts of tests/scripts/ibmpc_cases
// to an image buffer of a known pattern; and the module's in-memory help.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/termination.h"
#include "run/machine_host.h"
#include "run/run_state.h"
#include "script/machine.h"
#include "test_data/data_space.h"
#include "tests/ibm_all_defaults.h"
#include "tests/test_machine.h"

namespace qx::ibmpc {
namespace {

namespace pos = qx::test_data::pos;
using Bytes = std::vector<std::uint8_t>;

// Runs module scripts over an image filled with one known byte and checks which bytes they change.
// Each run() builds a new machine and state, fills the image, and interprets the script from the
// given start until the program termination is caught. Tests then compare image bytes or the
// screen with expected values, so each run stands apart from the one before.
constexpr std::uint16_t kImageOffset = 0x200;
constexpr std::uint8_t kPattern = 0xA5;

using qx::testing::default_copy_bytes;
using qx::testing::ibm_all_defaults;
using qx::testing::kRomBiosName;
using qx::testing::kVideoRamName;
using qx::testing::PresetWrite;

// Keeps the machine and state as members so that a test can inspect the image and screen after the
// script has ended.
class IbmPresets : public ::testing::Test {
protected:
    // Runs the machine from `start` over an image of kPattern bytes until
    // the keys run out.
    void run(std::uint16_t start, const std::string& keys = "") {
        pc = std::make_unique<qx::testing::TestMachine>(keys);
        state = std::make_unique<run::RunState>(pc->pc);
        // Filled after the state is built, so the pattern replaces whatever the constructor put
        // there and untouched bytes can be recognised.
        std::fill(state->image.begin(), state->image.end(), kPattern);
        data = script::ScriptData{
            test_data::kDataSpace, start, pos::case_closing, {pos::help_none, pos::ibm_help_directory, pos::help_none}};
        run::MachineHost host(*state);
        script::Machine machine(host.environment(), data);
        try {
            machine.run();
        } catch (const platform::ProgramTermination& end) {
            // Running out of keys arrives as this exception. Without it status keeps its former
            // value, -1 before the first run.
            status = end.status;
        }
    }

    Bytes peek(std::uint16_t address, std::size_t count) const {
        // Addresses count from 0x200 bytes into the image, so 0x01E3 is read at index 0x03E3.
        const auto first = state->image.begin() + address + kImageOffset;
        return Bytes(first, first + static_cast<std::ptrdiff_t>(count));
    }

    std::string screen() const {
        std::string text;
        for (int r = 0; r < platform::kScreenRows; ++r) text += pc->row(r) + "\n";
        return text;
    }

    std::unique_ptr<qx::testing::TestMachine> pc;
    std::unique_ptr<run::RunState> state;
    script::ScriptData data;
    int status = -1;
};

TEST_F(IbmPresets, AllDefaultsWriteEveryFieldByteForByteAndNothingElse) {
    run(pos::ibm_case_all_defaults);
    EXPECT_EQ(status, 3);  // waiting for keys, nothing cancelled
    // Marks each byte that the expected writes cover; every unmarked byte must still hold the
    // pattern, which catches writes to places not in the list.
    std::vector<bool> written(state->image.size(), false);
    for (const PresetWrite& write : ibm_all_defaults()) {
        EXPECT_EQ(peek(write.address, write.bytes.size()), write.bytes) << std::hex << write.address;
        for (std::size_t i = 0; i < write.bytes.size(); ++i) written[write.address + kImageOffset + i] = true;
    }
    for (std::size_t i = 0; i < state->image.size(); ++i)
        if (!written[i]) {
            ASSERT_EQ(state->image[i], kPattern) << "byte " << std::hex << i << " changed";
        }
}

TEST_F(IbmPresets, AllDefaultsMatchTheBuiltInCopyButForDirectorySizeAndTheFirstTablePart) {
    run(pos::ibm_case_all_defaults);
    // This loop compares the list of expected writes with the built-in copy, not with the image.
    // The run matters only for the check of 0x01EB below, where the preset leaves 6 and the copy
    // has 5.
    for (const PresetWrite& write : ibm_all_defaults()) {
        if (write.address == 0x01EB || write.address == 0x0138) continue;
        EXPECT_EQ(write.bytes, default_copy_bytes(write.address, write.bytes.size())) << std::hex << write.address;
    }
    EXPECT_EQ(peek(0x01EB, 1), Bytes{6});
    EXPECT_EQ(default_copy_bytes(0x01EB, 1), Bytes{5});
}

// The pairs made in both orders show that the later choice replaces the earlier one. After C then
// B the flags must be 0x01; merely adding bits to 0x07 would leave 0x07.
TEST_F(IbmPresets, EachChoiceLeavesItsOwnFlagsAndName) {
    struct Case {
        std::uint16_t start;
        std::uint8_t flags;
        // A reference is enough because the names it is bound to outlive the loop.
        const Bytes& name;
    };
    for (const Case& c :
         {Case{pos::ibm_case_video_ram, 0x07, kVideoRamName}, Case{pos::ibm_case_rom_bios, 0x01, kRomBiosName},
          Case{pos::ibm_case_b_then_c, 0x07, kVideoRamName}, Case{pos::ibm_case_c_then_b, 0x01, kRomBiosName}}) {
        run(c.start);
        EXPECT_EQ(peek(0x01E3, 1), Bytes{c.flags}) << c.start;
        EXPECT_EQ(peek(0x01EC, c.name.size()), c.name) << c.start;
    }
}

// The screen is read once, after the run, so the help title and the text that follows it must both
// still be on it. SPACE is the only key supplied.
TEST_F(IbmPresets, TheHelpScreenIsInMemoryAndNeedsNoHelpFile) {
    run(pos::ibm_case_help, "SPACE");
    const std::string shown = screen();
    EXPECT_NE(shown.find("Terminal Menu - Help"), std::string::npos) << shown;
    EXPECT_NE(shown.find("after the help screen"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("not available"), std::string::npos) << shown;
}

}  // namespace
}  // namespace qx::ibmpc
