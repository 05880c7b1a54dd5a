// The DOS file services against real temporary folders.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/stop_signals.h"
#include "platform/termination.h"
#include "tests/whole_file.h"

namespace qx::platform {
namespace {

namespace fs = std::filesystem;

using Record = std::array<std::uint8_t, kRecordSize>;

// The drive byte of an FCB counts from 1 for A, and 0 stands for the current drive. DriveMap
// counts its folders from 0, so the drive with byte 3 is folders[2].
constexpr std::uint8_t kDriveC = 3;
constexpr std::uint8_t kDriveD = 4;

// An FCB name from "NAME.TYP" text, blank-padded; the bytes are taken as
// they are (any case, "?", anything), so that tests can hand the services
// names no parser would make.
FcbFileName fcb_name(std::string_view text, std::uint8_t drive = 0) {
    // Only the characters given are copied over the fields, so whatever a short name leaves over
    // keeps its initial blanks. A name longer than 8 characters or a type longer than 3 is cut
    // without a word.
    FcbFileName name;
    name.drive = drive;
    const std::size_t point = text.find('.');
    const std::string_view base = text.substr(0, point);
    // The missing point needs a case of its own: npos + 1 wraps around to 0, and substr(0) would
    // make the whole text the type as well. "AB" must give the name AB and a blank type.
    const std::string_view type = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    std::copy_n(base.begin(), std::min(base.size(), name.name.size()), name.name.begin());
    std::copy_n(type.begin(), std::min(type.size(), name.type.size()), name.type.begin());
    return name;
}

// The block names a file but belongs to no open slot until open() or create() has filled it in.
// Services that go by name, such as file_size(), remove() and rename(), take it as it is.
Fcb fcb(std::string_view text, std::uint8_t drive = 0) {
    Fcb block;
    block.file_name = fcb_name(text, drive);
    return block;
}

Record filled(std::uint8_t byte) {
    Record record;
    record.fill(byte);
    return record;
}

// A record that tells which record it is, and never holds a zero byte.
Record numbered(std::uint32_t number) {
    Record record;
    // The remainder is 0 to 250 and the 1 added keeps zero bytes out. Record 0 starts with 1, 2, 3
    // and record 1 with 8, 9, 10. As 251 is a prime, two records are equal only when their numbers
    // differ by a multiple of 251, so a record read from a neighbouring place is noticed.
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>((number * 7 + i) % 251 + 1);
    return record;
}

// Built from the range of bytes and not from a C string, so zero bytes in a record stay in the
// text.
std::string as_text(const Record& record) { return {record.begin(), record.end()}; }

// What writing numbered records first to first + count - 1 leaves in a file.
std::string numbered_records(std::uint32_t first, std::uint32_t count) {
    std::string text;
    for (std::uint32_t n = first; n < first + count; ++n) text += as_text(numbered(n));
    return text;
}

// This is a view and not a copy: the text must live until the call that takes the span has
// returned. A closing zero of a literal is not part of it.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The stream is a temporary that ends with the statement, so the bytes are on the host before the
// next line runs. An existing file is emptied and written again under its own inode, which keeps
// its permission bits and its hard links.
void put(const fs::path& path, std::string_view content) { std::ofstream(path, std::ios::binary) << content; }

std::string contents(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = qx::testing::read_whole_file(path);
    return {bytes.begin(), bytes.end()};
}

// Files, folders and links are all listed, hidden ones included. Comparing the whole set therefore
// also proves that no temporary file was left behind.
std::set<std::string> listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The temporary files that replacements write beside their final names.
std::vector<fs::path> temporaries(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".qxinstal-") && name.ends_with(".tmp")) found.push_back(entry.path());
    }
    return found;
}

// The contents of the file that an open FCB reads, record by record.
std::string read_through(DosFiles& files, Fcb& block) {
    std::string text;
    Record record{};
    // Leaves random_record at the record that ended the reading. An FCB with no open slot also
    // answers end_of_file at once, so its text comes out empty.
    for (block.random_record = 0;; ++block.random_record) {
        const RecordReadResult result = files.random_read(block, record);
        if (result == RecordReadResult::end_of_file) return text;
        text.append(record.begin(), record.end());
        // A partial record comes padded with zeros to 128 bytes, and its true length is found by
        // cutting at the first zero. The files read this way must hold no zero byte of their own,
        // which numbered() sees to.
        if (result == RecordReadResult::partial) return text.substr(0, text.find('\0'));
    }
}

// Runs `body` in a forked child, so that limits and working directories stay
// there; its exit code, or -1 when it did not exit.
int exit_code_in_child(const std::function<int()>& body) {
    // The child leaves by _exit, so it runs neither the exit handlers nor the fixture's
    // destructors, and the folder stays for the parent. A failed EXPECT in the child would never
    // reach the parent's report; for that reason the bodies return a number for each step that can
    // fail.
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DosFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so root_ may be taken from `pattern` only after the
        // call. The folder it makes is open to its owner alone, which matters to the test that
        // becomes another user.
        std::string pattern = (fs::temp_directory_path() / "qx-dos-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directory(c_folder());
    }
    void TearDown() override { fs::remove_all(root_); }

    // Drive C is a subfolder and not the root itself. Tests can thus put link targets beside it
    // and see whether anything was written outside the drive.
    fs::path c_folder() const { return root_ / "c"; }
    fs::path c(std::string_view name) const { return c_folder() / name; }

    // Drive C is the current drive and the only one mapped.
    DriveMap drives() const {
        // Drives count from 0 in the map, so 2 is C both as folder and as current drive. Drive
        // bytes 0 and 3 in an FCB lead to the same folder here.
        DriveMap map;
        map.folders[2] = c_folder().string();
        map.current_drive = 2;
        return map;
    }

    fs::path root_;
};

// --- records ---------------------------------------------------------------

TEST_F(DosFilesTest, OpenSetsBookkeepingAndShortLastRecordIsZeroPadded) {
    // 200 bytes are one whole record and 72 bytes of a second. The block gets a wrong position
    // before the open to show that the open sets it back to 0.
    put(c("DATA.BIN"), std::string(200, 'x'));
    DosFiles files(drives(), {});
    Fcb block = fcb("DATA.BIN");
    block.current_block = 7;
    block.current_record = 9;
    ASSERT_TRUE(files.open(block));
    EXPECT_EQ(block.record_size, kRecordSize);
    EXPECT_EQ(block.file_size, 200u);
    EXPECT_EQ(block.current_block, 0);
    EXPECT_EQ(block.current_record, 0);

    Record record = filled(0xEE);
    block.random_record = 0;
    EXPECT_EQ(files.random_read(block, record), RecordReadResult::ok);
    EXPECT_EQ(record, filled('x'));

    // The record is filled with 0xEE before each read to show which bytes the service writes. A
    // partial read must write all 128, here 72 of the file and 56 zeros, while a read past the end
    // must leave every 0xEE in place.
    record = filled(0xEE);
    block.random_record = 1;
    EXPECT_EQ(files.random_read(block, record), RecordReadResult::partial);
    Record expected{};
    std::fill_n(expected.begin(), 72, std::uint8_t{'x'});
    EXPECT_EQ(record, expected);

    record = filled(0xEE);
    block.random_record = 2;
    EXPECT_EQ(files.random_read(block, record), RecordReadResult::end_of_file);
    EXPECT_EQ(record, filled(0xEE)) << "nothing is read past the end";
}

TEST_F(DosFilesTest, FileSizeCountsRecordsRoundedUpWithoutOpening) {
    // The answer comes back in random_record, with a started record counted as a whole one: 1000
    // bytes are 7 records and 104 bytes, so 8. An empty file gives 0 and still succeeds, which
    // only the return value tells from a missing file.
    const std::vector<std::pair<std::size_t, std::uint32_t>> cases{{0, 0}, {1, 1}, {128, 1}, {129, 2}, {1000, 8}};
    DosFiles files(drives(), {});
    for (const auto& [bytes, records] : cases) {
        put(c("SIZE.DAT"), std::string(bytes, 'z'));
        Fcb block = fcb("SIZE.DAT");
        ASSERT_TRUE(files.file_size(block)) << bytes;
        EXPECT_EQ(block.random_record, records) << bytes;
    }
    Fcb missing = fcb("NONE.DAT");
    EXPECT_FALSE(files.file_size(missing));
}

TEST_F(DosFilesTest, WritesExtendTheFileFarPastItsEnd) {
    DosFiles files(drives(), {});
    Fcb block = fcb("NEW.DAT");
    ASSERT_TRUE(files.create(block));
    EXPECT_EQ(block.file_size, 0u);
    block.random_record = 0;
    ASSERT_TRUE(files.random_write(block, filled('a')));
    // Records 1 to 999 are skipped. They must read as zeros, and the size must count them: 1001
    // records, or 128,128 bytes.
    block.random_record = 1000;
    ASSERT_TRUE(files.random_write(block, filled('b')));
    EXPECT_EQ(block.file_size, 1001u * kRecordSize);
    ASSERT_TRUE(files.close(block));

    const std::string written = contents(c("NEW.DAT"));
    ASSERT_EQ(written.size(), 1001u * kRecordSize);
    EXPECT_EQ(written.substr(0, 128), std::string(128, 'a'));
    EXPECT_EQ(written.substr(128, 999 * 128), std::string(999 * 128, '\0'));
    EXPECT_EQ(written.substr(1000 * 128), std::string(128, 'b'));
}

TEST_F(DosFilesTest, WriteOverAShortFileGrowsItToWholeRecords) {
    put(c("SHORT.TXT"), "0123456789");
    DosFiles files(drives(), {});
    Fcb block = fcb("SHORT.TXT");
    ASSERT_TRUE(files.open(block));
    // Record 0 is never written, yet it is no longer the last one. Its 10 bytes must be followed
    // by 118 zeros, so that record 1 starts at byte 128.
    block.random_record = 1;
    ASSERT_TRUE(files.random_write(block, filled('q')));
    ASSERT_TRUE(files.close(block));
    EXPECT_EQ(contents(c("SHORT.TXT")), "0123456789" + std::string(118, '\0') + std::string(128, 'q'));
}

// --- records in runs: read ahead and written behind ------------------------

// More records than any buffer holds, so that runs cross buffer boundaries.
constexpr std::uint32_t kLongRun = 5000;

TEST_F(DosFilesTest, ALongRunOfWritesReadsBackExactly) {
    DosFiles files(drives(), {});
    Fcb out = fcb("RUN.DAT");
    ASSERT_TRUE(files.create(out));
    for (out.random_record = 0; out.random_record < kLongRun; ++out.random_record) {
        ASSERT_TRUE(files.random_write(out, numbered(out.random_record))) << out.random_record;
    }
    EXPECT_EQ(out.file_size, kLongRun * kRecordSize);
    // The probe asks by name while `out` is still open. A created file is written under a
    // temporary name, so the lookup has to fail until the close has renamed it, although `out`
    // already counts all 5000 records.
    Fcb probe = fcb("RUN.DAT");
    EXPECT_FALSE(files.file_size(probe)) << "no file has the name before the close";
    ASSERT_TRUE(files.close(out));
    ASSERT_TRUE(files.file_size(probe));
    EXPECT_EQ(probe.random_record, kLongRun);
    EXPECT_EQ(contents(c("RUN.DAT")), numbered_records(0, kLongRun));

    Fcb in = fcb("RUN.DAT");
    ASSERT_TRUE(files.open(in));
    EXPECT_EQ(in.file_size, kLongRun * kRecordSize);
    EXPECT_EQ(read_through(files, in), numbered_records(0, kLongRun));
}

