// The patch-file tools as native routines, over a run state of their own on
// a scratch drive C: what the auto patcher and the three savers show, the
// files they leave, and that no way out leaves a file open or half written.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "console/abort_keys.h"
#include "data/user_area_data.h"
#include "natives/native_routines.h"
#include "platform/termination.h"
#include "run/machine_host.h"
#include "run/run_state.h"
#include "script/machine.h"
#include "test_data/data_space.h"
#include "tests/temp_folder.h"
#include "tests/test_machine.h"

namespace qx::filetools {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Turns a user-area address into an index in the run's image, which holds 0x200 bytes ahead of
// address 0. Address 0x01E6 lies at index 0x03E6. The cast keeps the sum to 16 bits, so 0xFE00 and
// above wrap round to the start of the image.
std::size_t position(std::uint16_t address) { return static_cast<std::uint16_t>(address + 0x200); }

// Tells how a routine came back: by an ordinary return, or by one of the three exceptions that
// `call` catches.
enum class Ending { returned, closing, cancelled, ended };

// A test calls `load` first, since the pointers below are empty until then, and then `call` with a
// routine. Another `load` in the same test gives a new keyboard, screen and image but keeps the
// folder, so files from an earlier part are still there.
class PatchTools : public ::testing::Test {
protected:
    // A fresh run with the keys given, the default user area in the image.
    void load(const std::string& keys, const std::string& faults = "") {
        // Folders are indexed from drive A as 0, so 2 is drive C. With C current as well, a name
        // typed without a drive lands in the scratch folder.
        platform::DriveMap map;
        map.folders[2] = folder.path().string();
        map.current_drive = 2;
        // The parsed plan is dereferenced without a check, so `faults` must be a text that parses.
        pc = std::make_unique<qx::testing::TestMachine>(keys, map, *platform::FaultPlan::parse(faults));
        run = std::make_unique<run::RunState>(pc->pc);
        // The tests rely on these defaults, for instance 25 at 0x01E6 and 80 at 0x01E7. Copying
        // them in on every load also undoes the patches of an earlier run.
        std::copy(userarea::kDefaultCopy.begin(), userarea::kDefaultCopy.end(),
                  run->image.begin() + static_cast<std::ptrdiff_t>(position(userarea::kCopyFirst)));
        // Four zero bytes stand in for the script's data. That is enough because the tests of this
        // fixture call the routines directly and never run the machine.
        data.space = space;
        host = std::make_unique<run::MachineHost>(*run);
        machine = std::make_unique<script::Machine>(host->environment(), data);
    }

    // Runs a native routine; a file tool is given the run's files.
    template <typename Routine>
    Ending call(Routine routine) {
        try {
            // The choice is made at compile time from the routine's parameters, and the branch not
            // taken is not instantiated. A lambda that wants only the machine and a tool that
            // wants the files as well can therefore share this helper.
            if constexpr (std::is_invocable_v<Routine, script::Machine&>) {
                routine(*machine);
            } else {
                run::ToolFiles files = run->tool_files();
                routine(*machine, files);
            }
        } catch (const console::ClosingRequested&) {
            return Ending::closing;
        } catch (const console::CancelRequested&) {
            return Ending::cancelled;
        } catch (const platform::ProgramTermination&) {
            return Ending::ended;
        }
        return Ending::returned;
    }

    // Joins the rows with a newline after each. A search for "\n....\n" thus asks for a row that
    // holds exactly four dots, which needs rows without trailing blanks; the top row has no
    // newline before it and cannot match such a search.
    std::string screen() const {
        std::string text;
        for (int r = 0; r < platform::kScreenRows; ++r) text += pc->row(r) + "\n";
        return text;
    }
    bool shows(const std::string& part) const { return screen().find(part) != std::string::npos; }

    void put_file(const std::string& name, const std::string& text) const {
        folder.write(name, Bytes(text.begin(), text.end()));
    }
    std::string file(const std::string& name) const {
        const Bytes bytes = folder.read(name);
        return {bytes.begin(), bytes.end()};
    }
    std::uint8_t at(std::uint16_t address) const { return run->image[position(address)]; }

