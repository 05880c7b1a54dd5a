// Putting the program file back after a failed write in place: whatever mix
// of old and new records reached the disk, the file ends as start-up read it,
// and the answer says whether it does.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "run/put_back.h"
#include "run/run_state.h"
#include "temp_folder.h"
#include "test_machine.h"

namespace qx::run {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kFileSize = 9000;  // more than the 33 records

Bytes original_file() {
    Bytes bytes(kFileSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

// The original file with the given records of the new image over it.
Bytes mixed_file(const std::set<std::size_t>& new_records) {
    Bytes bytes = original_file();
    for (const std::size_t r : new_records)
        for (std::size_t i = r * kRecordSize; i < (r + 1) * kRecordSize; ++i) bytes[i] ^= 0xA5;
    return bytes;
}

class PutBack : public ::testing::Test {
protected:
    // A run state whose original records are those of `original_file`, with
    // the program file on the disk as `on_disk`; `linked` gives it a second
    // hard link, so that it is written in place, not replaced.
    bool put_back(const Bytes& on_disk, const std::string& faults = "", bool linked = false) {
        std::filesystem::remove(folder.file("QX.EXE"));
        std::filesystem::remove(folder.file("qx-link.exe"));
        folder.write("QX.EXE", on_disk);
        if (linked) std::filesystem::create_hard_link(folder.file("QX.EXE"), folder.file("qx-link.exe"));
        platform::DriveMap map;
        map.folders[2] = folder.path().string();
        map.current_drive = 2;
        machine = std::make_unique<qx::testing::TestMachine>("", map, platform::FaultPlan::parse(faults).value());
        state = std::make_unique<RunState>(machine->pc);
        state->program.fcb.file_name = {0, {'Q', 'X', ' ', ' ', ' ', ' ', ' ', ' '}, {'E', 'X', 'E'}};
        const Bytes original = original_file();
        std::copy_n(original.begin(), kImageSize, state->original_records.begin());
        return put_back_original_records(*state);
    }

    std::set<std::string> folder_names() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    qx::testing::TempFolder folder;
    std::unique_ptr<qx::testing::TestMachine> machine;
    std::unique_ptr<RunState> state;
};

TEST_F(PutBack, WhateverMixReachedTheDiskTheFileEndsAsItWas) {
    const std::vector<std::set<std::size_t>> mixes = {{}, {0}, {7}, {32}, {7, 32}, {3, 4, 5, 6, 7, 8, 9, 10, 11}};
    for (const std::set<std::size_t>& mix : mixes) {
        EXPECT_TRUE(put_back(mixed_file(mix))) << mix.size() << " new records";
        EXPECT_EQ(folder.read("QX.EXE"), original_file()) << mix.size() << " new records";
        EXPECT_FALSE(state->program.open);
    }
    std::set<std::size_t> all;
    for (std::size_t r = 0; r < kImageRecords; ++r) all.insert(r);
    EXPECT_TRUE(put_back(mixed_file(all)));
    EXPECT_EQ(folder.read("QX.EXE"), original_file());
}

TEST_F(PutBack, AnOpenBlockIsClosedFirstSoThatTheFileOpensAfresh) {
    ASSERT_TRUE(put_back(original_file()));
    // The block left open, as a failed write leaves it.
    folder.write("QX.EXE", mixed_file({7}));
    ASSERT_TRUE(state->files.open(state->program));
    EXPECT_TRUE(put_back_original_records(*state));
    EXPECT_EQ(folder.read("QX.EXE"), original_file());
}

TEST_F(PutBack, WhenTheDiskStillFailsTheAnswerSaysSo) {
    // A file written in place (it has a second hard link) holds whatever
    // reached it; a file that is replaced keeps its old bytes unless the
    // mended copy took its name whole.
    struct Case {
        const char* what;
        std::set<std::size_t> mix;
        const char* faults;
        bool put_back_in_place;
        bool put_back_replaced;
    };
    const std::vector<Case> cases = {
        {"nothing to write, and writes fail", {}, "write=1", true, true},
        {"a new record, and writes fail", {7}, "write=1", false, false},
        {"the last record new, and writes fail", {32}, "write=1", false, false},
        {"nothing new, but the file can't be read", {}, "read=1", false, false},
        {"nothing new, but the file can't be opened", {}, "open=1", false, false},
        // In place the close still writes; a failed close drops a copy.
        {"a new record, and the close fails", {7}, "close=1", true, false},
        // Mended records that cannot be flushed may not be on the disk.
        {"a new record, and the flush fails", {7}, "sync=1", false, false},
        {"nothing new, and the flush fails", {}, "sync=1", true, true},
        // The mended copy's rename over the old file.
        {"a new record, and the rename fails", {7}, "rename=1", true, false},
    };
    for (const bool linked : {true, false}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + (linked ? ", in place" : ", replaced");
            const bool expected = linked ? c.put_back_in_place : c.put_back_replaced;
            EXPECT_EQ(put_back(mixed_file(c.mix), c.faults, linked), expected) << what;
            if (expected) {
                EXPECT_EQ(folder.read("QX.EXE"), original_file()) << what;
            } else if (!linked) {
                EXPECT_EQ(folder.read("QX.EXE"), mixed_file(c.mix)) << what << ": the old file stays as it was";
            }
            if (linked) {
                EXPECT_EQ(folder.read("qx-link.exe"), folder.read("QX.EXE")) << what << ": still one file";
            }
            const std::set<std::string> names =
                linked ? std::set<std::string>{"QX.EXE", "qx-link.exe"} : std::set<std::string>{"QX.EXE"};
            EXPECT_EQ(folder_names(), names) << what;
            EXPECT_FALSE(state->program.open) << what;
        }
    }
}

}  // namespace
}  // namespace qx::run