TEST_F(DosFilesTest, ReadsOfFilesOfAnySizeEndWithThePartialRecord) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{127}, std::size_t{128}, std::size_t{129},
                                   std::size_t{kLongRun} * kRecordSize + 77}) {
        SCOPED_TRACE(size);
        // One record more than needed is generated and then cut to the size, so the largest case
        // can end 77 bytes into record 5000. Sizes 127, 128 and 129 lie around the change from a
        // partial to a whole record.
        std::string text = numbered_records(0, kLongRun + 1);
        text.resize(size);
        put(c("SIZED.DAT"), text);
        DosFiles files(drives(), {});
        Fcb block = fcb("SIZED.DAT");
        ASSERT_TRUE(files.open(block));
        EXPECT_EQ(read_through(files, block), text);
    }
}

TEST_F(DosFilesTest, ReadsOutOfOrderAroundTheEndOfTheFile) {
    put(c("TAIL.DAT"), numbered_records(0, 8).substr(0, 1000));  // record 7 holds 104 bytes
    DosFiles files(drives(), {});
    Fcb block = fcb("TAIL.DAT");
    ASSERT_TRUE(files.open(block));
    Record partial{};
    // 1000 bytes are 7 records of 128 and 104 bytes more, so record 7 is expected as those 104
    // bytes and 24 zeros. The temporary returned by numbered(7) lives until the end of this
    // statement, long enough for the copy.
    std::copy_n(numbered(7).begin(), 104, partial.begin());
    // The order goes back and forth on purpose. Having met the end once must not make a later read
    // of record 0, 3 or 6 fail, and record 7 must come out partial each time and not only on first
    // sight.
    const std::vector<std::pair<std::uint32_t, RecordReadResult>> reads{
        {7, RecordReadResult::partial},     {0, RecordReadResult::ok},          {7, RecordReadResult::partial},
        {8, RecordReadResult::end_of_file}, {3, RecordReadResult::ok},          {100, RecordReadResult::end_of_file},
        {6, RecordReadResult::ok},          {8, RecordReadResult::end_of_file}, {7, RecordReadResult::partial},
    };
    for (const auto& [number, expected] : reads) {
        Record record = filled(0xEE);
        block.random_record = number;
        EXPECT_EQ(files.random_read(block, record), expected) << number;
        // A random read also sets the sequential position, in blocks of 128 records, and does so
        // even when it finds the end: record 100 leaves current_record at 100.
        EXPECT_EQ(block.current_record, number % 128) << number;
        const Record wanted = expected == RecordReadResult::end_of_file ? filled(0xEE)
                              : expected == RecordReadResult::partial   ? partial
                                                                        : numbered(number);
        EXPECT_EQ(record, wanted) << number;
    }
}

// The read-ahead's fills grow while reads go on in sequence (64 records,
// then 128, 256, 512 and 1024 a fill) and start small again after a jump:
// the records on both sides of every edge, reached in sequence and by jumps.
TEST_F(DosFilesTest, ReadsAtTheEdgesOfGrowingFillsGiveEveryRecord) {
    put(c("EDGES.DAT"), numbered_records(0, kLongRun));
    DosFiles files(drives(), {});
    Fcb block = fcb("EDGES.DAT");
    ASSERT_TRUE(files.open(block));
    const auto expect_record = [&](std::uint32_t number) {
        Record record = filled(0xEE);
        block.random_record = number;
        EXPECT_EQ(files.random_read(block, record), RecordReadResult::ok) << number;
        EXPECT_EQ(record, numbered(number)) << number;
    };
    // In sequence: the fills end after records 63, 191, 447, 959, 1983, 3007
    // and 4031.
    for (std::uint32_t number = 0; number < 1990; ++number) expect_record(number);
    // Back and forth across edges, each jump a fill of its own.
    for (const std::uint32_t number : {63u,   64u,   63u,   191u,  192u,  10u,   73u,   74u, 75u, 138u, 139u,
                                       1983u, 1984u, 3007u, 3008u, 4031u, 4032u, 4999u, 0u,  64u, 65u}) {
        expect_record(number);
    }
    Record past = filled(0xEE);
    block.random_record = kLongRun;
    EXPECT_EQ(files.random_read(block, past), RecordReadResult::end_of_file);
}

TEST_F(DosFilesTest, FilesThatEndAtTheEdgeOfAFillReadToTheirEnd) {
    // 64 and 192 records end where the first fills end; one byte more is a
    // partial record just past the edge.
    for (const std::size_t records :
         {std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{192}, std::size_t{448}, std::size_t{1984}}) {
        // Without an extra byte the reading must end in end_of_file right after a whole record.
        // With one it must end in a partial record holding that byte, even if the fill before it
        // was used up exactly.
        for (const std::size_t extra : {std::size_t{0}, std::size_t{1}}) {
            SCOPED_TRACE(records * kRecordSize + extra);
            std::string text = numbered_records(0, static_cast<std::uint32_t>(records + 1));
            text.resize(records * kRecordSize + extra);
            put(c("ENDS.DAT"), text);
            DosFiles files(drives(), {});
            Fcb block = fcb("ENDS.DAT");
            ASSERT_TRUE(files.open(block));
            EXPECT_EQ(read_through(files, block), text);
        }
    }
}

TEST_F(DosFilesTest, AReadSeesTheWritesBeforeIt) {
    put(c("MIXED.DAT"), numbered_records(0, 10).substr(0, 1200));  // record 9 holds 48 bytes
    DosFiles files(drives(), {});
    Fcb block = fcb("MIXED.DAT");
    ASSERT_TRUE(files.open(block));
    Record record{};
    // The record is set to 0xEE before each read, so that bytes left from an earlier read cannot
    // pass for the right answer.
    const auto read = [&](std::uint32_t number) {
        block.random_record = number;
        record = filled(0xEE);
        return files.random_read(block, record);
    };
    const auto write = [&](std::uint32_t number, const Record& data) {
        block.random_record = number;
        return files.random_write(block, data);
    };

    ASSERT_EQ(read(0), RecordReadResult::ok);  // the read-ahead now holds the whole file
    // Record 4 already lies in the read-ahead at this point. The read after the write must give
    // the new bytes, and record 5 must still give the old ones.
    ASSERT_TRUE(write(4, filled('w')));
    EXPECT_EQ(read(4), RecordReadResult::ok);
    EXPECT_EQ(record, filled('w'));
    EXPECT_EQ(read(5), RecordReadResult::ok);
    EXPECT_EQ(record, numbered(5));

    // The same record written and read in turn.
    for (const std::uint8_t byte : {'a', 'b', 'c'}) {
        ASSERT_TRUE(write(2, filled(byte)));
        ASSERT_EQ(read(2), RecordReadResult::ok);
        EXPECT_EQ(record, filled(byte));
    }

    // A write past the end makes the partial record whole and the ones
    // between zeros, though the read-ahead had seen the end.
    ASSERT_EQ(read(9), RecordReadResult::partial);
    ASSERT_TRUE(write(12, filled('z')));
    EXPECT_EQ(read(9), RecordReadResult::ok);
    // Record 9 keeps its 48 old bytes and gets 80 zeros. It is now an inner record, so the result
    // has changed from partial to ok although nobody wrote to it.
    Record grown{};
    std::copy_n(numbered(9).begin(), 48, grown.begin());
    EXPECT_EQ(record, grown);
    EXPECT_EQ(read(11), RecordReadResult::ok);
    EXPECT_EQ(record, Record{});
    EXPECT_EQ(read(12), RecordReadResult::ok);
    EXPECT_EQ(record, filled('z'));
    EXPECT_EQ(read(13), RecordReadResult::end_of_file);
    ASSERT_TRUE(files.close(block));
    EXPECT_EQ(fs::file_size(c("MIXED.DAT")), 13u * kRecordSize);
}

TEST_F(DosFilesTest, WritesOutOfTheRunKeepTheirOrderAndLeaveZerosBetween) {
    DosFiles files(drives(), {});
    Fcb block = fcb("HOLES.DAT");
    ASSERT_TRUE(files.create(block));
    // Records 1 and 5000 are written twice with other writes in between, and the later bytes must
    // win: B over b and F over f. The jumps back and forth break the run each time, so buffered
    // records may not go out in the wrong order.
    const std::vector<std::pair<std::uint32_t, std::uint8_t>> writes{
        {0, 'a'}, {1, 'b'}, {2, 'c'}, {kLongRun, 'f'}, {1, 'B'}, {kLongRun + 1, 'g'}, {3, 'd'}, {kLongRun, 'F'},
    };
    for (const auto& [number, byte] : writes) {
        block.random_record = number;
        ASSERT_TRUE(files.random_write(block, filled(byte))) << number;
    }
    EXPECT_EQ(block.file_size, (kLongRun + 2) * kRecordSize);
    ASSERT_TRUE(files.close(block));
    // Records 0 to 3 are written and so are 5000 and 5001. That leaves records 4 to 4999, which
    // are kLongRun - 4 records of zeros.
    const std::string expected = as_text(filled('a')) + as_text(filled('B')) + as_text(filled('c')) +
                                 as_text(filled('d')) + std::string((kLongRun - 4) * kRecordSize, '\0') +
                                 as_text(filled('F')) + as_text(filled('g'));
    EXPECT_EQ(contents(c("HOLES.DAT")), expected);
}

TEST_F(DosFilesTest, ACopyBetweenTwoOpenFiles) {
    put(c("FROM.DAT"), numbered_records(0, kLongRun));
    DosFiles files(drives(), {});
    Fcb from = fcb("FROM.DAT");
    Fcb to = fcb("TO.DAT");
    ASSERT_TRUE(files.open(from));
    ASSERT_TRUE(files.create(to));
    Record record{};
    // The source ends on a whole record, so the loop needs no case for a partial one. Reads and
    // writes take turns all the way, and neither slot may disturb what the other has buffered.
    for (std::uint32_t number = 0;; ++number) {
        from.random_record = number;
        if (files.random_read(from, record) == RecordReadResult::end_of_file) break;
        to.random_record = number;
        ASSERT_TRUE(files.random_write(to, record)) << number;
    }
    EXPECT_EQ(to.file_size, kLongRun * kRecordSize);
    Fcb probe = fcb("TO.DAT");
    EXPECT_FALSE(files.file_size(probe)) << "the copy takes its name at the close";
    ASSERT_TRUE(files.close(from));
    ASSERT_TRUE(files.close(to));
    ASSERT_TRUE(files.file_size(probe));
    EXPECT_EQ(probe.random_record, kLongRun);
    EXPECT_EQ(contents(c("TO.DAT")), contents(c("FROM.DAT")));
    EXPECT_EQ(listing(c_folder()), (std::set<std::string>{"FROM.DAT", "TO.DAT"}));
}

