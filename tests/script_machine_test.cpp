// The script machine over the small scripts of tests/scripts: calls and
// their depth limit, bad opcodes, key tables, letter menus, help screens.
#include <gtest/gtest.h>

#include <string>

#include "platform/termination.h"
#include "run/machine_host.h"
#include "run/run_state.h"
#include "script/machine.h"
#include "test_data/data_space.h"
#include "tests/temp_folder.h"
#include "tests/test_machine.h"

namespace qx::script {
namespace {

namespace pos = qx::test_data::pos;

// Runs the script machine from a chosen start position with a list of keys and checks the exit
// status and the final screen. The fixture's run() builds a new test machine and run state each
// time, lets the script go on until it ends the program by an exception, and then collects the
// result. The run state and the call depth stay in the fixture, so a test can look at them
// afterwards. In these scripts a cancelled run ends with status 0, and a normal end or the closing
// screen with status 3.
struct Outcome {
    int status = -1;
    std::string screen;  // every row, joined by newlines
};

class ScriptMachine : public ::testing::Test {
protected:
    // Runs the machine from `start` with the keys until the program ends.
    Outcome run(std::uint16_t start, const std::string& keys) {
        // The temporary folder becomes the current drive, so a help file that a test writes there
        // before run() is the one that gets loaded.
        platform::DriveMap map;
        map.folders[2] = folder.path().string();
        map.current_drive = 2;
        machine = std::make_unique<qx::testing::TestMachine>(keys, map);
        state = std::make_unique<run::RunState>(machine->pc);
        // The name goes in as it is, without an added end byte, at its address plus the 0x200
        // bytes in front of address 0. An empty name copies nothing.
        std::copy(terminal_name.begin(), terminal_name.end(), state->image.begin() + 0x01EC + 0x200);
        if (help_file) {
            run::load_help_directory(state->files, state->help, state->help_reader, state->help_directory);
        }
        data = ScriptData{
            test_data::kDataSpace, start, pos::case_closing, {pos::help_none, pos::help_module, pos::help_none}};
        run::MachineHost host(*state);
        Machine m(host.environment(), data);
        Outcome outcome;
        try {
            // The program's end arrives as an exception. If run() simply returned, the status
            // would stay -1 and match none of the expected values.
            m.run();
        } catch (const platform::ProgramTermination& end) {
            outcome.status = end.status;
        }
        // The machine is declared outside the try block so that its call depth can still be read
        // after the exception.
        depth = m.state().depth;
        for (int r = 0; r < platform::kScreenRows; ++r) outcome.screen += machine->row(r) + "\n";
        return outcome;
    }

    static bool shows(const Outcome& o, const std::string& part) { return o.screen.find(part) != std::string::npos; }