    // Every key has been used: the next read would end the scripted run.
    void expect_no_keys_left() {
        // A key left over would be read here and give another ending than `ended`. The check
        // proves that the routine asked for as many keys as the test supplied, so an extra or a
        // missing key wait shows up.
        EXPECT_EQ(call([](script::Machine& m) { m.console().read_key(); }), Ending::ended);
    }

    // The order matters on destruction, which runs from the last member to the first: the machine
    // goes before its host, the host before the run state, that before the test machine, and the
    // folder last.
    qx::testing::TempFolder folder;
    std::array<std::uint8_t, 4> space{};
    script::ScriptData data;
    std::unique_ptr<qx::testing::TestMachine> pc;
    std::unique_ptr<run::RunState> run;
    std::unique_ptr<run::MachineHost> host;
    std::unique_ptr<script::Machine> machine;
};

// --- the auto patcher ---------------------------------------------------------

TEST_F(PatchTools, AutoPatcherAppliesTheFileWithADotPerLine) {
    // The last line has no label and goes on where the CRTID line stopped, across the blank line.
    // Eleven characters, CR, LF and 0 make 14 bytes that end at 0x01F9, so 41 goes to 0x01FA. That
    // line also has no line end, so the end of the file closes it.
    put_file("SET.PAT", "HITE=18\r\nCRTID=\"XYZ Console\",CR,LF,0\r\n\r\n=41");
    load("\"set.pat\" RET SPACE");
    EXPECT_EQ(call(auto_patcher), Ending::returned);
    EXPECT_TRUE(shows("Auto Patcher"));
    EXPECT_TRUE(shows("CRTID=\"XYZ Console\",CR,LF,0"));
    EXPECT_TRUE(shows("\n....\n"));  // three lines and the end
    EXPECT_TRUE(shows("Patching complete"));
    EXPECT_EQ(at(0x01E6), 0x18);
    EXPECT_EQ(at(0x01F9), 0x00);
    EXPECT_EQ(at(0x01FA), 0x41);
    // The pointer holds an index in the image, not an address: 0x01FB is kept as 0x03FB, one past
    // the last byte written.
    EXPECT_EQ(run->patch_pointer.value, position(0x01FB));
    EXPECT_FALSE(run->tool.open);
    expect_no_keys_left();
}

TEST_F(PatchTools, AutoPatcherOnAnEmptyFileShowsOneDot) {
    // The 0x1A in front ends the text, so the HITE line behind it must not be applied and the
    // height stays 25. The one dot is for the end of the file.
    put_file("EMPTY.PAT",
             "\x1A"
             "HITE=2\r\n");
    load("\"EMPTY.PAT\" RET SPACE");
    call(auto_patcher);
    EXPECT_TRUE(shows("\n.\n"));
    EXPECT_TRUE(shows("Patching complete"));
    EXPECT_EQ(at(0x01E6), 25);
}

TEST_F(PatchTools, AutoPatcherLeavesAtOnceOnReturnAndSaysWhenItCannotFind) {
    // RETURN alone gives an empty name, which leaves without a message and without a key wait;
    // hence no SPACE in the keys.
    load("RET");
    EXPECT_EQ(call(auto_patcher), Ending::returned);
    expect_no_keys_left();

    // A file that is not there, a drive without a name and a name with a blank in it all get the
    // same message and one key wait.
    for (const std::string& name : {std::string("NONE.PAT"), std::string("A:"), std::string("BAD NAME")}) {
        load("\"" + name + "\" RET SPACE");
        EXPECT_EQ(call(auto_patcher), Ending::returned);
        EXPECT_TRUE(shows("Can't find that file.")) << name;
        expect_no_keys_left();
    }
}

TEST_F(PatchTools, AutoPatcherShowsTheFaultyLineWhole) {
    // The quote is never closed, which makes the syntax error. With its 7 leading characters the
    // line is 127 long, so it fills one row of 80 and leaves 47 for the next, and the search below
    // splits it there.
    const std::string long_line = "CRTID='" + std::string(120, 'B');
    put_file("BAD.PAT", "HITE=18\r\n" + long_line + "\r\nWID=10\r\n");
    load("\"BAD.PAT\" RET SPACE");
    call(auto_patcher);
    EXPECT_TRUE(
        shows("Syntax error, or line too long:\n" + long_line.substr(0, 80) + "\n" + long_line.substr(80) + "\n"))
        << screen();
    EXPECT_EQ(at(0x01E6), 0x18);  // the line before stays applied
    // WID=10 stands after the faulty line and is not reached, so the width keeps its default.
    EXPECT_EQ(at(0x01E7), 80);

    // The two values are meant for 0E7F and 0E80. The line is refused as a whole, so the first
    // value is not stored either and 0E7F stays 0.
    put_file("OUT.PAT", "0E7F=1,2\r\n");
    load("\"OUT.PAT\" RET SPACE");
    call(auto_patcher);
    EXPECT_TRUE(shows("would write outside the user area")) << screen();
    EXPECT_TRUE(shows("\n0E7F=1,2\n"));
    EXPECT_EQ(at(0x0E7F), 0x00);
}

TEST_F(PatchTools, AutoPatcherSaysWhenTheFileCannotBeReadToItsEnd) {
    std::string text;
    // The numbers run from 10 to 59, so every line is 9 bytes and the file 1800. It has to stay
    // long enough for the ninth read to take place, or the fault would never strike.
    for (int i = 0; i < 200; ++i) text += "HITE=" + std::to_string(10 + i % 50) + "\r\n";
    put_file("BIG.PAT", text);
    load("\"BIG.PAT\" RET SPACE", "read=9");  // the second block fails
    call(auto_patcher);
    EXPECT_TRUE(shows("Read error")) << screen();
    EXPECT_FALSE(shows("Patching complete"));
}

// ^X at the closing key wait abandons the routine; the file is closed all
// the same, so that the open-file slots never run out.
TEST_F(PatchTools, AbandonedRunsLeaveNoFileOpen) {
    put_file("SET.PAT", "HITE=18\r\n");
    std::string keys;
    for (int i = 0; i < 12; ++i) keys += "\"SET.PAT\" RET ^X ";
    // All thirteen runs share this one load. A load inside the loop would give each run a fresh
    // state, and a file left open by the run before would go unnoticed.
    load(keys + "\"SET.PAT\" RET SPACE");
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(call(auto_patcher), Ending::closing) << i;
        EXPECT_FALSE(run->tool.open);
    }
    EXPECT_EQ(call(auto_patcher), Ending::returned);
    EXPECT_TRUE(shows("Patching complete"));
}

