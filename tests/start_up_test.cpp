// Start-up in process: the options, the two prompts and the separate-output
// decision, the program file's records and stamps, and the help directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/termination.h"
#include "run/run_state.h"
#include "run/start_up.h"
#include "temp_folder.h"
#include "test_machine.h"
#include "userarea/stamps.h"

namespace qx::run {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A program file of `size` bytes with the installer's stamps.
Bytes program_file(std::size_t size = 8000) {
    // 251 does not divide evenly into records of 128 bytes: record 1 starts with 128, record 2
    // with 5. Records read twice or in the wrong order therefore show up when the image is
    // compared. Stamp bytes that lie beyond the size are left out, so short files can be made too;
    // the size must be at least 2 for the two letters.
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    for (const userarea::VersionStamp& stamp : userarea::kVersionStamps)
        for (std::size_t k = 0; k < 3; ++k)
            if (stamp.address + userarea::kImageOffset + k < size)
                bytes[stamp.address + userarea::kImageOffset + k] = stamp.value[k];
    return bytes;
}

// Copies at most 8 and 3 characters. Positions not given keep what FcbFileName starts with.
platform::FcbFileName fcb_name(const std::string& name8, const std::string& type3, std::uint8_t drive = 0) {
    platform::FcbFileName name;
    name.drive = drive;
    std::copy_n(name8.begin(), std::min<std::size_t>(8, name8.size()), name.name.begin());
    std::copy_n(type3.begin(), std::min<std::size_t>(3, type3.size()), name.type.begin());
    return name;
}

// Start-up on drive C, a scratch folder, with the command tail and keys given.
class StartUp : public ::testing::Test {
protected:
    void run(const std::string& keys, const std::string& tail = "", platform::FcbFileName first_word = {}) {
        // Drives count from 0, so 2 is C, which is also the current drive.
        platform::DriveMap map;
        map.folders[2] = folder.path().string();
        map.current_drive = 2;
        // A new machine for each call, so a test can start up several times without keys or screen
        // text left from the run before.
        machine = std::make_unique<qx::testing::TestMachine>(keys, map);
        // The system hands a program its first word already split into a name, beside the raw
        // tail. Here both are set by hand, so a test has to pass a pair that agrees.
        machine->pc.prefix.first_word = first_word;
        // The tail starts with its length, and a carriage return that is not counted follows the
        // text: " QX" becomes 3, blank, Q, X, 0x0D.
        machine->pc.prefix.tail[0] = static_cast<std::uint8_t>(tail.size());
        for (std::size_t i = 0; i < tail.size(); ++i)
            machine->pc.prefix.tail[1 + i] = static_cast<std::uint8_t>(tail[i]);
        machine->pc.prefix.tail[1 + tail.size()] = 0x0D;
        state = std::make_unique<RunState>(machine->pc);
        // A refused start-up leaves through an exception here. The machine and the state are
        // members, so they can still be looked at afterwards.
        start_up(*state);
    }

    // A program file refused: the cancel exit of a run whose work failed.
    static constexpr int kRefused = 1;

    // Runs a start-up that must end the program; returns the screen's text.
    std::string run_to_end(const std::string& keys, const std::string& tail = "", platform::FcbFileName first_word = {},
                           int status = 0) {
        try {
            run(keys, tail, first_word);
        } catch (const platform::ProgramTermination& end) {
            // The screen is read after the exception, when the last messages are on it.
            EXPECT_EQ(end.status, status);
            return screen_text();
        }
        ADD_FAILURE() << "start-up went on";
        return screen_text();
    }

    std::string screen_text() const {
        std::string text;
        // Each row gets a newline, so a search finds a phrase only where it stands within one row.
        for (int r = 0; r < platform::kScreenRows; ++r) text += machine->row(r) + "\n";
        return text;
    }