TEST_F(DosFilesTest, SlotsOpenOnOneFileSeeTheOldFileUntilTheWriterCloses) {
    put(c("SHARED.DAT"), numbered_records(0, 4));
    DosFiles files(drives(), {});
    Fcb first = fcb("SHARED.DAT");
    Fcb second = fcb("SHARED.DAT");
    ASSERT_TRUE(files.open(first));
    ASSERT_TRUE(files.open(second));
    Record record{};
    second.random_record = 1;
    ASSERT_EQ(files.random_read(second, record), RecordReadResult::ok);  // reads ahead records 1 to 3

    // Record 0 stays untouched, records 1 to 3 are overwritten and 4 and 5 are added. The writer's
    // view thus mixes old and new records, as the reads below check one by one.
    for (first.random_record = 1; first.random_record < 6; ++first.random_record) {
        ASSERT_TRUE(files.random_write(first, filled('1')));
    }
    // The writer reads its own records, the old ones around them included.
    for (first.random_record = 0; first.random_record < 6; ++first.random_record) {
        ASSERT_EQ(files.random_read(first, record), RecordReadResult::ok) << first.random_record;
        EXPECT_EQ(record, first.random_record == 0 ? numbered(0) : filled('1')) << first.random_record;
    }
    first.random_record = 6;
    EXPECT_EQ(files.random_read(first, record), RecordReadResult::end_of_file);

    // The other FCB, a handle and a new FCB still see the old file.
    for (second.random_record = 0; second.random_record < 4; ++second.random_record) {
        ASSERT_EQ(files.random_read(second, record), RecordReadResult::ok) << second.random_record;
        EXPECT_EQ(record, numbered(second.random_record)) << second.random_record;
    }
    EXPECT_EQ(files.random_read(second, record), RecordReadResult::end_of_file);
    const std::optional<FileHandle> handle = files.handle_open("SHARED.DAT", HandleAccess::read);
    ASSERT_TRUE(handle);
    EXPECT_EQ(files.handle_seek(*handle, 0, SeekOrigin::end), 4u * kRecordSize);
    std::array<std::uint8_t, 2 * kRecordSize> bytes{};
    // The seek answers with an optional position, and position 0 is a value too. This assertion
    // asks whether the seek worked and not whether the number differs from 0.
    ASSERT_TRUE(files.handle_seek(*handle, 0, SeekOrigin::start));
    ASSERT_EQ(files.handle_read(*handle, bytes), bytes.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), numbered_records(0, 2));
    EXPECT_TRUE(files.handle_close(*handle));
    Fcb third = fcb("SHARED.DAT");
    ASSERT_TRUE(files.open(third));
    EXPECT_EQ(third.file_size, 4u * kRecordSize);
    EXPECT_EQ(read_through(files, third), numbered_records(0, 4));
    EXPECT_TRUE(files.close(third));
    Fcb probe = fcb("SHARED.DAT");
    ASSERT_TRUE(files.file_size(probe));
    EXPECT_EQ(probe.random_record, 4u);
    EXPECT_EQ(contents(c("SHARED.DAT")), numbered_records(0, 4));

    // The writer's close puts its records under the name, for every open after it.
    EXPECT_TRUE(files.close(first));
    // One old record and the five from 1 to 5: this is the writer's private copy as it takes over
    // the name.
    const std::string written = as_text(numbered(0)) + std::string(5 * kRecordSize, '1');
    EXPECT_EQ(contents(c("SHARED.DAT")), written);
    Fcb after = fcb("SHARED.DAT");
    // Only an open after the close finds the new file. `second` is still open on the old one, and
    // its own close must not put that back.
    ASSERT_TRUE(files.open(after));
    EXPECT_EQ(read_through(files, after), written);
    EXPECT_TRUE(files.close(after));
    EXPECT_TRUE(files.close(second)) << "it wrote nothing: nothing to replace";
    EXPECT_EQ(contents(c("SHARED.DAT")), written);
    EXPECT_EQ(listing(c_folder()), std::set<std::string>{"SHARED.DAT"});
}

TEST_F(DosFilesTest, CreateLeavesTheOldFileToOtherSlotsUntilItsClose) {
    put(c("AGAIN.DAT"), numbered_records(0, 20));
    DosFiles files(drives(), {});
    Fcb old_one = fcb("AGAIN.DAT");
    ASSERT_TRUE(files.open(old_one));
    Record record{};
    old_one.random_record = 0;
    ASSERT_EQ(files.random_read(old_one, record), RecordReadResult::ok);
    // The file has 20 records, so writing record 25 lengthens this slot's copy to 26, with zeros
    // in records 20 to 24. The file under the name stays at 20 until the close.
    old_one.random_record = 25;
    ASSERT_TRUE(files.random_write(old_one, filled('o')));  // written behind, in its own copy

    Fcb new_one = fcb("AGAIN.DAT");
    ASSERT_TRUE(files.create(new_one));
    EXPECT_EQ(new_one.file_size, 0u) << "the new file starts empty";
    new_one.random_record = 0;
    EXPECT_EQ(files.random_read(new_one, record), RecordReadResult::end_of_file);
    old_one.random_record = 3;
    ASSERT_EQ(files.random_read(old_one, record), RecordReadResult::ok) << "the create took nothing from it";
    EXPECT_EQ(record, numbered(3));
    old_one.random_record = 25;
    ASSERT_EQ(files.random_read(old_one, record), RecordReadResult::ok);
    EXPECT_EQ(record, filled('o'));
    EXPECT_EQ(contents(c("AGAIN.DAT")), numbered_records(0, 20)) << "nor from the file under the name";
    Fcb reader = fcb("AGAIN.DAT");
    ASSERT_TRUE(files.open(reader));
    EXPECT_EQ(reader.file_size, 20u * kRecordSize);
    EXPECT_TRUE(files.close(reader));

    // Each close puts its file under the name; the last one stays.
    EXPECT_TRUE(files.close(old_one));
    EXPECT_EQ(contents(c("AGAIN.DAT")),
              numbered_records(0, 20) + std::string(5 * kRecordSize, '\0') + as_text(filled('o')));
    EXPECT_TRUE(files.close(new_one));
    EXPECT_EQ(fs::file_size(c("AGAIN.DAT")), 0u);
    EXPECT_EQ(listing(c_folder()), std::set<std::string>{"AGAIN.DAT"});
}

TEST_F(DosFilesTest, AFileLeftOpenIsWrittenOnlyWhereItIsWrittenInPlace) {
    // What the run leaves open when it ends: a new file never takes its name
    // and an old one stays as it was, unless it is written in place (a file
    // with a second hard link), which gets its records at the end.
    struct Case {
        const char* what;
        bool old_file;
        bool linked;
        bool create;
        std::optional<std::string> after;  // LEFT.DAT's contents; nullopt: no such file
    };
    // The old file holds records 10 to 14 and the run writes records 0 to 2. Written in place
    // without a create, the first 384 bytes change and records 13 and 14 remain.
    const std::string old = numbered_records(10, 5);
    const std::vector<Case> cases{
        {"a new name created", false, false, true, std::nullopt},
        {"an old file created anew", true, false, true, old},
        {"an old file opened and written", true, false, false, old},
        {"a hard-linked file created anew", true, true, true, numbered_records(0, 3)},
        {"a hard-linked file opened and written", true, true, false, numbered_records(0, 3) + old.substr(384)},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        fs::remove_all(c_folder());
        fs::create_directory(c_folder());
        if (entry.old_file) put(c("LEFT.DAT"), old);
        // The second name lies outside drive C, so that the listing of the drive shows LEFT.DAT
        // alone in this case too.
        if (entry.linked) fs::create_hard_link(c("LEFT.DAT"), root_ / "link.dat");
        {
            // Nothing closes the block. The end of this scope destroys `files`, which stands for
            // the end of a run with files still open.
            DosFiles files(drives(), {});
            Fcb block = fcb("LEFT.DAT");
            ASSERT_TRUE(entry.create ? files.create(block) : files.open(block));
            for (block.random_record = 0; block.random_record < 3; ++block.random_record) {
                ASSERT_TRUE(files.random_write(block, numbered(block.random_record)));
            }
        }
        EXPECT_TRUE(temporaries(c_folder()).empty()) << "the abandoned copy is deleted";
        if (entry.after) {
            EXPECT_EQ(listing(c_folder()), std::set<std::string>{"LEFT.DAT"});
            EXPECT_EQ(contents(c("LEFT.DAT")), *entry.after);
        } else {
            EXPECT_TRUE(listing(c_folder()).empty());
        }
        if (entry.linked) {
            EXPECT_EQ(contents(root_ / "link.dat"), contents(c("LEFT.DAT"))) << "one file, two names";
        }
        // The link is outside the folder that the loop clears, so it must go separately or the
        // next linked case could not make it. In the cases without a link this call finds nothing
        // and does no harm.
        fs::remove(root_ / "link.dat");
    }
}

// A termination signal that comes after the last write, just before the
// close would put the new file under its name: the close ends the run with
// 128 + N, as the next service would, and the old file stays. Before, the
// close failed and the run went on to tell of a disk error that never was.
TEST_F(DosFilesTest, ASignalBeforeTheCloseEndsTheRunAndKeepsTheOldFile) {
    const std::string old = numbered_records(10, 5);
    for (const bool create : {true, false}) {
        SCOPED_TRACE(create ? "created anew" : "opened and written");
        put(c("LEFT.DAT"), old);
        // The handlers must be in place before the raise. With the default action SIGTERM would
        // end the test program itself instead of being noted for the next service.
        const stop_signals::Handlers handlers;
        DosFiles files(drives(), {});
        Fcb block = fcb("LEFT.DAT");
        ASSERT_TRUE(create ? files.create(block) : files.open(block));
        block.random_record = 0;
        ASSERT_TRUE(files.random_write(block, filled('w')));
        ASSERT_EQ(std::raise(SIGTERM), 0);
        // Starting from 0 makes the check below fail if the close returns normally, whatever it
        // returns. SIGTERM is 15, so the status wanted is 143.
        int status = 0;
        try {
            static_cast<void>(files.close(block));
        } catch (const ProgramTermination& end) {
            status = end.status;
        }
        // The noted signal would otherwise outlast this round and end the first file service of
        // the next one.
        stop_signals::clear();
        EXPECT_EQ(status, 128 + SIGTERM);
        EXPECT_EQ(contents(c("LEFT.DAT")), old);
        // `files` still exists here, so it is the interrupted close that has deleted the copy and
        // not the destructor.
        EXPECT_TRUE(temporaries(c_folder()).empty()) << "the abandoned copy is deleted";
    }
}

// --- names -----------------------------------------------------------------

TEST_F(DosFilesTest, WildcardsTakeTheFirstHostNameInByteOrder) {
    // Byte order puts "a0.txt" after "B1.TXT" although A0 would come first
    // by DOS name.
    for (const char* name : {"B1.TXT", "A2.TXT", "A1.TXT", "a0.txt", "AB"}) put(c(name), name);
    DosFiles files(drives(), {});

    // Each file holds its own host name, so the text read back tells which of the matching files
    // was opened.
    Fcb opened = fcb("A?.TXT");
    ASSERT_TRUE(files.open(opened));
    EXPECT_EQ(read_through(files, opened), "A1.TXT");

    const std::vector<std::pair<std::string_view, std::string_view>> searches{
        {"A?.TXT", "A1.TXT"},
        {"??.TXT", "A1.TXT"},
        {"B?.???", "B1.TXT"},
        {"A0.TXT", "A0.TXT"},
        {"a0.txt", "A0.TXT"},
        {"A1??????.???", "A1.TXT"},
        {"????????.???", "A1.TXT"},
        {"AB??????.???", "AB"},
        {"AB", "AB"},
        {"A?.TX", ""},
        {"A.TXT", ""},
        {"A??.TXT", "A1.TXT"},
    };
    for (const auto& [pattern, expected] : searches) {
        FcbFileName found;
        const bool any = files.search_first(fcb(pattern, kDriveC), found);
        if (expected.empty()) {
            EXPECT_FALSE(any) << pattern;
        } else {
            ASSERT_TRUE(any) << pattern;
            EXPECT_EQ(found, fcb_name(expected, kDriveC)) << pattern;
        }
    }
}

TEST_F(DosFilesTest, UpperCaseHostNameWinsOverItsLowerCaseTwin) {
    // A name in lower case is found when nothing else fits. The three readme files can exist side
    // by side only on a host file system that tells upper and lower case apart.
    put(c("config.sys"), "lower only");
    put(c("readme.txt"), "lower");
    put(c("README.TXT"), "upper");
    put(c("ReadMe.Txt"), "mixed");
    DosFiles files(drives(), {});

    Fcb config = fcb("CONFIG.SYS");
    ASSERT_TRUE(files.open(config));
    EXPECT_EQ(read_through(files, config), "lower only");

    Fcb readme = fcb("README.TXT");
    ASSERT_TRUE(files.open(readme));
    EXPECT_EQ(read_through(files, readme), "upper");
}