// --- the savers -----------------------------------------------------------------

const std::string kColorLine = "VCOLOR=00,07,FF,08,FF,80,FF,00,F8,01,FF,08,FF,08,FF,08,FF,08,00,00,00,00,00,00\r\n";

TEST_F(PatchTools, SaveColorsWritesOneRecordAndSaysDone) {
    load("\"colors.pat\" RET SPACE");
    EXPECT_EQ(call(save_colors), Ending::returned);
    EXPECT_TRUE(shows("Save Colors"));
    EXPECT_TRUE(shows("Done"));
    // The line is 80 bytes with its CR and LF, so 48 bytes of 0x1A fill the 128-byte record.
    EXPECT_EQ(file("COLORS.PAT"), kColorLine + std::string(128 - kColorLine.size(), '\x1A'));
    EXPECT_FALSE(run->tool.open);
    expect_no_keys_left();
}

TEST_F(PatchTools, AnExistingFileIsOverwrittenOnlyAfterY) {
    put_file("KEEP.PAT", "old");
    // After N there is no key wait, so no SPACE follows.
    load("\"KEEP.PAT\" RET N");
    EXPECT_EQ(call(save_colors), Ending::returned);
    EXPECT_TRUE(shows("That file already exists. Overwrite it? (Y/N): N"));
    EXPECT_EQ(file("KEEP.PAT"), "old");
    expect_no_keys_left();

    // KEEP.PAT is still in the folder from the first part, which is why the question comes up
    // again.
    load("\"KEEP.PAT\" RET Y SPACE");
    call(save_colors);
    EXPECT_EQ(file("KEEP.PAT").substr(0, kColorLine.size()), kColorLine);
}