    // Members are destroyed in reverse order: the state goes before the machine it was built on,
    // and the folder last, when neither needs its files.
    qx::testing::TempFolder folder;
    std::unique_ptr<qx::testing::TestMachine> machine;
    std::unique_ptr<RunState> state;
};

TEST_F(StartUp, WithoutArgumentsAsksBothQuestionsAndAnEmptySecondAnswerMeansInPlace) {
    folder.write("QX.EXE", program_file());
    // The first RET ends the name, the second is the empty answer to the question about the
    // output.
    run("\"qx\" RET RET");
    EXPECT_EQ(machine->row(1), "QXINSTAL  14 Mar 86");
    const std::string screen = screen_text();
    EXPECT_NE(screen.find("IBM PC Compatible PC-DOS/MS-DOS Version"), std::string::npos);
    EXPECT_NE(screen.find("name of"), std::string::npos);
    EXPECT_NE(screen.find("hold installed "), std::string::npos);
    EXPECT_FALSE(state->separate_output);
    // The answer was typed in small letters and without a type. It comes out in capitals with EXE
    // added, and the output takes the same name.
    EXPECT_EQ(state->program.fcb.file_name, fcb_name("QX", "EXE"));
    EXPECT_EQ(state->output.fcb.file_name, fcb_name("QX", "EXE"));
    EXPECT_EQ(state->patch_pointer.value, 0);
    // The file is closed again once its records are in the image.
    EXPECT_FALSE(state->program.open);
    const Bytes file = program_file();
    // Compared over the length of the image. The file is longer, so its tail is not looked at.
    EXPECT_TRUE(std::equal(state->image.begin(), state->image.end(), file.begin()));
}

TEST_F(StartUp, TheSecondAnswerDecidesSeparateOutput) {
    struct Case {
        const char* second;
        bool separate;
    };
    // What counts is whether both answers lead to the same file, not whether they are spelled
    // alike. So a default type, a drive letter, a pattern and a link on the host can all still
    // mean in place.
    const std::vector<Case> cases = {
        {"NEW", true},       {"QX.EXE", false}, {"qx", false},  // the default type makes it the same name
        {"C:QX.EXE", false},                                    // the current drive's letter: the same file
        {"Q?.EXE", false},                                      // "?" that match the program file
        {"LINK.EXE", false},                                    // a host link to the program file
        {"B:QX.EXE", true},                                     // another drive, another file
    };
    folder.write("QX.EXE", program_file());
    std::filesystem::create_symlink(folder.file("QX.EXE"), folder.file("LINK.EXE"));
    for (const Case& c : cases) {
        // The first answer is the same in each case, so the second alone decides.
        run(std::string("\"QX.EXE\" RET \"") + c.second + "\" RET");
        EXPECT_EQ(state->separate_output, c.separate) << c.second;
    }
}

TEST_F(StartUp, AWildcardOutputNameThatIsNotTheProgramFileIsAskedAgain) {
    folder.write("QX.EXE", program_file());
    // This file matches "?X" as well, so the pattern does not settle on QX.EXE. The question comes
    // again and "OUT" answers it.
    folder.write("AX.EXE", program_file());
    run("\"QX\" RET \"?X\" RET \"OUT\" RET");
    EXPECT_TRUE(state->separate_output);
    EXPECT_EQ(state->output.fcb.file_name, fcb_name("OUT", "EXE"));
}

TEST_F(StartUp, InvalidAnswersAskAgain) {
    folder.write("QX.EXE", program_file());
    // The first question turns down an empty line, a drive without a name, a blank inside the name
    // and a type without a name, then takes "QX". The second turns down "B:" and takes "NEW.COM",
    // whose own type is kept.
    run("RET \"A:\" RET \"Q X\" RET \".EXE\" RET \"QX\" RET \"B:\" RET \"NEW.COM\" RET");
    EXPECT_EQ(state->program.fcb.file_name, fcb_name("QX", "EXE"));
    EXPECT_EQ(state->output.fcb.file_name, fcb_name("NEW", "COM"));
    EXPECT_TRUE(state->separate_output);
    const std::string screen = screen_text();
    std::size_t prompts = 0;
    for (std::size_t at = screen.find("install?"); at != std::string::npos; at = screen.find("install?", at + 1))
        ++prompts;
    // Four refusals and the accepted answer. The second question says "installed", without the
    // question mark, and so is not counted.
    EXPECT_EQ(prompts, 5u);
}

TEST_F(StartUp, ANameOnTheCommandLineAsksNothing) {
    folder.write("QX.EXE", program_file());
    // The script has no keys, so a prompt would have nothing to read and the run could not go on.
    run("", " qx", fcb_name("QX", ""));
    EXPECT_FALSE(state->separate_output);
    EXPECT_EQ(state->output.fcb.file_name, fcb_name("QX", "EXE"));
    EXPECT_EQ(screen_text().find("install?"), std::string::npos);
}

TEST_F(StartUp, OptionsFollowABlankAndADash) {
    struct Case {
        const char* tail;
        std::uint16_t line_delay;
        bool pause;
    };
    // Each L adds 5000 to the delay and X turns the pause on, in capitals or small letters.
    // Several letters may follow one dash, a further dash or a blank may come between them, and
    // unknown letters change nothing. Fourteen Ls make 70000, which is 4464 in 16 bits.
    const std::vector<Case> cases = {
        {"", 0, false},
        {" QX.EXE", 0, false},
        {" QX.EXE -L", 5000, false},
        {" -LLX", 10000, true},
        {" QX -x -l", 5000, true},
        {" QX -L-L - X", 10000, true},
        {" QX-L", 0, false},  // no blank before the dash
        {" QX -ABC", 0, false},
        {" QX -LLLLLLLLLLLLLL", static_cast<std::uint16_t>(14 * 5000), false},  // 16 bits, wrapping
    };
    for (const Case& c : cases) {
        platform::ProgramPrefix prefix;
        const std::string tail = c.tail;
        prefix.tail[0] = static_cast<std::uint8_t>(tail.size());
        for (std::size_t i = 0; i < tail.size(); ++i) prefix.tail[1 + i] = static_cast<std::uint8_t>(tail[i]);
        // A fresh console for each case, because the delay is added up and would carry over.
        console::ConsoleState console;
        read_options(prefix, console);
        EXPECT_EQ(console.line_delay, c.line_delay) << c.tail;
        EXPECT_EQ(console.pause_option, c.pause) << c.tail;
    }
}

TEST_F(StartUp, AFirstWordThatIsAnOptionIsNoName) {
    folder.write("QX.EXE", program_file());
    // The first word is "-L", which would also pass as a file name. It must count as an option
    // alone, so both questions are asked and the delay is still set.
    run("\"QX\" RET RET", " -L", fcb_name("-L", ""));
    EXPECT_EQ(state->console_state.line_delay, 5000);
    EXPECT_NE(screen_text().find("install?"), std::string::npos);
}

TEST_F(StartUp, AKeyTypedDuringTheBannerIsKeptButABlankIsDropped) {
    folder.write("QX.EXE", program_file());
    // The brackets make the key typed ahead, so it is there before anything waits for one.
    run("[k]", " QX", fcb_name("QX", ""));
    EXPECT_EQ(state->console_state.type_ahead, 'k');
    run("[SPACE]", " QX", fcb_name("QX", ""));
    EXPECT_EQ(state->console_state.type_ahead, 0);
    // The prompts' line input does not take it.
    run("[m] \"QX\" RET RET");
    // Had the prompt taken the key, the name would have become MQX, which is not in the folder.
    EXPECT_EQ(state->console_state.type_ahead, 'm');
    EXPECT_EQ(state->program.fcb.file_name, fcb_name("QX", "EXE"));
}

TEST_F(StartUp, AMissingProgramFileCannotBeFound) {
    // The folder is empty, so the name from the command line leads to no file and the run ends
    // with the cancel message.
    const std::string screen = run_to_end("", " NOSUCH", fcb_name("NOSUCH", ""), kRefused);
    EXPECT_NE(screen.find("Can't find "), std::string::npos);
    EXPECT_NE(screen.find("QXINSTAL cancelled"), std::string::npos);
}

TEST_F(StartUp, AFolderIsNoProgramFile) {
    // The name is found on the host, but as a folder, and must be treated like a missing file.
    std::filesystem::create_directory(folder.path() / "QX.EXE");
    EXPECT_NE(run_to_end("", " QX", fcb_name("QX", ""), kRefused).find("Can't find "), std::string::npos);
}

TEST_F(StartUp, AnyStampThatDiffersIsTheWrongVersion) {
    for (const userarea::VersionStamp& stamp : userarea::kVersionStamps) {
        for (std::size_t k = 0; k < 3; ++k) {
            Bytes file = program_file();
            // Changes one byte of one stamp at a time, so a check that skips any single byte fails
            // here. Adding 1 to 255 gives 0, which differs as well.
            ++file[stamp.address + userarea::kImageOffset + k];
            folder.write("QX.EXE", file);
            const std::string screen = run_to_end("", " QX", fcb_name("QX", ""), kRefused);
            EXPECT_NE(screen.find("Wrong version "), std::string::npos) << stamp.label << k;
            EXPECT_NE(screen.find("QXINSTAL!"), std::string::npos) << stamp.label << k;
            EXPECT_NE(screen.find("QXINSTAL cancelled"), std::string::npos) << stamp.label << k;
            // A refusal must leave the file exactly as it was.
            EXPECT_EQ(folder.read("QX.EXE"), file);
        }
    }
}

TEST_F(StartUp, FilesTooSmallOrNotProgramFilesAreRefused) {
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    };
    // The stamps are judged before the length: 100 bytes without stamps are the wrong version,
    // while 4223 bytes with good stamps are too short, one byte less than 33 * 128 = 4224.
    const std::vector<Case> cases = {
        {"empty", {}, "Wrong version "},
        {"shorter than a record", Bytes(100, 0x41), "Wrong version "},
        {"not an MZ file", Bytes(8000, 0x20), "Wrong version "},
        {"stamps but shorter than 33 records", program_file(4223), "Too short"},
    };
    for (const Case& c : cases) {
        folder.write("QX.EXE", c.file);
        const std::string screen = run_to_end("", " QX", fcb_name("QX", ""), kRefused);
        EXPECT_NE(screen.find(c.message), std::string::npos) << c.what;
        EXPECT_NE(screen.find("QXINSTAL cancelled"), std::string::npos) << c.what;
        EXPECT_EQ(folder.read("QX.EXE"), c.file) << c.what;
    }
    folder.write("QX.EXE", program_file(4224));
    run("", " QX", fcb_name("QX", ""));  // exactly 33 records is enough
}