TEST_F(DosFilesTest, CreateReplacesTheDesignatedFileUnderItsOwnName) {
    put(c("notes.txt"), std::string(300, 'n'));
    DosFiles files(drives(), {});
    Fcb block = fcb("NOTES.TXT");
    ASSERT_TRUE(files.create(block));
    EXPECT_EQ(block.file_size, 0u);
    block.random_record = 0;
    ASSERT_TRUE(files.random_write(block, filled('w')));
    // Until the close the new bytes are in a temporary file, no DOS name.
    EXPECT_EQ(contents(c("notes.txt")), std::string(300, 'n'));
    EXPECT_EQ(temporaries(c_folder()).size(), 1u);
    EXPECT_EQ(listing(c_folder()).size(), 2u);
    // The temporary file is in the folder at this moment, but a pattern that matches every DOS
    // name must still report only NOTES.TXT.
    FcbFileName found;
    ASSERT_TRUE(files.search_first(fcb("????????.???"), found));
    EXPECT_EQ(found, fcb_name("NOTES.TXT"));
    ASSERT_TRUE(files.close(block));
    EXPECT_EQ(listing(c_folder()), std::set<std::string>{"notes.txt"});
    EXPECT_EQ(contents(c("notes.txt")), as_text(filled('w')));

    Fcb fresh = fcb("fresh.doc");  // lower-case FCB bytes still make an upper-case name
    ASSERT_TRUE(files.create(fresh));
    Fcb probe = fcb("FRESH.DOC");
    EXPECT_FALSE(files.open(probe)) << "no file has the name before the close";
    // No record was written, yet the close of a created file must still bring the name into being,
    // with 0 bytes.
    ASSERT_TRUE(files.close(fresh));
    EXPECT_EQ(listing(c_folder()), (std::set<std::string>{"notes.txt", "FRESH.DOC"}));
    EXPECT_EQ(fs::file_size(c("FRESH.DOC")), 0u);
}

TEST_F(DosFilesTest, OnlyRegularFilesWithDosNamesAreVisible) {
    struct Case {
        std::string host_name;
        enum Kind { file, folder, dangling_link, fifo, link_to_file } kind;
        std::string_view designating_name;  // what an FCB might call it
        bool visible;
    };
    // The designating name is the nearest thing an FCB can hold. LONGNAME1 has 9 characters and
    // README.TEXT a type of 4, so the table asks for them cut to 8 and 3: a long host name must
    // not answer to its shortened form.
    const std::vector<Case> cases{
        {"LONGNAME1.TXT", Case::file, "LONGNAME.TXT", false},
        {"README.TEXT", Case::file, "README.TEX", false},
        {"A.B.C", Case::file, "A.B", false},
        {"NAME.", Case::file, "NAME", false},
        {".PROFILE", Case::file, "????????.???", false},
        {"has space.txt", Case::file, "????????.???", false},
        {"A+B.TXT", Case::file, "????????.???", false},
        {"CAF\xC3\x89.TXT", Case::file, "????????.???", false},
        {"DIR.TXT", Case::folder, "DIR.TXT", false},
        {"DANGLE.TXT", Case::dangling_link, "DANGLE.TXT", false},
        {"PIPE.TXT", Case::fifo, "PIPE.TXT", false},
        {"$#&@!%().-{}", Case::file, "$#&@!%().-{}", true},
        {"'`_9.z", Case::file, "'`_9.Z", true},
        {"LINKED.TXT", Case::link_to_file, "LINKED.TXT", true},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.host_name);
        fs::remove_all(c_folder());
        fs::create_directory(c_folder());
        const fs::path path = c(entry.host_name);
        switch (entry.kind) {
        case Case::file: put(path, "data"); break;
        case Case::folder: fs::create_directory(path); break;
        case Case::dangling_link: fs::create_symlink(root_ / "nowhere", path); break;
        case Case::fifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
        case Case::link_to_file:
            // The target lies outside the drive's folder, so the link is the only entry there that
            // could be found.
            put(root_ / "target", "data");
            fs::create_symlink(root_ / "target", path);
            break;
        }
        DosFiles files(drives(), {});
        Fcb block = fcb(entry.designating_name);
        FcbFileName found;
        // Search, size and open must agree on what is visible. A file that one of them finds and
        // another does not would break callers that look first and open afterwards.
        EXPECT_EQ(files.search_first(block, found), entry.visible);
        EXPECT_EQ(files.file_size(block), entry.visible);
        EXPECT_EQ(files.open(block), entry.visible);
        if (entry.visible) {
            EXPECT_EQ(read_through(files, block), "data");
        }
    }
}

// --- create, delete, rename: never more than the one file ------------------

TEST_F(DosFilesTest, CreateDeleteAndRenameRefuseWildcards) {
    put(c("A1.TXT"), "one");
    put(c("A2.TXT"), "two");
    DosFiles files(drives(), {});
    // The pattern fits both files, so a service that took the first match would act on A1.TXT. The
    // fourth call has an exact source and a wildcard only in the new name, which is refused as
    // well.
    Fcb pattern = fcb("A?.TXT");
    EXPECT_FALSE(files.create(pattern));
    EXPECT_FALSE(files.remove(pattern));
    EXPECT_FALSE(files.rename(pattern, fcb_name("B.TXT")));
    EXPECT_FALSE(files.rename(fcb("A1.TXT"), fcb_name("B?.TXT")));
    EXPECT_EQ(listing(c_folder()), (std::set<std::string>{"A1.TXT", "A2.TXT"}));
    EXPECT_EQ(contents(c("A1.TXT")), "one");
    EXPECT_EQ(contents(c("A2.TXT")), "two");
}

TEST_F(DosFilesTest, DeleteRemovesOnlyTheOneDesignatedFile) {
    put(c("NOTE.TXT"), "upper");
    put(c("note.txt"), "lower");
    put(c("NOTE.BAK"), "backup");
    DosFiles files(drives(), {});
    const Fcb note = fcb("NOTE.TXT");
    // With both spellings present the first call takes the upper-case one, the second the twin
    // that is left, and the third finds nothing. NOTE.BAK, which differs only in type, must
    // survive all three.
    ASSERT_TRUE(files.remove(note));
    EXPECT_EQ(listing(c_folder()), (std::set<std::string>{"note.txt", "NOTE.BAK"}));
    ASSERT_TRUE(files.remove(note));
    EXPECT_EQ(listing(c_folder()), std::set<std::string>{"NOTE.BAK"});
    EXPECT_FALSE(files.remove(note));
}

TEST_F(DosFilesTest, DeleteOfASymlinkRemovesTheLinkNotItsTarget) {
    put(root_ / "outside.txt", "keep me");
    fs::create_symlink(root_ / "outside.txt", c("LINK.TXT"));
    DosFiles files(drives(), {});
    ASSERT_TRUE(files.remove(fcb("LINK.TXT")));
    EXPECT_TRUE(listing(c_folder()).empty());
    EXPECT_EQ(contents(root_ / "outside.txt"), "keep me");
}

TEST_F(DosFilesTest, CreateRefusesNamesThatAreNoDosNames) {
    // Raw name and type fields; none may reach a host path.
    const std::vector<std::pair<std::string, std::string>> names{
        {"../ETC  ", "   "},    {"..      ", "   "},  {"A/B     ", "TXT"},
        {"        ", "TXT"},    {" ABC    ", "TXT"},  {"AB CD   ", "TXT"},
        {"A.B     ", "TXT"},    {"AB\\C    ", "TXT"}, {std::string("AB\0C    ", 8), "TXT"},
        {"AB\xE5     ", "TXT"}, {"ABC     ", "T T"},  {"ABC     ", " TX"},
        {"ABC*    ", "TXT"},    {"ABC     ", "T/X"},
    };
    put(c("KEEP.TXT"), "keep");
    DosFiles files(drives(), {});
    for (const auto& [name, type] : names) {
        Fcb block;
        // The raw fields are filled directly, because fcb_name() would split a text like "A.B" at
        // its point. Each name in the table must be 8 bytes long and each type 3; the one with a
        // zero byte inside gives its length explicitly, as the literal would end there otherwise.
        std::copy_n(name.begin(), 8, block.file_name.name.begin());
        std::copy_n(type.begin(), 3, block.file_name.type.begin());
        EXPECT_FALSE(files.create(block)) << name << "." << type;
        EXPECT_FALSE(files.rename(fcb("KEEP.TXT"), block.file_name)) << name << "." << type;
    }
    EXPECT_EQ(listing(c_folder()), std::set<std::string>{"KEEP.TXT"});
    // The root holds only the drive's folder afterwards, so a name like "../ETC" has not climbed
    // out of it.
    EXPECT_EQ(listing(root_), std::set<std::string>{"c"});
}

TEST_F(DosFilesTest, RenameGivesTheUpperCaseNameAndNeverReplacesAnything) {
    put(c("old.txt"), "old");
    put(c("other.txt"), "other");
    fs::create_directory(c("DIR.TXT"));
    fs::create_symlink(root_ / "nowhere", c("DANGLE.TXT"));
    DosFiles files(drives(), {});
    // The new name is given in lower case and must still appear on the host as NEW.TXT, as it does
    // for a create.
    ASSERT_TRUE(files.rename(fcb("OLD.TXT"), fcb_name("new.txt")));
    EXPECT_EQ(contents(c("NEW.TXT")), "old");

    EXPECT_FALSE(files.rename(fcb("NEW.TXT"), fcb_name("OTHER.TXT")));  // designates other.txt
    EXPECT_FALSE(files.rename(fcb("NEW.TXT"), fcb_name("DIR.TXT")));    // invisible entries
    EXPECT_FALSE(files.rename(fcb("NEW.TXT"), fcb_name("DANGLE.TXT")));
    // A file renamed to its own name meets an existing file, which is itself, and is refused like
    // any other target that is taken.
    EXPECT_FALSE(files.rename(fcb("NEW.TXT"), fcb_name("NEW.TXT")));
    EXPECT_FALSE(files.rename(fcb("GONE.TXT"), fcb_name("ANY.TXT")));
    EXPECT_EQ(listing(c_folder()), (std::set<std::string>{"NEW.TXT", "other.txt", "DIR.TXT", "DANGLE.TXT"}));
    EXPECT_TRUE(fs::is_symlink(c("DANGLE.TXT")));
    EXPECT_EQ(contents(c("other.txt")), "other");
}

TEST_F(DosFilesTest, CreateNeverFollowsADanglingSymlinkOutOfTheFolder) {
    // The link is invisible as a DOS file, so a create could take the name for free. Opening it on
    // the host for creation would follow the link and make `escaped` outside the drive, so both
    // forms of create must refuse.
    fs::create_symlink(root_ / "escaped", c("OUT.TXT"));
    DosFiles files(drives(), {});
    Fcb block = fcb("OUT.TXT");
    EXPECT_FALSE(files.create(block));
    EXPECT_FALSE(files.handle_create("C:\\OUT.TXT"));
    EXPECT_FALSE(fs::exists(root_ / "escaped"));
}

// --- files written whole ---------------------------------------------------