TEST_F(PatchTools, SaveErrorsLeaveNoFile) {
    struct Case {
        std::string what;
        std::string name;
        std::string faults;
        std::string answers;  // to the whole-area question and the error's key wait
    };
    // The first three cases fail before the whole-area question, so their only answer is the SPACE
    // for the error; the others need the Y first. The 84 is tied to the length of the file that
    // the default area gives: if that length changes, the number must follow to hit the last
    // record.
    const std::vector<Case> cases = {
        {"a name that does not parse", "A:", "", "SPACE"},
        {"a name with a question mark", "C?.PAT", "", "SPACE"},
        {"a failed create", "S.PAT", "create=1", "SPACE"},
        {"a failed record write", "S.PAT", "write=2", "Y SPACE"},
        {"a failed last record", "S.PAT", "write=84", "Y SPACE"},
        {"a failed close", "S.PAT", "close=1", "Y SPACE"},
        {"a failed flush to the disk", "S.PAT", "sync=1", "Y SPACE"},
        {"a failed flush of that file", "S.PAT", "sync@s.pat=1", "Y SPACE"},
    };
    for (const Case& c : cases) {
        load("\"" + c.name + "\" RET " + c.answers, c.faults);
        EXPECT_EQ(call(save_settings), Ending::returned) << c.what;
        EXPECT_TRUE(shows("Save error")) << c.what << "\n" << screen();
        EXPECT_FALSE(shows("Done")) << c.what;
        // Looks at the whole folder and not just at the name typed, so a leftover under another
        // name fails too. It also means that each case starts with an empty folder.
        EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << c.what;
        EXPECT_FALSE(run->tool.open) << c.what;
        expect_no_keys_left();
    }
}

TEST_F(PatchTools, SaveSettingsWholeAreaAndItemByItem) {
    load("\"ALL.PAT\" RET Y SPACE");
    call(save_settings);
    EXPECT_TRUE(shows("Warning:  Data lengths may change from"));
    EXPECT_EQ(file("ALL.PAT").substr(0, 24), "LGLDRV=41,42,43,44,45,46");
    EXPECT_EQ(file("ALL.PAT").size() % 128, 0u);

    // The label is typed in small letters with blanks and comes out as CRTID+2. QQ and 0E4A, one
    // past the end, are refused but do not end the questions, so hite is still taken. The RETURN
    // on its own ends the list.
    load("\"ITEMS.PAT\" RET N \"crtid + 2\" RET \"QQ\" RET \"0E4A\" RET \"hite\" RET RET SPACE");
    call(save_settings);
    EXPECT_TRUE(shows("Not a valid address."));
    EXPECT_TRUE(shows("the user area ends at 0E49"));
    const std::string items = file("ITEMS.PAT");
    EXPECT_EQ(items.substr(0, 20), "CRTID+2=4D,20,50,43,");
    // The HITE line must be followed at once by the 0x1A filling, so nothing comes after the last
    // item. The 19 is hexadecimal for the default 25.
    EXPECT_NE(items.find("\r\nHITE=19\r\n\x1A"), std::string::npos);
    expect_no_keys_left();
}

TEST_F(PatchTools, ReturnAtTheFirstLabelGivesAnEmptyFile) {
    load("\"NONE.PAT\" RET N RET SPACE");
    call(save_settings);
    EXPECT_TRUE(shows("Done"));
    EXPECT_TRUE(folder.exists("NONE.PAT"));
    // With no item saved not even a filled record is written: the file exists with length 0.
    EXPECT_EQ(file("NONE.PAT"), "");
}

