// Reset all settings, run through a test script on the image buffer of a
// sample program file: after changes in the console, printer and file-name
// settings a yes gives back the sample's user area, and the bytes outside
// the user area keep what the program file holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/user_area_data.h"
#include "tests/tool_process.h"
#include "tests/tool_script_run.h"
#include "userarea/stamps.h"

namespace qx::editors {
namespace {

using Image = std::array<std::uint8_t, run::kImageSize>;

constexpr std::uint16_t kFirstReset = userarea::label::UDATE;
constexpr std::uint16_t kLastReset = userarea::kCopyEnd - 1;  // the user area's last byte

class ResetSettings : public qx::testing::ToolScriptRun {
protected:
    void SetUp() override {
        const qx::testing::ToolRun made =
            qx::testing::run_tool("qxsample", {"program", scratch.file("QX.EXE")}, scratch);
        ASSERT_EQ(made.status, 0) << made.errors;
        const std::vector<std::uint8_t> sample = scratch.read("QX.EXE");
        ASSERT_GE(sample.size(), fresh.size());
        std::copy_n(sample.begin(), fresh.size(), fresh.begin());

        // The program file's own: entry slots that differ from the installer's
        // copy, and bytes past the user area.
        program = fresh;
        for (std::uint16_t a = userarea::kCopyFirst; a < kFirstReset; ++a)
            program[a + userarea::kImageOffset] = static_cast<std::uint8_t>(0xE9 ^ a);
        for (std::uint16_t a = kLastReset + 1; a + userarea::kImageOffset < run::kImageSize; ++a)
            program[a + userarea::kImageOffset] = static_cast<std::uint8_t>(a * 7);
        image = program;

        // Changes in three branches, and at both ends of the range.
        change(userarea::label::HITE, {40});  // console
        change(userarea::label::CRTID, {'V', 'T', '5', '2', '\r', '\n', 0});
        change(userarea::label::DEFPRN, {'D', 'A', 'I', 'S', 'Y', 0});       // printer
        change(userarea::label::MSFILE, {3, 'M', 'Y', 'M', 'S', 'G', 'S'});  // file names
        change(kFirstReset, {0, 0, 0});
        change(kLastReset, {0xA5});
        before = image;
    }

    void change(std::uint16_t address, const std::vector<std::uint8_t>& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) at(static_cast<std::uint16_t>(address + i)) = bytes[i];
    }

    qx::testing::ToolOutcome reset(const std::string& keys) { return run(test_data::pos::case_reset_settings, keys); }

    qx::testing::TempFolder scratch;
    Image fresh{};    // the first 33 records of a fresh sample program file
    Image program{};  // the program file's records before any change
    Image before{};   // the image buffer after the changes
};

TEST_F(ResetSettings, YesGivesBackTheSuppliedUserAreaAndKeepsTheRest) {
    ASSERT_NE(before, program);
    for (const char* keys : {"Y", "y"}) {
        image = before;
        const qx::testing::ToolOutcome o = reset(keys);
        ASSERT_TRUE(o.returned()) << o.screen;
        EXPECT_TRUE(o.shows("Reset All Settings")) << o.screen;
        for (std::size_t i = 0; i < image.size(); ++i) {
            const std::size_t address = i >= 0x200 ? i - 0x200 : i;
            const bool reset_byte = i >= 0x200 && address >= kFirstReset && address <= kLastReset;
            ASSERT_EQ(image[i], reset_byte ? fresh[i] : program[i]) << keys << " at image byte " << i;
        }
    }
}

TEST_F(ResetSettings, AnyOtherAnswerChangesNothing) {
    for (const char* keys : {"N", "RET", "SPACE", "UP", "^@"}) {
        image = before;
        const qx::testing::ToolOutcome o = reset(keys);
        ASSERT_TRUE(o.returned()) << keys << o.screen;
        EXPECT_TRUE(o.shows("Are you sure (Y/N)? N")) << keys << o.screen;
        EXPECT_EQ(image, before) << keys;
    }
}

TEST_F(ResetSettings, TheAbortKeysChangeNothing) {
    const qx::testing::ToolOutcome closing = reset("^X");
    EXPECT_TRUE(closing.shows("closing screen")) << closing.screen;
    EXPECT_EQ(image, before);
    const qx::testing::ToolOutcome cancelled = reset("^C");
    EXPECT_TRUE(cancelled.shows("QXINSTAL cancelled")) << cancelled.screen;
    EXPECT_EQ(image, before);
}

}  // namespace
}  // namespace qx::editors