    qx::testing::TempFolder folder;
    // Set by a test before run(), once it has written the help file. While false, no help
    // directory is loaded.
    bool help_file = false;
    std::string terminal_name;  // put at 0x01EC in the image buffer
    std::unique_ptr<qx::testing::TestMachine> machine;
    std::unique_ptr<run::RunState> state;
    ScriptData data;
    int depth = -1;
};

TEST_F(ScriptMachine, TenNestedCallsSucceedAndTheEleventhCancels) {
    // One key is enough: the script waits when it is ten calls deep, and the next call after that
    // cancels the run.
    const Outcome o = run(pos::case_ten_calls, "SPACE");
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(shows(o, "ten deep"));
    EXPECT_TRUE(shows(o, "QXINSTAL cancelled"));
}

TEST_F(ScriptMachine, ANativeCallCountsAsACall) {
    const Outcome o = run(pos::case_native_depth, "SPACE SPACE SPACE");
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(shows(o, "back from the native routine"));
    EXPECT_TRUE(shows(o, "not yet available"));
    EXPECT_TRUE(shows(o, "QXINSTAL cancelled"));
}

// No keys are supplied, so each of these scripts must cancel by itself, without waiting for input.
TEST_F(ScriptMachine, ReturnAtDepthZeroAndUnassignedOpcodesCancel) {
    for (const std::uint16_t start : {pos::case_return_at_depth_0, pos::case_opcode_7, pos::case_opcode_18,
                                      pos::case_opcode_24, pos::case_opcode_255}) {
        const Outcome o = run(start, "");
        EXPECT_EQ(o.status, 0) << start;
        EXPECT_TRUE(shows(o, "QXINSTAL cancelled")) << start;
    }
}

TEST_F(ScriptMachine, ACallReturnsBehindItself) {
    const Outcome o = run(pos::case_call_and_return, "");
    EXPECT_EQ(o.status, 3);
    EXPECT_TRUE(shows(o, "inside\nafter"));  // rows lose their trailing blanks
    EXPECT_EQ(depth, 0);
}

TEST_F(ScriptMachine, ChoiceTakesEitherCaseAndDefaultsForOtherKeys) {
    const Outcome o = run(pos::case_choice, "a A ? z ^@ RET");
    // Echoes are in upper case, so "a" and "A" leave the same text. The three defaults in a row
    // come from z, ^@ and RET, and only the first has an echo in front.
    EXPECT_EQ(o.status, 3);
    // Printable keys are echoed; ^@ and RET are not.
    EXPECT_TRUE(shows(o, "A[took A]A[took A]?[took ?]Z[default][default][default]")) << o.screen;
}

TEST_F(ScriptMachine, LettersSetThePatchPointerAndGoToTheirTarget) {
    struct Case {
        const char* keys;
        std::uint16_t pointer;
        const char* shown;
    };
    // The expected pointer is a position in the image buffer, not an address: 0x01E6 gives 0x03E6.
    // For E and ? it is 0, and since run() builds a new run state, a value from the case before
    // cannot be mistaken for it.
    const std::vector<Case> cases = {
        {"a", 0x011A + 0x200, "A[letter]"},
        {"B", 0x01E6 + 0x200, "B[letter]"},
        {"c", 0x0E7F + 0x200, "C[letter]"},
        {"D", 0x0300 + 0x200, "D[letter]"},
        {"E", 0, "E[E]"},
        {"?", 0, "?[other]"},
    };
    for (const Case& c : cases) {
        const Outcome o = run(pos::case_letters, c.keys);
        EXPECT_EQ(o.status, 3) << c.keys;
        EXPECT_EQ(state->patch_pointer.value, c.pointer) << c.keys;
        EXPECT_TRUE(shows(o, c.shown)) << c.keys << o.screen;
    }
    const Outcome outside = run(pos::case_letters_outside, "A");
    EXPECT_TRUE(shows(outside, "QXINSTAL cancelled"));
}

TEST_F(ScriptMachine, ModuleHelpWorksWithoutAHelpFile) {
    const Outcome o = run(pos::case_show, "SPACE SPACE");
    EXPECT_EQ(o.status, 3);
    // 0x01 pads to column 30; a column below the output column pads nothing.
    EXPECT_TRUE(shows(o, "module help" + std::string(19, ' ') + "||\n<shown>")) << o.screen;
    EXPECT_TRUE(shows(o, "Help is not available")) << o.screen;
}

TEST_F(ScriptMachine, HelpScreensComeFromTheHelpFileByPosition) {
    // A directory of one entry, "FILE  " at position 300, then the text.
    std::vector<std::uint8_t> help(340, 'x');
    const std::string entry = "FILE  ";
    std::copy(entry.begin(), entry.end(), help.begin());
    // The position is stored low byte first: 300 is 0x012C, so 0x2C and then 0x01.
    help[6] = 300 & 0xFF;
    help[7] = 300 >> 8;
    help[8] = 0;
    const std::string text = "from the file";
    std::copy(text.begin(), text.end(), help.begin() + 300);
    // The buffer is filled with 'x', so without this end byte the screen text would run on into
    // the filler.
    help[300 + text.size()] = 0;
    folder.write("QXINSTAL.OVR", help);
    help_file = true;
    const Outcome o = run(pos::case_show, "SPACE");
    EXPECT_EQ(o.status, 3);
    EXPECT_TRUE(shows(o, "from the file<shown>")) << o.screen;
}

TEST_F(ScriptMachine, AHelpPauseWaitsAndTheAbortKeysActThere) {
    const Outcome goes_on = run(pos::case_show_pause, "SPACE");
    EXPECT_EQ(goes_on.status, 3);
    EXPECT_TRUE(shows(goes_on, "after<shown>"));
    const Outcome closing = run(pos::case_show_pause, "^X");
    EXPECT_EQ(closing.status, 3);
    EXPECT_TRUE(shows(closing, "closing screen"));
    // Leaving by ^X also drops the pending calls, so the closing screen does not run on top of the
    // help call's depth.
    EXPECT_EQ(depth, 0);
    const Outcome cancelled = run(pos::case_show_pause, "^C");
    EXPECT_EQ(cancelled.status, 0);
    EXPECT_TRUE(shows(cancelled, "QXINSTAL cancelled"));
}

TEST_F(ScriptMachine, ControlXInANestedCallEmptiesTheCallStack) {
    const Outcome o = run(pos::case_ten_calls, "^X");
    // The same script as in the depth test, stopped at its wait ten calls deep, so depth 0 at the
    // end shows that all ten entries were dropped.
    EXPECT_EQ(o.status, 3);
    EXPECT_TRUE(shows(o, "closing screen"));
    EXPECT_EQ(depth, 0);
}

TEST_F(ScriptMachine, PrintTargetPrintsAScreenTextOfTheImageBuffer) {
    // The address 0x01E6 follows the code byte 0x0B, low byte first. Nothing sets that image byte
    // here, so its value prints as 0, left-aligned in five columns, which gives the four blanks in
    // the expected row.
    terminal_name = std::string("Tele") + '\x0B' + '\xE6' + '\x01' + "type\r\n";  // a BYTEVAL of HITE inside
    const Outcome o = run(pos::case_printtgt, "");
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(machine->row(0), "Tele0    type");
}

}  // namespace
}  // namespace qx::script
