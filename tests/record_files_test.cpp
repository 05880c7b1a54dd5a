// The record-file layer over real files in a scratch folder.
#include <gtest/gtest.h>

#include <numeric>
#include <optional>

#include "records/file_block.h"
#include "temp_folder.h"

namespace qx::run {
namespace {

// Copies exactly 8 and 3 characters without looking for a string end, so shorter names must be
// padded with blanks. Drive 0 means the current drive.
FileBlock block_named(const char* name8, const char* type3, std::uint8_t drive = 0) {
    FileBlock block;
    block.fcb.file_name.drive = drive;
    std::copy_n(name8, 8, block.fcb.file_name.name.begin());
    std::copy_n(type3, 3, block.fcb.file_name.type.begin());
    return block;
}

// Gives each test a scratch folder of its own as the current drive, with a fault plan that is
// empty.
class RecordLayer : public ::testing::Test {
protected:
    RecordLayer() : files(drives(), platform::FaultPlan{}), layer(files) {}

    platform::DriveMap drives() const {
        platform::DriveMap map;
        // The folders are counted from 0 but a block's drive from 1, so this folder is also drive
        // 3 in a block.
        map.folders[2] = folder.path().string();
        map.current_drive = 2;
        return map;
    }

    // The order of these members matters: drives() reads the folder's path while files is being
    // built, and layer is built on files.
    qx::testing::TempFolder folder;
    platform::DosFiles files;
    RecordFiles layer;
};

// The step of 7 makes neighbouring records differ in every byte (128 * 7 is 128 modulo 256), so
// data shifted by one record is noticed. The pattern repeats after 256 bytes.
std::vector<std::uint8_t> counting_bytes(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

// 300 bytes are two full records and 44 bytes of a third, which is filled up with 84 zeros to
// offset 384. Three of the five records arrive, and the read stops at record 3.
TEST_F(RecordLayer, ReadsRecordsAndPadsAShortLastOneWithZeros) {
    folder.write("QX.EXE", counting_bytes(300));
    FileBlock block = block_named("QX      ", "EXE");
    ASSERT_TRUE(layer.open(block));
    // The filler is not zero, so that padding can be told from bytes that were never written.
    std::vector<std::uint8_t> buffer(5 * kRecordSize, 0xEE);
    const TransferResult result = layer.read_records(block, buffer, 5);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.records_left, 2);                  // records 3 and 4, the failed one included
    EXPECT_EQ(result.failed_offset, 3u * kRecordSize);  // where record 3 would have gone
    EXPECT_EQ(block.record_number(), 3u);
    const std::vector<std::uint8_t> file = counting_bytes(300);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), buffer.begin()));
    EXPECT_TRUE(std::all_of(buffer.begin() + 300, buffer.begin() + 384, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(buffer[384], 0xEE);  // nothing written for the failed record
}

// The caller picks the start, and the transfer moves the number on from there: two records from 3
// leave it at 5. The file then has five records, though the first three were never written; their
// content is not checked here.
TEST_F(RecordLayer, WritesExtendTheFileAndLeaveTheRecordNumberToTheCaller) {
    FileBlock block = block_named("NEW     ", "DAT");
    ASSERT_TRUE(layer.create(block));
    const std::vector<std::uint8_t> records = counting_bytes(2 * kRecordSize);
    block.set_record_number(3);
    EXPECT_TRUE(layer.write_records(block, records, 2).ok);
    EXPECT_EQ(block.record_number(), 5u);
    // A count of zero succeeds and leaves the file at its five records, as the size below shows.
    EXPECT_TRUE(layer.write_records(block, records, 0).ok);
    ASSERT_TRUE(layer.close(block));
    const std::vector<std::uint8_t> file = folder.read("NEW.DAT");
    ASSERT_EQ(file.size(), 5u * kRecordSize);
    EXPECT_TRUE(std::equal(records.begin(), records.end(), file.begin() + 3 * kRecordSize));
}

// Two records need 256 bytes and the buffer has 128. The first record would fit, but the number
// still at 0 shows that it was not read either.
TEST_F(RecordLayer, ABufferTooSmallForTheCountFailsBeforeAnyTransfer) {
    folder.write("QX.EXE", counting_bytes(1000));
    FileBlock block = block_named("QX      ", "EXE");
    ASSERT_TRUE(layer.open(block));
    std::vector<std::uint8_t> buffer(kRecordSize);
    EXPECT_FALSE(layer.read_records(block, buffer, 2).ok);
    EXPECT_EQ(block.record_number(), 0u);
    EXPECT_FALSE(layer.write_records(block, buffer, 2).ok);
}

// A second open without a close succeeds and sets the number back from 4 to 0.
TEST_F(RecordLayer, OpenOfAnOpenBlockRewindsIt) {
    folder.write("QX.EXE", counting_bytes(1000));
    FileBlock block = block_named("QX      ", "EXE");
    ASSERT_TRUE(layer.open(block));
    block.set_record_number(4);
    EXPECT_TRUE(layer.open(block));
    EXPECT_EQ(block.record_number(), 0u);
    EXPECT_TRUE(layer.close(block));
    EXPECT_TRUE(layer.close(block));  // a closed block closes at once
}

// The file exists but the block was never opened, so the failure comes from the block's state and
// not from a missing file.
TEST_F(RecordLayer, TransfersOnAClosedBlockFail) {
    folder.write("QX.EXE", counting_bytes(1000));
    FileBlock block = block_named("QX      ", "EXE");
    std::array<std::uint8_t, kRecordSize> record{};
    EXPECT_FALSE(layer.read(block, record));
    EXPECT_FALSE(layer.write(block, record));
}

// The name stays in the block, so the second remove looks for the same file and fails because it
// is gone.
TEST_F(RecordLayer, DeleteClosesFirstAndKeepsTheName) {
    folder.write("OLD.DAT", counting_bytes(10));
    FileBlock block = block_named("OLD     ", "DAT");
    ASSERT_TRUE(layer.open(block));
    EXPECT_TRUE(layer.remove(block));
    EXPECT_FALSE(block.open);
    EXPECT_FALSE(folder.exists("OLD.DAT"));
    EXPECT_EQ(block.fcb.file_name.name[0], 'O');
    EXPECT_FALSE(layer.remove(block));  // nothing of that name now
}

TEST_F(RecordLayer, DeleteAfterAFailingCloseLeavesTheBlockClosed) {
    folder.write("OLD.DAT", counting_bytes(10));
    const std::optional<platform::FaultPlan> plan = platform::FaultPlan::parse("close=1");
    ASSERT_TRUE(plan);
    // The fixture's own files have no faults, so this test builds a second set over the same
    // folder.
    platform::DosFiles failing(drives(), *plan);
    RecordFiles on_failing(failing);
    FileBlock block = block_named("OLD     ", "DAT");
    ASSERT_TRUE(on_failing.open(block));
    // The failed close does not stop the delete: the answer is still true and the file is gone.
    EXPECT_TRUE(on_failing.remove(block));
    EXPECT_FALSE(block.open);  // a later open opens the file afresh
    EXPECT_FALSE(folder.exists("OLD.DAT"));
}

TEST_F(RecordLayer, ExistsSearchesWithWildcards) {
    folder.write("QX.EXE", counting_bytes(10));
    FileBlock any = block_named("Q???????", "E??");
    EXPECT_TRUE(layer.exists(any));
    FileBlock none = block_named("Z???????", "???");
    EXPECT_FALSE(layer.exists(none));
}

// A block's drive 16 is folders[15], as the block counts from 1. Drive 17 must fail for create as
// well as for open, so that no file is made in some other drive's folder.
TEST_F(RecordLayer, DrivePIsADriveAndPastItNothingIs) {
    platform::DriveMap map = drives();
    map.folders[15] = folder.path().string();
    platform::DosFiles with_p(map, platform::FaultPlan{});
    RecordFiles on_p(with_p);
    folder.write("QX.EXE", counting_bytes(10));
    FileBlock p = block_named("QX      ", "EXE", 16);
    EXPECT_TRUE(on_p.open(p));
    FileBlock past = block_named("QX      ", "EXE", 17);
    EXPECT_FALSE(on_p.open(past));
    EXPECT_FALSE(on_p.create(past));
}

}  // namespace
}  // namespace qx::run