// Builds a directory of 8-byte entries: a name of 6 characters, then two more bytes. Entry 5 is
// named "S005" and two blanks, since 1005 without its first digit gives three digits. A 0 ends the
// directory and the text follows it.
Bytes help_file_with(int entries, std::size_t text_bytes = 0) {
    Bytes file;
    for (int i = 0; i < entries; ++i) {
        const std::string name = std::string("S").append(std::to_string(1000 + i), 1).append("  ");
        file.insert(file.end(), name.begin(), name.begin() + 6);
        file.push_back(static_cast<std::uint8_t>(i));
        file.push_back(0x01);
    }
    file.push_back(0);
    file.insert(file.end(), text_bytes, 'h');
    return file;
}

TEST_F(StartUp, TheHelpDirectoryHoldsAtMost127Entries) {
    struct Case {
        const char* what;
        std::optional<Bytes> help;
        std::size_t entries;
    };
    Bytes cut = help_file_with(3);
    // 21 bytes: two whole entries and 5 bytes of the third, which must be dropped and not kept in
    // part.
    cut.resize(8 * 2 + 5);  // the third entry cut off
    Bytes unended = help_file_with(3);
    unended.pop_back();  // no 0 after the last entry
    // The count is what must be found in memory afterwards. Of 130 entries the first 127 are kept.
    const std::vector<Case> cases = {
        {"no help file", std::nullopt, 0},
        {"an empty help file", Bytes{}, 0},
        {"an empty directory", Bytes{0, 'x', 'y'}, 0},
        {"two entries", help_file_with(2, 50), 2},
        {"127 entries", help_file_with(127), 127},
        {"130 entries", help_file_with(130), 127},
        {"cut off inside an entry", cut, 2},
        {"cut off before its end mark", unended, 3},
    };
    for (const Case& c : cases) {
        // Takes away the help file of the case before. In the first case there is none, and remove
        // then does nothing.
        std::filesystem::remove(folder.file("QXINSTAL.OVR"));
        if (c.help) folder.write("QXINSTAL.OVR", *c.help);
        folder.write("QX.EXE", program_file());
        run("", " QX", fcb_name("QX", ""));
        // Counts up to the first entry that starts with 0. The directory in memory therefore needs
        // that 0 even when the file was cut off before its own or held too many entries.
        std::size_t entries = 0;
        while (state->help_directory[entries * 8] != 0) ++entries;
        EXPECT_EQ(entries, c.entries) << c.what;
        if (c.help && c.entries > 0) {
            EXPECT_TRUE(std::equal(c.help->begin(), c.help->begin() + static_cast<long>(entries * 8),
                                   state->help_directory.begin()))
                << c.what;
        }
        // The help file stays open for later reading whenever it exists, even if it is empty.
        EXPECT_EQ(state->help.open, c.help.has_value()) << c.what;
    }
}

