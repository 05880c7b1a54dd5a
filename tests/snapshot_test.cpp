/*
 * Checks how the text screen becomes recorded snapshots, from a single code page 437 byte up to
 * whole trace and screen files. The first cases hold the glyph table to its values in both
 * directions, and the next draw on a screen and compare the rendered rows, with and without
 * attributes. The file cases drive a scripted front end: a wait adds a numbered snapshot to the
 * trace, and finish adds the end snapshot and writes the screen file. They share a fixture with a
 * folder, a screen and a key buffer. The order is to draw, wait until the script is used up, and
 * then finish.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

#include "host/scripted_front_end.h"
#include "platform/cp437.h"
#include "platform/key_buffer.h"
#include "platform/termination.h"
#include "platform/text_screen.h"
#include "tests/whole_file.h"

namespace qx::platform {
namespace {

// --- Code page 437 ---

TEST(Cp437, GlyphsOfTheControlRangeAsciiAndTheHighHalf) {
    // 0x00 and 0xFF show as blanks like 0x20, while the control codes and 0x7F have pictures of
    // their own.
    const std::vector<std::pair<std::uint8_t, char32_t>> cases = {
        {0x00, U' '},   {0x01, 0x263A}, {0x0D, 0x266A}, {0x1B, 0x2190}, {0x1F, 0x25BC}, {0x20, U' '},   {0x41, U'A'},
        {0x7E, U'~'},   {0x7F, 0x2302}, {0x80, 0x00C7}, {0x9E, 0x20A7}, {0xB0, 0x2591}, {0xC4, 0x2500}, {0xCD, 0x2550},
        {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xE6, 0x00B5}, {0xFA, 0x00B7}, {0xFE, 0x25A0}, {0xFF, U' '},
    };
    // The byte is shown as an int, since a stream would print it as a character.
    for (const auto& [byte, glyph] : cases) EXPECT_EQ(cp437_glyph(byte), glyph) << int{byte};
}

TEST(Cp437, Utf8FormsSpellTheGlyphs) {
    // The bytes without a picture still give one space, so a row keeps its columns. The others
    // take one, two or three bytes of UTF-8.
    EXPECT_EQ(cp437_utf8(0x00), " ");
    EXPECT_EQ(cp437_utf8(0x41), "A");
    EXPECT_EQ(cp437_utf8(0x81), "\xC3\xBC");      // ü
    EXPECT_EQ(cp437_utf8(0x9F), "\xC6\x92");      // ƒ
    EXPECT_EQ(cp437_utf8(0xC9), "\xE2\x95\x94");  // ╔
    EXPECT_EQ(cp437_utf8(0x03), "\xE2\x99\xA5");  // ♥
    EXPECT_EQ(cp437_utf8(0xFF), " ");
}

TEST(Cp437, EveryGlyphLeadsBackToItsByte) {
    // Catches a glyph given to two bytes, which would show two bytes alike.
    for (int byte = 0x01; byte <= 0xFE; ++byte) {
        // 0x00 and 0xFF are outside the loop because their glyph is the space, which leads back to
        // 0x20.
        EXPECT_EQ(cp437_byte(cp437_glyph(static_cast<std::uint8_t>(byte))), byte) << byte;
    }
    // The no-break space leads to 0xFF although 0xFF is shown as a plain space, so this pair holds
    // in one direction only.
    EXPECT_EQ(cp437_byte(0x00A0), 0xFF);
    EXPECT_EQ(cp437_byte(0x20AC), std::nullopt);  // the euro sign
}

// --- Snapshot rendering ---

void write_at(TextScreen& screen, int row, int column, std::string_view text, std::uint8_t attribute = 0x07) {
    // Places the cursor for each character, because writing one does not move it. The cursor is
    // left on the last character, so a test that checks its position sets it afterwards.
    for (std::size_t i = 0; i < text.size(); ++i) {
        screen.set_cursor({row, column + static_cast<int>(i)});
        screen.write_char_attribute(static_cast<std::uint8_t>(text[i]), attribute, 1);
    }
}

// getline takes the newline as the end of a line, so 25 rows that each end in one give 25 lines
// and no empty one after them.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(SnapshotRendering, BlankScreenIsTwentyFiveEmptyRows) {
    // Even an empty row keeps its newline, so a row's line number does not depend on what the rows
    // above it hold.
    EXPECT_EQ(render_snapshot(TextScreen{}, false), std::string(25, '\n'));
}

TEST(SnapshotRendering, RowsShowGlyphsWithoutTrailingBlanks) {
    TextScreen screen;
    write_at(screen, 0, 0, "QXINSTAL  14 Mar 86");
    write_at(screen, 1, 2, "\xC9\xCD\xBB");
    // The length is given because the text holds a 0, where a plain literal would end. The 0
    // between letters becomes a space and the 0xFF at the end is dropped, which leaves "a b".
    write_at(screen, 2, 0, std::string("a\0b\xFF", 4));
    write_at(screen, 3, 5, std::string("z \0\xFF ", 5));  // every kind of blank trails
    // Fills the last row to its last cell, to show that nothing scrolls and nothing is cut.
    write_at(screen, 24, 0, std::string(80, 'x'));
    const std::vector<std::string> lines = lines_of(render_snapshot(screen, false));
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "QXINSTAL  14 Mar 86");
    EXPECT_EQ(lines[1], "  \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");
    EXPECT_EQ(lines[2], "a b");
    EXPECT_EQ(lines[3], "     z");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[24], std::string(80, 'x'));
}

TEST(SnapshotRendering, AttributesFollowAsUpperCaseHex) {
    TextScreen screen;
    write_at(screen, 0, 0, "ab", 0x1F);
    // A space in the very last cell: it adds nothing to the text rows, but its colour must appear
    // in the attribute rows.
    write_at(screen, 24, 79, " ", 0xAC);
    const std::vector<std::string> lines = lines_of(render_snapshot(screen, true));
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines[0], "ab");
    EXPECT_EQ(lines[24], "") << "a blank with a colour still trails";
    std::string first_row = "1F1F";
    for (int column = 2; column < 80; ++column) first_row += "07";
    EXPECT_EQ(lines[25], first_row);
    // Attribute rows are not trimmed: 80 cells of two digits are 160 characters, and the last two
    // cells start at 156.
    EXPECT_EQ(lines[26].size(), 160u);
    EXPECT_EQ(lines[49].substr(156), "07AC");
}

TEST(SnapshotRendering, WaitHeaderNamesTheWaitAndTheCursor) {
    // Waits count from 1, rows and columns from 0.
    EXPECT_EQ(wait_snapshot_header(1, {0, 0}), "--- wait 1 row 0 col 0");
    EXPECT_EQ(wait_snapshot_header(12, {24, 79}), "--- wait 12 row 24 col 79");
}

// --- Trace and screen files ---

class SnapshotFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test's name keep tests that run at the same time out of each
        // other's folders.
        folder_ =
            std::filesystem::temp_directory_path() / ("qx_snapshot_test_" + std::to_string(getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process number may have left behind.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string path(const char* name) const { return (folder_ / name).string(); }

    static std::string contents(const std::string& file) {
        const std::vector<std::uint8_t> bytes = qx::testing::read_whole_file(file);
        return {bytes.begin(), bytes.end()};
    }

    std::unique_ptr<ScriptedFrontEnd> start(const std::string& script_text, SnapshotOptions options) {
        // The script is parsed here only to report a mistake in it with its message. A front end
        // that is refused for another reason comes back as a null pointer, which some tests
        // expect.
        const Result<KeyScript> script = parse_key_script(script_text);
        EXPECT_TRUE(script) << script.error().message;
        Result<std::unique_ptr<ScriptedFrontEnd>> front_end = make_scripted_front_end(script_text, std::move(options));
        if (!front_end) return nullptr;
        return std::move(*front_end);
    }

    // Runs waits until the script is used up; returns the status it ends with.
    int wait_until_end(FrontEnd& front_end) {
        // The way out is the termination that wait throws: status 3 when the script has no more
        // keys, 2 when the trace can't be written.
        for (;;) {
            try {
                front_end.wait(keyboard_, screen_);
            } catch (const ProgramTermination& termination) {
                return termination.status;
            }
            // Takes the keys the wait brought, so that the next wait starts with an empty buffer.
            while (keyboard_.pop()) {}
        }
    }

    std::filesystem::path folder_;
    TextScreen screen_;
    KeyBuffer keyboard_;
};

TEST_F(SnapshotFiles, TraceHoldsEveryWaitAndTheEnd) {
    // The options are the screen file, the trace file and whether attributes are added. Here there
    // is no screen file.
    auto front_end = start("[ a b ] c", {std::nullopt, path("trace.txt"), false});
    ASSERT_TRUE(front_end);
    front_end->poll(keyboard_);  // the opening burst: typed ahead, no wait
    while (keyboard_.pop()) {}
    write_at(screen_, 0, 0, "first");
    screen_.set_cursor({3, 7});
    front_end->wait(keyboard_, screen_);
    keyboard_.pop();
    // The trace takes its name only when it is whole, at the end.
    EXPECT_FALSE(std::filesystem::exists(path("trace.txt")));
    // The header, the one row with text and 24 empty rows, which make up the 25 of the screen.
    const std::string after_first_wait = "--- wait 1 row 3 col 7\nfirst\n" + std::string(24, '\n');

    write_at(screen_, 1, 0, "second");
    screen_.set_cursor({1, 6});
    // The script is used up, so this wait is recorded as number 2 and then ends the run.
    EXPECT_EQ(wait_until_end(*front_end), 3);
    // Drawn after the last wait, so it may appear in the end snapshot but not in that of wait 2.
    write_at(screen_, 2, 0, "after");
    front_end->finish(3, screen_);
    EXPECT_FALSE(front_end->snapshot_failed());

    const std::string second = "first\nsecond\n" + std::string(23, '\n');
    const std::string last = "first\nsecond\nafter\n" + std::string(22, '\n');
    EXPECT_EQ(contents(path("trace.txt")), after_first_wait + "--- wait 2 row 1 col 6\n" + second + "--- end\n" + last);
}

TEST_F(SnapshotFiles, ScreenFileHoldsTheLastSnapshotAloneWithAttributes) {
    // With an empty script the first wait already ends the run, yet it is recorded before that.
    auto front_end = start("", {path("screen.txt"), path("trace.txt"), true});
    ASSERT_TRUE(front_end);
    write_at(screen_, 0, 0, "Z", 0x70);
    EXPECT_EQ(wait_until_end(*front_end), 3);
    front_end->finish(3, screen_);
    const std::string snapshot = render_snapshot(screen_, true);
    EXPECT_EQ(contents(path("screen.txt")), snapshot);
    EXPECT_EQ(contents(path("trace.txt")), "--- wait 1 row 0 col 0\n" + snapshot + "--- end\n" + snapshot);
    EXPECT_EQ(lines_of(snapshot).at(25).substr(0, 4), "7007");
}

TEST_F(SnapshotFiles, RunWithoutAWaitStillEndsTheTrace) {
    // The script's key is not asked for, so the trace has no wait in it, only the end.
    auto front_end = start("a", {path("screen.txt"), path("trace.txt"), false});
    ASSERT_TRUE(front_end);
    front_end->finish(0, screen_);
    EXPECT_EQ(contents(path("trace.txt")), "--- end\n" + std::string(25, '\n'));
    EXPECT_EQ(contents(path("screen.txt")), std::string(25, '\n'));
}

TEST_F(SnapshotFiles, FileThatCannotBeCreatedRefusesTheFrontEnd) {
    // The missing folder must be noticed when the front end is made, not after a whole run at
    // finish.
    EXPECT_FALSE(start("a", {path("no/such/folder/screen.txt"), std::nullopt, false}));
    EXPECT_FALSE(start("a", {std::nullopt, path("no/such/folder/trace.txt"), false}));
}

TEST_F(SnapshotFiles, TraceThatCannotBeWrittenEndsTheRunWithStatusTwo) {
    // /dev/full can be opened, but writing to it fails as on a full disk. That gets past the
    // creation of the file and fails later.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    auto front_end = start("a b", {path("screen.txt"), "/dev/full", false});
    ASSERT_TRUE(front_end);
    // Status 2, not the 3 of a used-up script, tells a lost trace from a normal end.
    EXPECT_EQ(wait_until_end(*front_end), 2);
    EXPECT_TRUE(front_end->snapshot_failed());
    front_end->finish(2, screen_);
    EXPECT_EQ(contents(path("screen.txt")), std::string(25, '\n')) << "the screen file is still written";
}

TEST_F(SnapshotFiles, ScreenThatCannotBeWrittenIsReported) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    auto front_end = start("", {"/dev/full", std::nullopt, false});
    ASSERT_TRUE(front_end);
    // With no trace, the screen file is the one thing to fail. finish returns normally, so the
    // caller has to ask snapshot_failed.
    front_end->finish(0, screen_);
    EXPECT_TRUE(front_end->snapshot_failed());
}

}  // namespace
}  // namespace qx::platform