TEST_F(PatchTools, SaveFunctionKeysRefusesADamagedTableAndDeletesItsFile) {
    load("\"KEYS.PAT\" RET SPACE");
    // The link is stored low byte first. The damage must come after `load`, which copies the
    // defaults in; the second `load` below repairs the table in the same way, and the save then
    // succeeds.
    run->image[position(0x01A6)] = 0x00;  // the first part's link: 0x0F00, past the buffer
    run->image[position(0x01A7)] = 0x0F;
    call(save_function_keys);
    EXPECT_TRUE(shows("reaches outside")) << screen();
    EXPECT_FALSE(folder.exists("KEYS.PAT"));

    load("\"KEYS.PAT\" RET SPACE");
    call(save_function_keys);
    EXPECT_TRUE(shows("Done"));
    EXPECT_EQ(file("KEYS.PAT").substr(0, 28), "FUNDLY=FE\r\nFUNTBL=02,00,48\r\n");
}

// ^X or ^C at a key wait while the file is being written abandons the save:
// the partly written file goes.
TEST_F(PatchTools, AnAbandonedSaveLeavesNoFile) {
    // Both keys are given at the whole-area question, which comes after the file name. They must
    // end the call differently but leave the folder the same.
    for (const std::string& key : {std::string("^X"), std::string("^C")}) {
        load("\"HALF.PAT\" RET " + key);
        const Ending ending = call(save_settings);
        EXPECT_EQ(ending, key == "^X" ? Ending::closing : Ending::cancelled);
        EXPECT_FALSE(folder.exists("HALF.PAT")) << key;
        EXPECT_FALSE(run->tool.open);
    }
}

}  // namespace
}  // namespace qx::filetools

namespace qx::filetools {
namespace {

// The four routines by their names in a script: each returns behind its
// NATIVE. The savers write three files, which the auto patcher then takes.
TEST(PatchToolScript, EachToolReturnsIntoTheScript) {
    qx::testing::TempFolder folder;
    platform::DriveMap map;
    map.folders[2] = folder.path().string();
    map.current_drive = 2;
    // The keys in order: the colours, the function keys and the settings, where Y takes the whole
    // area, then the auto patcher on the S.PAT just written.
    qx::testing::TestMachine pc("\"C.PAT\" RET SPACE \"K.PAT\" RET SPACE \"S.PAT\" RET Y SPACE \"S.PAT\" RET SPACE",
                                map);
    run::RunState state(pc.pc);
    std::copy(userarea::kDefaultCopy.begin(), userarea::kDefaultCopy.end(),
              state.image.begin() + static_cast<std::ptrdiff_t>(position(userarea::kCopyFirst)));
    const script::ScriptData data{test_data::kDataSpace,
                                  test_data::pos::case_patch_tools,
                                  test_data::pos::case_closing,
                                  {test_data::pos::help_none, test_data::pos::help_none, test_data::pos::help_none}};
    run::MachineHost host(state);
    script::Machine machine(host.environment(), data);
    // Stays -1 if the machine returns without the termination, so the check for 3 fails then as
    // well.
    int status = -1;
    try {
        machine.run();
    } catch (const platform::ProgramTermination& end) {
        status = end.status;
    }
    EXPECT_EQ(status, 3);  // waiting for keys at the end
    std::string screen;
    for (int r = 0; r < platform::kScreenRows; ++r) screen += pc.row(r) + "\n";
    EXPECT_NE(screen.find("Patching complete"), std::string::npos) << screen;
    EXPECT_NE(screen.find("all four patch tools returned"), std::string::npos) << screen;
    // A depth of 0 means that no call of the script is left pending after the four routines.
    EXPECT_EQ(machine.state().depth, 0);
    for (const char* name : {"C.PAT", "K.PAT", "S.PAT"}) EXPECT_TRUE(folder.exists(name)) << name;
}

}  // namespace
}  // namespace qx::filetools