TEST_F(DosFilesTest, AReplacementKeepsTheOldFilesPermissionBits) {
    // Each way of writing a file anew: a create, an FCB opened and written,
    // a handle opened and written, a handle created.
    const std::vector<std::pair<const char*, std::function<bool(DosFiles&)>>> writers{
        {"create",
         [](DosFiles& files) {
             // Each writer is a whole cycle of open, write and close. The && chain stops at the
             // first service that fails, and the false it gives ends the test at the assertion on
             // `write`.
             Fcb block = fcb("MODE.DAT");
             block.random_record = 0;
             return files.create(block) && files.random_write(block, filled('n')) && files.close(block);
         }},
        {"open",
         [](DosFiles& files) {
             Fcb block = fcb("MODE.DAT");
             block.random_record = 0;
             return files.open(block) && files.random_write(block, filled('n')) && files.close(block);
         }},
        {"handle open",
         [](DosFiles& files) {
             const std::optional<FileHandle> handle = files.handle_open("MODE.DAT", HandleAccess::read_write);
             return handle && files.handle_write(*handle, bytes_of("new")) && files.handle_close(*handle);
         }},
        {"handle create",
         [](DosFiles& files) {
             const std::optional<FileHandle> handle = files.handle_create("MODE.DAT");
             return handle && files.handle_write(*handle, bytes_of("new")) && files.handle_close(*handle);
         }},
    };
    // The third mode adds the set-group-ID bit, so a replacement that copied only the nine read,
    // write and execute bits would fail. All three let the owner write, which put() needs when the
    // next round fills the file again.
    for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                                 fs::perms::owner_all | fs::perms::group_read | fs::perms::others_exec,
                                 fs::perms::owner_read | fs::perms::owner_write | fs::perms::set_gid}) {
        for (const auto& [what, write] : writers) {
            SCOPED_TRACE(what);
            put(c("MODE.DAT"), "old");
            fs::permissions(c("MODE.DAT"), mode);
            struct stat before {};
            ASSERT_EQ(::stat(c("MODE.DAT").c_str(), &before), 0);
            DosFiles files(drives(), {});
            ASSERT_TRUE(write(files));
            struct stat after {};
            ASSERT_EQ(::stat(c("MODE.DAT").c_str(), &after), 0);
            // The old file still exists while its replacement is being written, so the two cannot
            // share an inode number. An equal number would mean that the old file had been written
            // in place.
            EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the name";
            EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
            EXPECT_NE(contents(c("MODE.DAT")), "old");
            EXPECT_EQ(listing(c_folder()), std::set<std::string>{"MODE.DAT"});
        }
    }
}

TEST_F(DosFilesTest, ASymlinkIsFollowedItsTargetReplacedAndTheLinkKept) {
    fs::create_directory(root_ / "elsewhere");
    const fs::path target = root_ / "elsewhere" / "real.dat";
    for (const bool relative : {false, true}) {
        for (const bool create : {false, true}) {
            SCOPED_TRACE(std::string(relative ? "relative" : "absolute") + (create ? " create" : " open"));
            put(target, numbered_records(0, 4));
            // This removes the link of the round before and not its target, and does nothing in
            // the first round. The line above has already given the target its four records again.
            fs::remove(c("LINK.DAT"));
            // The relative text is resolved from the folder that holds the link, drive C's, and
            // not from the working directory of the test.
            fs::create_symlink(relative ? fs::path("../elsewhere/real.dat") : target, c("LINK.DAT"));
            struct stat before {};
            ASSERT_EQ(::stat(target.c_str(), &before), 0);
            DosFiles files(drives(), {});
            Fcb block = fcb("LINK.DAT");
            ASSERT_TRUE(create ? files.create(block) : files.open(block));
            block.random_record = 1;
            ASSERT_TRUE(files.random_write(block, filled('w')));
            // The temporary file lies beside the target, not beside the link.
            EXPECT_EQ(temporaries(root_ / "elsewhere").size(), 1u);
            // The temporary file must be in the target's folder because a rename works only within
            // one file system, and a link may point into another.
            EXPECT_TRUE(temporaries(c_folder()).empty());
            EXPECT_EQ(contents(target), numbered_records(0, 4));
            ASSERT_TRUE(files.close(block));
            EXPECT_TRUE(fs::is_symlink(c("LINK.DAT")));
            EXPECT_EQ(fs::read_symlink(c("LINK.DAT")), relative ? fs::path("../elsewhere/real.dat") : target);
            struct stat after {};
            ASSERT_EQ(::stat(target.c_str(), &after), 0);
            EXPECT_NE(after.st_ino, before.st_ino);
            // Only record 1 is written. After a create record 0 is a gap of zeros and the file
            // ends at record 1; after an open records 0, 2 and 3 keep their old bytes.
            const std::string expected = create ? std::string(kRecordSize, '\0') + as_text(filled('w'))
                                                : as_text(numbered(0)) + as_text(filled('w')) + numbered_records(2, 2);
            EXPECT_EQ(contents(target), expected);
            EXPECT_EQ(listing(root_ / "elsewhere"), std::set<std::string>{"real.dat"});
            EXPECT_EQ(listing(c_folder()), std::set<std::string>{"LINK.DAT"});
        }
    }
}

TEST_F(DosFilesTest, AHardLinkedFileIsWrittenInPlace) {
    // Replacing it would cut it off from its other names: the file itself
    // is written, a create empties it, and every slot sees every record.
    put(c("LINKED.DAT"), numbered_records(0, 4));
    fs::create_hard_link(c("LINKED.DAT"), root_ / "other-name.dat");
    struct stat before {};
    ASSERT_EQ(::stat(c("LINKED.DAT").c_str(), &before), 0);
    DosFiles files(drives(), {});
    // The reader is opened while the file has four records and stays open through the create, so
    // that it can later show that both slots work on the same host file.
    Fcb reader = fcb("LINKED.DAT");
    ASSERT_TRUE(files.open(reader));
    Fcb out = fcb("LINKED.DAT");
    ASSERT_TRUE(files.create(out));
    EXPECT_EQ(fs::file_size(c("LINKED.DAT")), 0u) << "emptied at once, as before";
    for (out.random_record = 0; out.random_record < kLongRun; ++out.random_record) {
        ASSERT_TRUE(files.random_write(out, numbered(out.random_record))) << out.random_record;
    }
    Fcb probe = fcb("LINKED.DAT");
    ASSERT_TRUE(files.file_size(probe)) << "counts what is still buffered";
    EXPECT_EQ(probe.random_record, kLongRun);
    Record record{};
    // Record 4999 did not exist when the reader was opened, and the writer has not closed yet. The
    // read succeeds only if the writer's buffered records are taken into account.
    reader.random_record = kLongRun - 1;
    ASSERT_EQ(files.random_read(reader, record), RecordReadResult::ok) << "another slot sees the records";
    EXPECT_EQ(record, numbered(kLongRun - 1));
    EXPECT_TRUE(temporaries(c_folder()).empty());
    ASSERT_TRUE(files.close(out));
    ASSERT_TRUE(files.close(reader));
    struct stat after {};
    ASSERT_EQ(::stat(c("LINKED.DAT").c_str(), &after), 0);
    // The same inode with two names shows that nothing was renamed over the file.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(contents(root_ / "other-name.dat"), numbered_records(0, kLongRun));

    // A handle opened and written goes in place as well.
    const std::optional<FileHandle> handle = files.handle_open("LINKED.DAT", HandleAccess::read_write);
    ASSERT_TRUE(handle);
    ASSERT_TRUE(files.handle_write(*handle, bytes_of("in place")));
    EXPECT_EQ(contents(root_ / "other-name.dat").substr(0, 8), "in place") << "before the close";
    EXPECT_TRUE(files.handle_close(*handle));
    EXPECT_EQ(listing(c_folder()), std::set<std::string>{"LINKED.DAT"});
}

TEST_F(DosFilesTest, DiscardDropsWhatTheSlotWrote) {
    put(c("OLD.DAT"), numbered_records(0, 3));
    DosFiles files(drives(), {});
    Fcb created = fcb("OLD.DAT");
    ASSERT_TRUE(files.create(created));
    created.random_record = 0;
    ASSERT_TRUE(files.random_write(created, filled('c')));
    // A discard ends the slot like a close but keeps nothing of what was written. After it the
    // block no longer names an open file, so a second discard and a close both fail.
    EXPECT_TRUE(files.discard(created));
    EXPECT_FALSE(files.discard(created)) << "no longer open";
    EXPECT_FALSE(files.close(created));

    Fcb opened = fcb("OLD.DAT");
    ASSERT_TRUE(files.open(opened));
    opened.random_record = 1;
    ASSERT_TRUE(files.random_write(opened, filled('o')));
    EXPECT_TRUE(files.discard(opened));

    Fcb fresh = fcb("NEW.DAT");
    ASSERT_TRUE(files.create(fresh));
    // A created file that is discarded never gets its name, so NEW.DAT is missing from the listing
    // at the end.
    EXPECT_TRUE(files.discard(fresh));

    const std::optional<FileHandle> handle = files.handle_open("OLD.DAT", HandleAccess::read_write);
    ASSERT_TRUE(handle);
    ASSERT_TRUE(files.handle_write(*handle, bytes_of("h")));
    EXPECT_TRUE(files.handle_discard(*handle));
    EXPECT_FALSE(files.handle_discard(*handle));
    const std::optional<FileHandle> created_handle = files.handle_create("H.DAT");
    ASSERT_TRUE(created_handle);
    ASSERT_TRUE(files.handle_write(*created_handle, bytes_of("h")));
    EXPECT_TRUE(files.handle_discard(*created_handle));

    // Four slots have written to a file and dropped it by now, two through FCBs and two through
    // handles. One comparison of the bytes and one of the folder cover them all.
    EXPECT_EQ(contents(c("OLD.DAT")), numbered_records(0, 3));
    EXPECT_EQ(listing(c_folder()), std::set<std::string>{"OLD.DAT"});
}

// --- drives ----------------------------------------------------------------

TEST_F(DosFilesTest, ADriveNeitherMappedNorCurrentHasNoDisk) {
    put(c("FILE.TXT"), "c");
    DosFiles files(drives(), {});
    // D has no folder in the map and C is the current drive, so nothing stands for D. Each service
    // must fail by itself, and same_file() must say no even to a block compared with itself.
    Fcb block = fcb("FILE.TXT", kDriveD);
    FcbFileName found;
    EXPECT_FALSE(files.open(block));
    EXPECT_FALSE(files.create(block));
    EXPECT_FALSE(files.search_first(block, found));
    EXPECT_FALSE(files.file_size(block));
    EXPECT_FALSE(files.remove(block));
    EXPECT_FALSE(files.rename(block, fcb_name("OTHER.TXT")));
    EXPECT_FALSE(files.same_file(block, block));
    EXPECT_FALSE(files.handle_open("D:\\FILE.TXT", HandleAccess::read));
    EXPECT_FALSE(files.handle_create("D:\\FILE.TXT"));
    EXPECT_EQ(listing(root_), std::set<std::string>{"c"});
}

TEST_F(DosFilesTest, DriveBytesGoUpToSixteen) {
    fs::create_directory(root_ / "p");
    put(root_ / "p" / "FILE.TXT", "on p");
    DriveMap map = drives();
    // Index 15 is P, the last of the sixteen drives, and its drive byte is 16. A byte of 17 would
    // ask for folders[16], beyond P, so it must be refused like 255 at the far end.
    map.folders[15] = (root_ / "p").string();
    DosFiles files(map, {});

    Fcb on_p = fcb("FILE.TXT", 16);
    ASSERT_TRUE(files.open(on_p));
    EXPECT_EQ(read_through(files, on_p), "on p");
    for (const std::uint8_t drive : {17, 18, 255}) {
        Fcb beyond = fcb("FILE.TXT", drive);
        FcbFileName found;
        EXPECT_FALSE(files.open(beyond)) << int{drive};
        EXPECT_FALSE(files.create(beyond)) << int{drive};
        EXPECT_FALSE(files.search_first(beyond, found)) << int{drive};
    }
}

