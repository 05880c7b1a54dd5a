// The IBM PC module's terminal choices and its preset of all IBM screen and
// function-key defaults, applied by the scripts of tests/scripts/ibmpc_cases
// to an image buffer of a known pattern; and the module's in-memory help.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data/user_area_data.h"
#include "platform/termination.h"
#include "run/run_state.h"
#include "script/machine.h"
#include "tests/test_machine.h"
#include "test_data/data_space.h"

namespace qx::ibmpc {
namespace {

namespace pos = qx::test_data::pos;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kImageOffset = 0x200;
constexpr std::uint8_t kPattern = 0xA5;

Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes default_bytes(std::uint16_t address, std::size_t count) {
    const auto first = userarea::kDefaultCopy.begin() + (address - userarea::kCopyFirst);
    return Bytes(first, first + static_cast<std::ptrdiff_t>(count));
}

Bytes joined(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

struct Write {
    std::uint16_t address;
    Bytes bytes;
};

// All IBM screen and function-key defaults, in the order they are written.
std::vector<Write> all_defaults() {
    const Bytes hook{0x90, 0x90, 0xC3};
    return {
        {0x01E3, {0x07}},
        {0x01EC, text_bytes(std::string("IBM PC Compatible\r\n") + '\0')},
        {0x012B, {0x01, 0x7F}},
        {0x0131, {0x01, 0x3D}},
        {0x01E6, {0x19}},
        {0x01E7, {0x50}},
        {0x01E8, {0x00}},
        {0x01E9, {0x00}},
        {0x01EA, {0x14}},
        {0x01EB, {0x06}},
        {0x0214, {0x00}},
        {0x0219, {0x00}},
        {0x021E, {0x00}},
        {0x0223, {0x00}},
        {0x0224, {0x00, 0x00}},
        {0x0226, {0x00}},
        {0x0227, hook},
        {0x022A, {0x01, 0x1A}},
        {0x023B, {0x00}},
        {0x0240, {0x01, 0x14}},
        {0x0245, {0x00}},
        {0x024A, {0x01, 0x12}},
        {0x024F, {0x01, 0x05}},
        {0x0254, {0x00}},
        {0x0255, {0x00}},
        {0x025A, {0x00}},
        {0x025F, {0xFF, 0x2A, 0x02}},
        {0x0264, {0x00}},
        {0x0269, hook},
        {0x026C, hook},
        {0x026F, default_bytes(0x026F, 125)},
        {0x031A, {0x00}},
        {0x031B, {0x00}},
        {0x0326, {0x00, 0x00}},
        {0x0328, hook},
        {0x032B, hook},
        {0x032E, hook},
        {0x0137, {0xFE}},
        {0x0138, joined(default_bytes(0x0138, 104), {0x00, 0x31, 0x03})},
        {0x0331, default_bytes(0x0331, 120)},
        {0x02FA, {0x00, 0x07, 0xFF, 0x08, 0xFF, 0x80, 0xFF, 0x00, 0xF8, 0x01, 0xFF, 0x08, 0xFF, 0x08, 0xFF, 0x08,
                  0xFF, 0x08}},
    };
}

const Bytes kVideoRamName = text_bytes(std::string("IBM PC Compatible\r\n") + '\0');
const Bytes kRomBiosName = text_bytes(std::string("IBM PC ROM Compatible\r\n") + '\0');

class IbmPresets : public ::testing::Test {
protected:
    // Runs the machine from `start` over an image of kPattern bytes until
    // the keys run out.
    void run(std::uint16_t start, const std::string& keys = "") {
        pc = std::make_unique<qx::testing::TestMachine>(keys);
        state = std::make_unique<run::RunState>(pc->pc);
        std::fill(state->image.begin(), state->image.end(), kPattern);
        data = script::ScriptData{test_data::kDataSpace, start, pos::case_closing,
                                  {pos::help_none, pos::ibm_help_directory, pos::help_none}};
        script::Machine machine(*state, data);
        try {
            machine.run();
        } catch (const platform::ProgramTermination& end) {
            status = end.status;
        }
    }

    Bytes peek(std::uint16_t address, std::size_t count) const {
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
    std::vector<bool> written(state->image.size(), false);
    for (const Write& write : all_defaults()) {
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
    for (const Write& write : all_defaults()) {
        if (write.address == 0x01EB || write.address == 0x0138) continue;
        EXPECT_EQ(write.bytes, default_bytes(write.address, write.bytes.size())) << std::hex << write.address;
    }
    EXPECT_EQ(peek(0x01EB, 1), Bytes{6});
    EXPECT_EQ(default_bytes(0x01EB, 1), Bytes{5});
}

TEST_F(IbmPresets, EachChoiceLeavesItsOwnFlagsAndName) {
    struct Case {
        std::uint16_t start;
        std::uint8_t flags;
        const Bytes& name;
    };
    for (const Case& c : {Case{pos::ibm_case_video_ram, 0x07, kVideoRamName},
                          Case{pos::ibm_case_rom_bios, 0x01, kRomBiosName},
                          Case{pos::ibm_case_b_then_c, 0x07, kVideoRamName},
                          Case{pos::ibm_case_c_then_b, 0x01, kRomBiosName}}) {
        run(c.start);
        EXPECT_EQ(peek(0x01E3, 1), Bytes{c.flags}) << c.start;
        EXPECT_EQ(peek(0x01EC, c.name.size()), c.name) << c.start;
    }
}

TEST_F(IbmPresets, TheHelpScreenIsInMemoryAndNeedsNoHelpFile) {
    run(pos::ibm_case_help, "SPACE");
    const std::string shown = screen();
    EXPECT_NE(shown.find("Terminal Menu - Help"), std::string::npos) << shown;
    EXPECT_NE(shown.find("after the help screen"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("not available"), std::string::npos) << shown;
}

}  // namespace
}  // namespace qx::ibmpc