TEST_F(StartUp, TheHelpReaderFindsATextByRecordAndByteAndEndsPastTheFile) {
    // 8 bytes of entry, the 0 and 400 of text, 409 bytes in all.
    Bytes help = help_file_with(1, 400);
    help[300] = 'A';
    help[301] = 'B';
    folder.write("QXINSTAL.OVR", help);
    folder.write("QX.EXE", program_file());
    run("", " QX", fcb_name("QX", ""));
    state->help_reader.seek(state->files, state->help, 300);
    // 300 is 2 * 128 + 44, so the text starts at byte 44 of record 2. Reading that record moved
    // the number on to 3.
    EXPECT_EQ(state->help.record_number(), 3u);  // record 2 was read
    EXPECT_EQ(state->help_reader.next_byte(state->files, state->help), 'A');
    EXPECT_EQ(state->help_reader.next_byte(state->files, state->help), 'B');
    // Across a record boundary and on past the file's end.
    state->help_reader.seek(state->files, state->help, 380);
    int letters = 0;
    for (int i = 0; i < 200; ++i) letters += state->help_reader.next_byte(state->files, state->help) == 'h';
    // 409 - 380 = 29 letters: 4 from the rest of record 2 and 25 from record 3. The other 171
    // reads are past the end and must not bring back old letters.
    EXPECT_EQ(letters, static_cast<int>(help.size()) - 380);
    state->help_reader.seek(state->files, state->help, 60000);
    // A place far beyond the file reads as 0.
    EXPECT_EQ(state->help_reader.next_byte(state->files, state->help), 0);
}

}  // namespace
}  // namespace qx::run