TEST_F(DosFilesTest, AnUnmappedCurrentDriveIsTheWorkingDirectory) {
    put(c("HERE.TXT"), "here");
    // The working directory belongs to the whole process, so the test changes it only in a child.
    // The codes 10 and 11 mean that the preparation failed; 1 to 3 name the open that went wrong.
    const int code = exit_code_in_child([&] {
        if (chdir(c_folder().c_str()) != 0) return 10;
        DriveMap map;  // nothing mapped; D is current
        map.current_drive = 3;
        DosFiles files(map, {});
        // The second change of directory comes after the constructor. The drive must stay with the
        // folder that was current at that time, because HERE.TXT is not in the new one.
        if (chdir(root_.c_str()) != 0) return 11;  // resolved at construction
        Fcb current = fcb("HERE.TXT", 0);
        Fcb by_letter = fcb("HERE.TXT", kDriveD);
        Fcb other = fcb("HERE.TXT", kDriveC);
        if (!files.open(current)) return 1;
        if (!files.open(by_letter)) return 2;
        if (files.open(other)) return 3;
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// --- the open file table ---------------------------------------------------

TEST_F(DosFilesTest, AStaleOrForgedFcbNamesNoOpenFile) {
    put(c("A.TXT"), "aaaa");
    put(c("B.TXT"), "bbbb");
    DosFiles files(drives(), {});
    Fcb first = fcb("A.TXT");
    ASSERT_TRUE(files.open(first));
    // The copy is taken while the file is open, so it keeps the reserved bytes by which the table
    // knows the slot. The close cannot change this copy, and only the table can tell that it is
    // out of date.
    const Fcb stale = first;
    ASSERT_TRUE(files.close(first));
    Fcb second = fcb("B.TXT");
    ASSERT_TRUE(files.open(second));  // very likely the slot A had

    // Four ways to be wrong: a block closed since, one never opened with its reserved bytes all
    // 0xFF, and two copies of a valid block with a single bit changed, in the slot and in the
    // generation. The generation lets a slot used again refuse the block of its former file.
    std::vector<Fcb> forged{stale, fcb("B.TXT"), second, second};
    forged[1].reserved.fill(0xFF);
    forged[2].reserved[1] ^= 1;  // another slot
    forged[3].reserved[2] ^= 1;  // another generation
    for (Fcb& block : forged) {
        Record record = filled(0xEE);
        EXPECT_EQ(files.random_read(block, record), RecordReadResult::end_of_file);
        EXPECT_FALSE(files.random_write(block, record));
        EXPECT_FALSE(files.close(block));
    }
    // `second` must still read its whole file after the refused calls. Had one of the forged
    // closes reached its slot, the text would come out empty.
    EXPECT_EQ(read_through(files, second), "bbbb");
    EXPECT_EQ(contents(c("B.TXT")), "bbbb");
    EXPECT_FALSE(files.close(first)) << "closed twice";
    EXPECT_FALSE(files.handle_close(5)) << "an FCB's slot is no handle";
    EXPECT_EQ(read_through(files, second), "bbbb");
}

TEST_F(DosFilesTest, TheTableHoldsAFixedNumberOfOpenFiles) {
    put(c("F.TXT"), "f");
    DosFiles files(drives(), {});
    std::vector<Fcb> blocks(DosFiles::kOpenFileSlots, fcb("F.TXT"));
    for (Fcb& block : blocks) ASSERT_TRUE(files.open(block));
    Fcb one_more = fcb("F.TXT");
    EXPECT_FALSE(files.open(one_more));
    // FCBs and handles draw on the same table, so a handle cannot be opened either when FCBs have
    // filled it. One close is enough for the next open to succeed.
    EXPECT_FALSE(files.handle_open("F.TXT", HandleAccess::read));
    ASSERT_TRUE(files.close(blocks[3]));
    EXPECT_TRUE(files.open(one_more));
}

TEST_F(DosFilesTest, AReadOnlyHostFileOpensForReadingOnly) {
    put(c("LOCKED.TXT"), "locked");
    fs::permissions(c("LOCKED.TXT"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The temporary folder was made for its owner alone. The execute bit lets another user pass
    // through it to drive C, which the child needs after giving up root.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::others_exec);
    const int code = exit_code_in_child([&] {
        // Root may write any file: become nobody.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 10;
        DosFiles files(drives(), {});
        Fcb block = fcb("LOCKED.TXT");
        if (!files.open(block)) return 1;
        if (read_through(files, block) != "locked") return 2;
        block.random_record = 0;
        // The open succeeds and only the write is refused. An ordinary user who owns the folder
        // could still rename a new file over this one, so the refusal has to come from the
        // permission bits of the file itself.
        if (files.random_write(block, filled('w'))) return 3;
        Fcb again = fcb("LOCKED.TXT");
        if (files.create(again)) return 4;
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(contents(c("LOCKED.TXT")), "locked");
}

// --- same file -------------------------------------------------------------

TEST_F(DosFilesTest, SameFileSeesThroughSymlinksCaseAndDrives) {
    put(c("real.txt"), "real");
    put(c("OTHER.TXT"), "real");
    fs::create_symlink("real.txt", c("LINK.TXT"));
    // Drive D is a link to C's folder, so the same file can be reached by two paths that differ as
    // texts. OTHER.TXT has the same contents but is another file, so equal bytes must not count.
    fs::create_directory_symlink(c_folder(), root_ / "d");
    DriveMap map = drives();
    map.folders[3] = (root_ / "d").string();
    DosFiles files(map, {});

    const Fcb real = fcb("REAL.TXT", kDriveC);
    EXPECT_TRUE(files.same_file(real, fcb("LINK.TXT", kDriveC)));
    EXPECT_TRUE(files.same_file(real, fcb("REAL.TXT", kDriveD)));
    EXPECT_TRUE(files.same_file(real, fcb("REAL.TXT", 0)));
    EXPECT_FALSE(files.same_file(real, fcb("OTHER.TXT", kDriveC)));
    EXPECT_FALSE(files.same_file(real, fcb("GONE.TXT", kDriveC)));
    // Two names of nothing are not the same file, even when they are the same name.
    EXPECT_FALSE(files.same_file(fcb("GONE.TXT"), fcb("GONE.TXT")));
}

// --- the help file ---------------------------------------------------------

TEST_F(DosFilesTest, TheBundledHelpFileStandsInOnTheCurrentDriveOnly) {
    fs::create_directory(root_ / "share");
    fs::create_directory(root_ / "d");
    put(root_ / "share" / "QXINSTAL.OVR", "bundled");
    DriveMap map = drives();
    map.folders[3] = (root_ / "d").string();
    map.bundled_file = BundledFile{fcb("QXINSTAL.OVR").file_name, (root_ / "share" / "QXINSTAL.OVR").string()};

    struct Case {
        std::string_view name;
        std::uint8_t drive;
        std::string_view expected;  // empty: the open fails
    };
    // The bundled copy answers only to its exact name on the current drive, given as 0 or by its
    // letter. A pattern does not bring it in, although it would match, and neither does drive D,
    // which is mapped but not current.
    const std::vector<Case> cases{
        {"QXINSTAL.OVR", 0, "bundled"}, {"QXINSTAL.OVR", kDriveC, "bundled"}, {"QXINSTAL.OVR", kDriveD, ""},
        {"QXINSTA?.OVR", 0, ""},        {"QXINSTAL.OV?", kDriveC, ""},        {"QXINSTAL.TXT", 0, ""},
    };
    for (const Case& entry : cases) {
        DosFiles files(map, {});
        Fcb block = fcb(entry.name, entry.drive);
        const bool opened = files.open(block);
        ASSERT_EQ(opened, !entry.expected.empty()) << entry.name << " " << int{entry.drive};
        if (opened) {
            EXPECT_EQ(read_through(files, block), entry.expected);
        }
    }

    DosFiles files(map, {});
    Fcb bundled = fcb("QXINSTAL.OVR");
    ASSERT_TRUE(files.open(bundled));
    bundled.random_record = 0;
    EXPECT_FALSE(files.random_write(bundled, filled('w'))) << "the bundled copy is read-only";
    EXPECT_EQ(contents(root_ / "share" / "QXINSTAL.OVR"), "bundled");

    // A file of the name in the drive's folder goes before the bundled one, in lower case too.
    put(c("qxinstal.ovr"), "own");
    Fcb own = fcb("QXINSTAL.OVR");
    ASSERT_TRUE(files.open(own));
    EXPECT_EQ(read_through(files, own), "own");

    map.bundled_file.reset();
    fs::remove(c("qxinstal.ovr"));
    DosFiles without(map, {});
    Fcb none = fcb("QXINSTAL.OVR");
    EXPECT_FALSE(without.open(none));
}

// --- handle services -------------------------------------------------------

TEST_F(DosFilesTest, HandleServicesUpdateConfigSys) {
    put(c("config.sys"), "FILES=8\r\n");
    DosFiles files(drives(), {});
    const std::optional<FileHandle> handle = files.handle_open("C:\\CONFIG.SYS", HandleAccess::read_write);
    ASSERT_TRUE(handle);
    std::array<std::uint8_t, 1024> buffer{};
    // "FILES=8" with its line end is 9 bytes, so a read of 1024 gives less than was asked for and
    // no error. The next read gives 0, which is still a value and differs from the empty result of
    // a failed read.
    EXPECT_EQ(files.handle_read(*handle, buffer), 9u);
    EXPECT_EQ(files.handle_read(*handle, buffer), 0u) << "0 at the end";
    EXPECT_EQ(files.handle_seek(*handle, 0, SeekOrigin::start), 0u);
    // The new text is 11 bytes long, 10 of the line and the 0x1A, and covers all 9 old ones. From
    // the end at 11 a step of -3 leads to 8, and -100 from there would lie before the start, so it
    // is refused.
    EXPECT_TRUE(files.handle_write(*handle, bytes_of("FILES=20\r\n\x1A")));
    EXPECT_EQ(files.handle_seek(*handle, 0, SeekOrigin::end), 11u);
    EXPECT_EQ(files.handle_seek(*handle, -3, SeekOrigin::current), 8u);
    EXPECT_FALSE(files.handle_seek(*handle, -100, SeekOrigin::current));
    EXPECT_TRUE(files.handle_close(*handle));
    EXPECT_FALSE(files.handle_close(*handle));
    EXPECT_FALSE(files.handle_read(*handle, buffer));
    EXPECT_EQ(listing(c_folder()), std::set<std::string>{"config.sys"});
    EXPECT_EQ(contents(c("config.sys")), "FILES=20\r\n\x1A");
}

TEST_F(DosFilesTest, HandleCreateAndAccessModes) {
    DosFiles files(drives(), {});
    const std::optional<FileHandle> created = files.handle_create("c:\\config.sys");
    ASSERT_TRUE(created);
    EXPECT_TRUE(files.handle_write(*created, bytes_of("FILES=20\r\n\x1A")));
    EXPECT_TRUE(files.handle_close(*created));
    EXPECT_EQ(listing(c_folder()), std::set<std::string>{"CONFIG.SYS"});

    std::array<std::uint8_t, 16> buffer{};
    const std::optional<FileHandle> reader = files.handle_open("C:\\CONFIG.SYS", HandleAccess::read);
    ASSERT_TRUE(reader);
    // A refused write also marks the handle, which is why the close of this reader fails further
    // down even though its reads work.
    EXPECT_FALSE(files.handle_write(*reader, bytes_of("x")));
    const std::optional<FileHandle> writer = files.handle_open("C:\\CONFIG.SYS", HandleAccess::write);
    ASSERT_TRUE(writer);
    EXPECT_NE(*reader, *writer);
    EXPECT_FALSE(files.handle_read(*writer, buffer));
    EXPECT_EQ(files.handle_read(*reader, buffer), 11u);
    // A write-only handle writes into a copy of the old bytes, and still reads nothing.
    ASSERT_EQ(files.handle_seek(*writer, 6, SeekOrigin::start), 6u);
    // Position 6 is just behind "FILES=", so two bytes turn 20 into 30. The rest of the line must
    // come from the old file, as the handle wrote nothing else.
    EXPECT_TRUE(files.handle_write(*writer, bytes_of("30")));
    EXPECT_FALSE(files.handle_read(*writer, buffer));
    EXPECT_TRUE(files.handle_close(*writer));
    EXPECT_FALSE(files.handle_close(*reader)) << "a write through it failed";
    EXPECT_EQ(contents(c("CONFIG.SYS")), "FILES=30\r\n\x1A");

    // DOS keeps the numbers 0 to 4 for the standard devices, so they must not reach a file opened
    // here. A negative number and one far too large must be refused before they are used as an
    // index.
    for (const FileHandle bogus : {-1, 0, 4, 13, 1000}) {
        EXPECT_FALSE(files.handle_read(bogus, buffer)) << bogus;
        EXPECT_FALSE(files.handle_close(bogus)) << bogus;
    }
}

// Declared ahead because the next test needs a fault plan; the definition stands with the tests of
// the faults.
FaultPlan plan(std::string_view text);

TEST_F(DosFilesTest, CreateNewNeverTakesANameThatIsThere) {
    put(c("config.sys"), "kept");
    fs::create_directory(c("autoexec.bat"));  // a folder of the name, in another case
    fs::create_directory(c("NEW"));
    // The three refused calls count as creates too, so the call for OTHER.SYS is the fourth and
    // fails although its name is free. From then on every create of this object fails, and the
    // successful one below needs a new DosFiles without a plan.
    DosFiles files(drives(), plan("create=4"));
    EXPECT_FALSE(files.handle_create_new("C:\\CONFIG.SYS"));
    // A folder is not visible as a DOS file, so a lookup by name finds nothing here. The name is
    // taken on the host all the same, in another case, and create-new must see that.
    EXPECT_FALSE(files.handle_create_new("C:\\AUTOEXEC.BAT"));
    EXPECT_FALSE(files.handle_create_new("C:\\NEW?.SYS")) << "no wildcards";
    // The fourth create is the injected fault: create-new counts as a create.
    EXPECT_FALSE(files.handle_create_new("C:\\OTHER.SYS"));
    EXPECT_EQ(contents(c("config.sys")), "kept");
    EXPECT_EQ(listing(c_folder()), (std::set<std::string>{"config.sys", "autoexec.bat", "NEW"}));

    DosFiles fresh(drives(), {});
    const std::optional<FileHandle> created = fresh.handle_create_new("c:\\new.sys");
    ASSERT_TRUE(created);
    EXPECT_TRUE(fresh.handle_write(*created, bytes_of("new")));
    EXPECT_TRUE(fresh.handle_close(*created));
    EXPECT_EQ(contents(c("NEW.SYS")), "new");
    EXPECT_FALSE(fresh.handle_create_new("D:\\NEW.SYS")) << "no disk in D";
}

TEST_F(DosFilesTest, HandlePathsNameTheRootOfADriveOnly) {
    put(c("CONFIG.SYS"), "root");
    fs::create_directory(c("SUB"));
    put(c("SUB") / "CONFIG.SYS", "sub");
    // An accepted path is a bare name, with or without a drive letter and one backslash. Any
    // further separator is refused, so no path reaches SUB or climbs out by "..". The path with a
    // zero byte carries its length of 12, or the view would end at CONFIG.SYS and be accepted.
    const std::vector<std::pair<std::string_view, bool>> paths{
        {"C:\\CONFIG.SYS", true},
        {"C:CONFIG.SYS", true},
        {"\\CONFIG.SYS", true},
        {"CONFIG.SYS", true},
        {"c:\\config.sys", true},
        {"C:\\SUB\\CONFIG.SYS", false},
        {"SUB\\CONFIG.SYS", false},
        {"C:\\..\\c\\CONFIG.SYS", false},
        {"C:/CONFIG.SYS", false},
        {"C:\\\\CONFIG.SYS", false},
        {"C:\\CONFIG?.SYS", false},
        {"C:\\*.SYS", false},
        {"Q:\\CONFIG.SYS", false},
        {"CC:\\CONFIG.SYS", false},
        {"CONFIG.SYS ", false},
        {std::string_view("CONFIG.SYS\0X", 12), false},
        {"", false},
        {"C:", false},
        {"C:\\", false},
    };
    DosFiles files(drives(), {});
    for (const auto& [path, accepted] : paths) {
        const std::optional<FileHandle> opened = files.handle_open(path, HandleAccess::read);
        EXPECT_EQ(opened.has_value(), accepted) << path;
        if (opened) {
            std::array<std::uint8_t, 16> buffer{};
            // The file in the root holds 4 bytes and the one in SUB only 3, so the count also
            // shows which of the two was opened.
            EXPECT_EQ(files.handle_read(*opened, buffer), 4u) << path;
            EXPECT_TRUE(files.handle_close(*opened));
        } else {
            EXPECT_FALSE(files.handle_create(path)) << path;
        }
    }
    EXPECT_EQ(listing(c_folder()), (std::set<std::string>{"CONFIG.SYS", "SUB"}));
    EXPECT_EQ(contents(c("SUB") / "CONFIG.SYS"), "sub");
}

// --- faults ----------------------------------------------------------------

FaultPlan plan(std::string_view text) {
    // A text that does not parse is reported as a failure, and the test goes on with an empty plan
    // instead of taking the value of an empty optional.
    const std::optional<FaultPlan> parsed = FaultPlan::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(FaultPlan{});
}

TEST_F(DosFilesTest, InjectedWriteFaultIsAFullDiskFromTheNthWriteOn) {
    put(c("OUT.DAT"), "old");
    // Writes are counted over the whole object: record 0 is the first, the handle's text the
    // second, and record 1 the third, which fails. Every write after it fails as well, even the
    // one to record 0, which had worked before.
    DosFiles files(drives(), plan("write=3"));
    Fcb block = fcb("OUT.DAT");
    ASSERT_TRUE(files.create(block));
    block.random_record = 0;
    EXPECT_TRUE(files.random_write(block, filled('1')));
    const std::optional<FileHandle> handle = files.handle_create("C:\\H.TXT");
    ASSERT_TRUE(handle);
    EXPECT_TRUE(files.handle_write(*handle, bytes_of("handle")));  // the second write
    block.random_record = 1;
    EXPECT_FALSE(files.random_write(block, filled('3')));
    EXPECT_FALSE(files.handle_write(*handle, bytes_of("more")));
    block.random_record = 0;
    EXPECT_FALSE(files.random_write(block, filled('5')));
    // A file whose write failed takes nothing at its close, which fails; a
    // file that writes nothing more is no victim of the full disk.
    const std::optional<FileHandle> empty = files.handle_create("C:\\EMPTY.TXT");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(files.close(block));
    EXPECT_FALSE(files.handle_close(*handle));
    EXPECT_TRUE(files.handle_close(*empty));
    EXPECT_EQ(contents(c("OUT.DAT")), "old");
    // OUT.DAT keeps its old bytes and H.TXT never appears, since both had a failed write.
    // EMPTY.TXT wrote nothing, so its close may give it its name.
    EXPECT_EQ(listing(c_folder()), (std::set<std::string>{"OUT.DAT", "EMPTY.TXT"}));
    EXPECT_EQ(fs::file_size(c("EMPTY.TXT")), 0u);
}

TEST_F(DosFilesTest, InjectedWriteFaultFailsAtItsCallPastAWholeBuffer) {
    // A replacement is dropped whole; a file written in place (it has a
    // second hard link) holds every record before the failing one.
    constexpr std::uint32_t kFailing = kLongRun - 100;
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "in place" : "replaced");
        fs::remove_all(c_folder());
        fs::create_directory(c_folder());
        put(c("OUT.DAT"), "old");
        if (linked) fs::create_hard_link(c("OUT.DAT"), c("link"));
        DosFiles files(drives(), plan("write=" + std::to_string(kFailing)));
        Fcb block = fcb("OUT.DAT");
        ASSERT_TRUE(files.create(block));
        // With kFailing at 4900 the loop writes records 0 to 4899 - 1, which is 4899 calls that
        // succeed. The 4900th call must fail at once, although the records before it are partly
        // still buffered, so the caller learns of the fault at the right record.
        for (block.random_record = 0; block.random_record < kFailing - 1; ++block.random_record) {
            ASSERT_TRUE(files.random_write(block, numbered(block.random_record))) << block.random_record;
        }
        EXPECT_FALSE(files.random_write(block, numbered(block.random_record)));
        ++block.random_record;
        EXPECT_FALSE(files.random_write(block, numbered(block.random_record)));
        // A refused write must not count in the size: 4899 records are 627,072 bytes.
        EXPECT_EQ(block.file_size, (kFailing - 1) * kRecordSize);
        EXPECT_FALSE(files.close(block));
        EXPECT_EQ(contents(c("OUT.DAT")), linked ? numbered_records(0, kFailing - 1) : "old");
        EXPECT_TRUE(temporaries(c_folder()).empty());
    }
}

TEST_F(DosFilesTest, InjectedOpenFaultCountsBothForms) {
    put(c("A.TXT"), "a");
    DosFiles files(drives(), plan("open=2"));
    Fcb block = fcb("A.TXT");
    // The first open uses up the one call that may succeed. The second is made through a handle
    // and the third through an FCB again, and both fail, so the two forms share one count.
    EXPECT_TRUE(files.open(block));
    EXPECT_FALSE(files.handle_open("A.TXT", HandleAccess::read));
    Fcb again = fcb("A.TXT");
    EXPECT_FALSE(files.open(again));
    Fcb created = fcb("B.TXT");
    EXPECT_TRUE(files.create(created)) << "only opens fail";
}

TEST_F(DosFilesTest, InjectedFaultsOfTheOtherServices) {
    put(c("A.TXT"), "aaaa");
    DosFiles files(drives(), plan("read=1,create=1,delete=1,rename=1"));
    Fcb block = fcb("A.TXT");
    ASSERT_TRUE(files.open(block));
    Record record = filled(0xEE);
    block.random_record = 0;
    // An FCB read has no result of its own for a failure, so the injected fault looks like the end
    // of the file. The handle read below can tell the two apart, as it gives no value at all.
    EXPECT_EQ(files.random_read(block, record), RecordReadResult::end_of_file);
    const std::optional<FileHandle> handle = files.handle_open("A.TXT", HandleAccess::read);
    ASSERT_TRUE(handle);
    EXPECT_FALSE(files.handle_read(*handle, record));
    Fcb created = fcb("NEW.TXT");
    EXPECT_FALSE(files.create(created));
    EXPECT_FALSE(files.handle_create("NEW.TXT"));
    EXPECT_FALSE(files.remove(block));
    EXPECT_FALSE(files.rename(block, fcb_name("B.TXT")));
    EXPECT_EQ(listing(c_folder()), std::set<std::string>{"A.TXT"});
    EXPECT_EQ(contents(c("A.TXT")), "aaaa");
}

TEST_F(DosFilesTest, AFailedCloseStillFreesItsSlot) {
    put(c("F.TXT"), "f");
    // Every close fails from the first on. If a failed close kept its slot, the table would still
    // be full and none of the opens in the last loop could succeed.
    DosFiles files(drives(), plan("close=1"));
    std::vector<Fcb> blocks(DosFiles::kOpenFileSlots, fcb("F.TXT"));
    for (Fcb& block : blocks) ASSERT_TRUE(files.open(block));
    for (Fcb& block : blocks) EXPECT_FALSE(files.close(block));
    for (Fcb& block : blocks) EXPECT_TRUE(files.open(block)) << "no slot leaked";
    Record record{};
    blocks[0].random_record = 0;
    EXPECT_EQ(files.random_read(blocks[0], record), RecordReadResult::partial);
}

TEST(FaultPlanParse, GoodAndMalformedTexts) {
    using Calls = std::array<std::uint32_t, kFileServiceCount>;  // open create close delete rename read write sync
    // The values follow the order in the comment above, and places not listed are 0, which means
    // that the service never fails. "open=007" is plain decimal, 4294967295 is the largest 32-bit
    // number, and an item for one file leaves the service's own count alone.
    const std::vector<std::pair<std::string_view, Calls>> good{
        {"", {}},
        {"open=2", {2, 0, 0, 0, 0, 0, 0}},
        {"write=3,read=1", {0, 0, 0, 0, 0, 1, 3}},
        {"delete=5", {0, 0, 0, 5, 0, 0, 0}},
        {"create=1,close=2,rename=4294967295", {0, 1, 2, 0, 4294967295u, 0, 0}},
        {"open=007", {7, 0, 0, 0, 0, 0, 0}},
        {"sync=2,write=1", {0, 0, 0, 0, 0, 0, 1, 2}},
        {"sync@QX.EXE=1,sync=3", {0, 0, 0, 0, 0, 0, 0, 3}},
    };
    for (const auto& [text, calls] : good) {
        const std::optional<FaultPlan> parsed = FaultPlan::parse(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(parsed->first_failing_call, calls) << text;
    }
    // Items of one file: the name upper-cased and blank-padded, in the order given.
    const std::optional<FaultPlan> per_file = FaultPlan::parse("read@qxprint.ovr=2,write=4,sync@CONFIG=1,read@A.B=3");
    ASSERT_TRUE(per_file);
    ASSERT_EQ(per_file->file_fault_count, 3u);
    EXPECT_EQ(per_file->file_faults[0], (FileFault{FileService::read, fcb_name("QXPRINT.OVR"), 2}));
    EXPECT_EQ(per_file->file_faults[1], (FileFault{FileService::sync, fcb_name("CONFIG"), 1}));
    EXPECT_EQ(per_file->file_faults[2], (FileFault{FileService::read, fcb_name("A.B"), 3}));
    EXPECT_EQ(per_file->first_failing_call[static_cast<std::size_t>(FileService::write)], 4u);
    // Calls count from 1, so 0 is refused in any spelling, and 4294967296 is one more than 32 bits
    // hold. Signs, blanks, capitals in the service name, empty items and repeated services are
    // refused too: a mistyped plan must not pass as one that injects nothing.
    const std::vector<std::string_view> malformed{
        ",",
        "open=2,",
        ",open=2",
        "open=2,,write=1",
        "open",
        "open=",
        "=2",
        "open=0",
        "open=00",
        "open=-1",
        "open=+1",
        "open=1x",
        "open= 1",
        " open=1",
        "open =1",
        "OPEN=1",
        "remove=1",
        "seek=1",
        "open=1=2",
        "open=1.5",
        "open=0x10",
        "open=4294967296",
        "open=1,open=2",
        "open=1;write=2",
        "SYNC=1",
        "flush=1",
        "read@=1",
        "@QX.EXE=1",
        "read@QX.EXE",
        "read@QX.EXE=0",
        "read@C:QX.EXE=1",
        "read@QX?.EXE=1",
        "read@QX.=1",
        "read@TOOLONGNAME.EXE=1",
        "read@QX.EXEC=1",
        "read@QX.EXE=1,read@qx.exe=2",
        "read @QX.EXE=1",
    };
    for (const std::string_view text : malformed) EXPECT_FALSE(FaultPlan::parse(text)) << text;

    std::string many;
    // The loop includes kMaxFileFaults itself, so it makes exactly one item more than the plan can
    // hold, each for a file of its own.
    for (std::size_t i = 0; i <= FaultPlan::kMaxFileFaults; ++i)
        many += (i ? ",read@F" : "read@F") + std::to_string(i) + "=1";
    EXPECT_FALSE(FaultPlan::parse(many)) << "more items of single files than the plan holds";
}

TEST_F(DosFilesTest, AFaultOfOneFileCountsOnlyTheCallsOnThatFile) {
    put(c("A.TXT"), std::string(256, 'a'));
    put(c("B.TXT"), std::string(256, 'b'));
    DosFiles files(drives(), plan("read@A.TXT=2,open@B.TXT=2,sync@A.TXT=1"));
    Fcb a = fcb("A.TXT");
    Fcb b = fcb("B.TXT");
    ASSERT_TRUE(files.open(b));
    // Opened through "?", the file is still A.TXT.
    Fcb a_by_pattern = fcb("?.TXT");
    // The fault goes by the file that was found and not by the pattern typed. This open counts for
    // A.TXT, so the reads through it use up A's count.
    ASSERT_TRUE(files.open(a_by_pattern));
    Record record{};
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(files.random_read(b, record), RecordReadResult::ok) << "B's reads are not A's";
    EXPECT_EQ(files.random_read(a_by_pattern, record), RecordReadResult::ok);
    EXPECT_EQ(files.random_read(a_by_pattern, record), RecordReadResult::end_of_file) << "A's second read";
    a.random_record = 1;
    ASSERT_TRUE(files.open(a)) << "opens of A are not B's";
    // The count belongs to the file and not to the slot: this is A's third read, though the first
    // through this FCB. The handle's read below is the fourth.
    EXPECT_EQ(files.random_read(a, record), RecordReadResult::end_of_file) << "and every later one";
    EXPECT_EQ(files.random_read(b, record), RecordReadResult::ok);
    const std::optional<FileHandle> handle = files.handle_open("C:\\A.TXT", HandleAccess::read);
    ASSERT_TRUE(handle);
    EXPECT_FALSE(files.handle_read(*handle, record)) << "handle reads count on the file too";
    EXPECT_FALSE(files.handle_commit(*handle));
    EXPECT_TRUE(files.commit(b));
    Fcb b_again = fcb("B.TXT");
    EXPECT_FALSE(files.open(b_again)) << "B's second open";
    // `a` had only a failed read, which takes nothing from the file, so its close succeeds. A
    // failed commit is remembered, and the close of the handle reports it.
    EXPECT_TRUE(files.close(a));
    EXPECT_FALSE(files.handle_close(*handle)) << "its commit failed";
    EXPECT_EQ(contents(c("A.TXT")), std::string(256, 'a'));
}

TEST_F(DosFilesTest, CommitWritesOutWhatIsBufferedAndReportsEarlierFailures) {
    // The fourth sync falls on the second commit of OUT.DAT: one for its first commit, one for the
    // handle's commit and one for the folder when H.TXT is closed.
    DosFiles files(drives(), plan("sync=4"));
    Fcb block = fcb("OUT.DAT");
    ASSERT_TRUE(files.create(block));
    for (block.random_record = 0; block.random_record < 3; ++block.random_record)
        ASSERT_TRUE(files.random_write(block, numbered(block.random_record)));
    EXPECT_TRUE(files.commit(block));
    const std::vector<fs::path> pending = temporaries(c_folder());
    ASSERT_EQ(pending.size(), 1u);
    // The close has not renamed the file yet, so the three records are looked for in its temporary
    // file. Without the commit they could still be in the buffer.
    EXPECT_EQ(contents(pending[0]), numbered_records(0, 3)) << "on the host before the close";
    const std::optional<FileHandle> handle = files.handle_create("C:\\H.TXT");
    ASSERT_TRUE(handle);
    EXPECT_TRUE(files.handle_write(*handle, bytes_of("h")));
    EXPECT_TRUE(files.handle_commit(*handle));
    EXPECT_TRUE(files.handle_close(*handle)) << "its folder's flush after the rename is the third sync";
    EXPECT_EQ(contents(c("H.TXT")), "h");
    EXPECT_FALSE(files.commit(block)) << "the fourth sync";
    EXPECT_FALSE(files.commit_folder(block.file_name));
    EXPECT_FALSE(files.close(block)) << "its commit failed";
    // The failed commit has spoiled OUT.DAT, so its close drops it, while H.TXT had taken its name
    // before the fault.
    EXPECT_EQ(listing(c_folder()), std::set<std::string>{"H.TXT"});
    EXPECT_FALSE(files.commit(block)) << "a closed FCB";

    DosFiles fresh(drives(), {});
    Fcb stale = block;
    EXPECT_FALSE(fresh.commit(stale)) << "an FCB that no slot knows";
    // ANY.DAT does not exist and need not: only the drive of the name matters, and its folder is
    // what gets flushed.
    EXPECT_TRUE(fresh.commit_folder(fcb_name("ANY.DAT")));
    EXPECT_FALSE(fresh.commit_folder(fcb_name("ANY.DAT", kDriveD))) << "no disk in D";
}

TEST_F(DosFilesTest, CommitFailsAfterAWriteOutFailedBefore) {
    // Records written behind go out only at the close or a commit; a
    // file-size limit makes that write-out fail, and the commit says so.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Writing past the limit raises SIGXFSZ, which ends a process by default. Ignored, it
        // leaves the write to fail with an error, and that error is what the test is about.
        std::signal(SIGXFSZ, SIG_IGN);
        // One record fits under this limit and four do not. The four writes below still succeed
        // because they are only buffered.
        const rlimit limit{kRecordSize, kRecordSize};
        setrlimit(RLIMIT_FSIZE, &limit);
        DosFiles files(drives(), {});
        Fcb block = fcb("BIG.DAT");
        if (!files.create(block)) _exit(2);
        for (block.random_record = 0; block.random_record < 4; ++block.random_record)
            if (!files.random_write(block, numbered(block.random_record))) _exit(3);
        const bool first = files.commit(block);
        // The second commit may have nothing new to write, but it must fail as well: a lost record
        // cannot be made good by asking again.
        const bool second = files.commit(block);
        _exit(!first && !second ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// --- a real file-size limit ------------------------------------------------

// Writes `records` numbered records in a row under a file-size limit; a
// failure must reach the caller at a write or at the close, and once a write
// has failed every later one fails too.
TEST_F(DosFilesTest, AFileSizeLimitFailsAWriteOrTheClose) {
    struct Case {
        rlim_t limit;
        std::uint32_t records;
        bool a_write_fails;  // the run is longer than what is written behind at once
    };
    // 8 records are 1024 bytes, just over the limit of 1000, and 20 are 2560; both still fit in
    // the buffer, so only the close can fail. The 640,000 bytes of the long run force a write-out
    // on the way, and there a write must report it.
    const std::vector<Case> cases{{1000, 8, false}, {1000, 20, false}, {200'000, kLongRun, true}};
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.records);
        fs::remove(c("BIG.DAT"));
        const int code = exit_code_in_child([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{entry.limit, entry.limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
            DosFiles files(drives(), {});
            Fcb block = fcb("BIG.DAT");
            if (!files.create(block)) return 11;
            bool failed = false;
            for (block.random_record = 0; block.random_record < entry.records; ++block.random_record) {
                const bool written = files.random_write(block, numbered(block.random_record));
                // A later record must not be accepted after one was lost, or the file would have a
                // hole that nobody was told of.
                if (failed && written) return 1;
                failed = failed || !written;
            }
            if (failed != entry.a_write_fails) return 2;
            // The close must fail in all three cases, also where a write has already reported the
            // error. In the two short runs it is the first sign of trouble that the caller gets.
            if (files.close(block)) return 3;
            return 0;
        });
        EXPECT_EQ(code, 0);
        // The failed file never takes its name, and its temporary file goes.
        EXPECT_TRUE(listing(c_folder()).empty());
    }
}

TEST_F(DosFilesTest, AFileSizeLimitFailsAHandleWrite) {
    const int code = exit_code_in_child([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        DosFiles files(drives(), {});
        const std::optional<FileHandle> handle = files.handle_create("C:\\LIMIT.TXT");
        if (!handle) return 11;
        // Unlike records, a handle's bytes are not held back until the close, so the error shows
        // at the write itself. The first 1000 bytes would fit, but a write that cannot store
        // everything counts as failed.
        if (files.handle_write(*handle, std::vector<std::uint8_t>(2000, 'h'))) return 1;
        if (files.handle_close(*handle)) return 2;
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(listing(c_folder()).empty()) << "neither the file nor its temporary one";
}

}  // namespace
}  // namespace qx::platform
