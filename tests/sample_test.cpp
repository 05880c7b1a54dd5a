// The sample-file maker: program files the installer accepts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "data/user_area_data.h"
#include "tests/temp_folder.h"
#include "tests/tool_process.h"

namespace {

using qx::testing::TempFolder;
using qx::testing::ToolRun;
using Bytes = std::vector<std::uint8_t>;

// Reads a 16-bit word with its low byte first, as the MZ header stores it: bytes 80 00 give 128.
// The offset is not checked, so callers make sure of the file's size first.
unsigned word_at(const Bytes& file, std::size_t offset) { return file[offset] | (file[offset + 1] << 8u); }

struct SizeCase {
    std::string size_argument;  // empty: the default
    std::size_t size;
    // The header counts pages of 512 bytes, a partly filled last one included, and 0 here means
    // that the last page is full. 5000 bytes are 9 * 512 + 392, so 392 and 10 pages.
    unsigned bytes_in_last_page;
    unsigned pages;
};
// GoogleTest finds this by the argument's type and prints a failing case with it instead of its
// raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << '"' << c.size_argument << '"'; }

class SampleProgramFile : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SampleProgramFile, HasTheSizeAndAValidMzHeader) {
    const TempFolder folder;
    std::vector<std::string> arguments{"program", folder.file("QX.EXE")};
    // The default is asked for by leaving the word out; an empty word is refused as a size.
    if (!GetParam().size_argument.empty()) arguments.push_back(GetParam().size_argument);
    const ToolRun run = qx::testing::run_tool("qxsample", arguments, folder);
    ASSERT_EQ(run.status, 0) << run.errors;
    const Bytes file = folder.read("QX.EXE");
    // Must stop the test when it fails, since the checks below read at fixed offsets.
    ASSERT_EQ(file.size(), GetParam().size);

    EXPECT_EQ(file[0], 'M');
    EXPECT_EQ(file[1], 'Z');
    EXPECT_EQ(word_at(file, 0x02), GetParam().bytes_in_last_page);
    EXPECT_EQ(word_at(file, 0x04), GetParam().pages);
    EXPECT_EQ(word_at(file, 0x06), 0u);                   // relocations
    EXPECT_EQ(word_at(file, 0x08), 32u);                  // header paragraphs: 512 bytes
    EXPECT_EQ(word_at(file, 0x14), 0x100u);               // IP
    EXPECT_EQ(word_at(file, 0x16), 0u);                   // CS
    EXPECT_EQ(word_at(file, 0x18), 0x1Cu);                // relocation table
    EXPECT_LE(word_at(file, 0x0A), word_at(file, 0x0C));  // minimum and maximum allocation
    // The stack lies past the code image, within the minimum allocation.
    EXPECT_GE(word_at(file, 0x0E) * 16u, file.size() - 512);
    // The stack pointer counts bytes from the stack segment, while the allocation is in paragraphs
    // of 16 bytes.
    EXPECT_LE(word_at(file, 0x10), word_at(file, 0x0A) * 16u);
    EXPECT_GT(word_at(file, 0x10), 0u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SampleProgramFile,
                         ::testing::Values(SizeCase{"", 24576, 0, 48}, SizeCase{"4224", 4224, 128, 9},
                                           SizeCase{"5000", 5000, 392, 10}, SizeCase{"0x2000", 8192, 0, 16}),
                         [](const ::testing::TestParamInfo<SizeCase>& case_info) {
                             // Named by the resulting size, since the argument may be empty and
                             // test names must be distinct.
                             return "Size" + std::to_string(case_info.param.size);
                         });

TEST(SampleProgram, ALargeFileCarriesOverlayDataPastItsLoadModule) {
    // 64 MiB program files are made for the benchmarks; the MZ header's
    // 16-bit fields describe only the part that DOS loads.
    const TempFolder folder;
    // The file has 4096 pages, but its header describes only 121: 512 header bytes and 0xF000
    // bytes of load module make 61952, or 121 * 512.
    const ToolRun run = qx::testing::run_tool("qxsample", {"program", folder.file("QX.EXE"), "2097152"}, folder);
    ASSERT_EQ(run.status, 0) << run.errors;
    const Bytes file = folder.read("QX.EXE");
    ASSERT_EQ(file.size(), 2097152u);
    EXPECT_EQ(word_at(file, 0x04) * 512u, 0x200u + 0xF000u);
    EXPECT_EQ(word_at(file, 0x02), 0u);
    EXPECT_EQ(file[0x317], 0x05);
    // Not all of the last 4096 bytes are zeros, so the part past the load module is filled and not
    // merely extended to its length.
    EXPECT_NE(std::count(file.end() - 4096, file.end(), 0), 4096);
}

// File offsets are program addresses plus the 512-byte header, so 0x317 is address 0x0117. 4224
// bytes is the smallest size the tool accepts, and the stamps must be there even then.
TEST(SampleProgram, CarriesTheVersionStampsAtTheirFileOffsets) {
    const TempFolder folder;
    ASSERT_EQ(qx::testing::run_tool("qxsample", {"program", folder.file("QX.EXE"), "4224"}, folder).status, 0);
    const Bytes file = folder.read("QX.EXE");
    EXPECT_EQ(Bytes(file.begin() + 0x317, file.begin() + 0x31A), (Bytes{0x05, 0x01, 0x54}));
    EXPECT_EQ(Bytes(file.begin() + 0x631, file.begin() + 0x634), (Bytes{0x0B, 0x01, 0x55}));
    EXPECT_EQ(Bytes(file.begin() + 0x877, file.begin() + 0x87A), (Bytes{0x01, 0x14, 0x56}));
}

TEST(SampleProgram, CarriesTheDefaultUserAreaFromUdateToItsEnd) {
    const TempFolder folder;
    ASSERT_EQ(qx::testing::run_tool("qxsample", {"program", folder.file("QX.EXE"), "4224"}, folder).status, 0);
    const Bytes file = folder.read("QX.EXE");
    namespace ua = qx::userarea;
    // The built-in copy begins at kCopyFirst, so the entry slots before 0x0117 are skipped.
    // Comparing whole vectors checks the length too: 0x104A - 0x317 is 3379 bytes.
    const Bytes expected(ua::kDefaultCopy.begin() + (0x0117 - ua::kCopyFirst), ua::kDefaultCopy.end());
    EXPECT_EQ(Bytes(file.begin() + 0x317, file.begin() + 0x104A), expected);
    EXPECT_EQ(file[0x3E6], 25);                                                               // HITE
    EXPECT_EQ(std::string(file.begin() + 0x3EC, file.begin() + 0x3FD), "IBM PC Compatible");  // CRTID
    EXPECT_EQ(Bytes(file.begin() + 0x3FD, file.begin() + 0x400), (Bytes{0x0D, 0x0A, 0x00}));
    // The program's entry slots (0x0100 to 0x0116) and the code after the
    // user area keep the filler: the installer never copies them.
    const auto zeros_in = [&file](std::size_t from, std::size_t to) {
        // Counts over a half-open range, so the end offset itself is not looked at.
        return std::count(file.begin() + static_cast<std::ptrdiff_t>(from),
                          file.begin() + static_cast<std::ptrdiff_t>(to), 0);
    };
    // The filler may hold some zeros, so the limits only tell it from a blank area: the first
    // range has 23 bytes and the second 54, up to the end of the file at 0x1080.
    EXPECT_LT(zeros_in(0x300, 0x317), 8);
    EXPECT_LT(zeros_in(0x104A, 0x1080), 12);
}

// Two separate runs must agree byte for byte. The variety is then measured in the first 256 bytes
// after the header and in the last 256 of the file, as more than 64 different values in each.
TEST(SampleProgram, IsTheSameEveryTimeAndFilledWithVariedBytes) {
    const TempFolder folder;
    ASSERT_EQ(qx::testing::run_tool("qxsample", {"program", folder.file("a")}, folder).status, 0);
    ASSERT_EQ(qx::testing::run_tool("qxsample", {"program", folder.file("b")}, folder).status, 0);
    const Bytes first = folder.read("a");
    EXPECT_EQ(first, folder.read("b"));
    const std::set<std::uint8_t> filler(first.begin() + 0x200, first.begin() + 0x300);
    EXPECT_GT(filler.size(), 64u);
    const std::set<std::uint8_t> tail(first.end() - 256, first.end());
    EXPECT_GT(tail.size(), 64u);
}

// Writing over the old file without cutting it would leave its size at 30000.
TEST(SampleProgram, TruncatesAnExistingLongerFile) {
    const TempFolder folder;
    folder.write("QX.EXE", Bytes(30000, 0xAA));
    ASSERT_EQ(qx::testing::run_tool("qxsample", {"program", folder.file("QX.EXE"), "4224"}, folder).status, 0);
    EXPECT_EQ(folder.read("QX.EXE").size(), 4224u);
}

struct BadUsage {
    // Becomes part of the test's name, so it must be unique and hold letters, digits or
    // underscores only.
    std::string name;
    std::vector<std::string> arguments;  // "FILE" stands for the file to make
};
void PrintTo(const BadUsage& c, std::ostream* os) { *os << c.name; }

class SampleUsage : public ::testing::TestWithParam<BadUsage> {};

// Status 2 marks a wrong command line, against 1 for a file that can't be made or written. A
// refusal must leave no file behind, not even an empty one.
TEST_P(SampleUsage, IsRefusedWithStatus2AndMakesNoFile) {
    const TempFolder folder;
    std::vector<std::string> arguments = GetParam().arguments;
    // The folder exists only while the test runs, so the table can't hold the real path.
    for (std::string& argument : arguments)
        if (argument == "FILE") argument = folder.file("QX.EXE");
    const ToolRun run = qx::testing::run_tool("qxsample", arguments, folder);
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(run.errors.empty());
    EXPECT_FALSE(folder.exists("QX.EXE"));
}

// 4223 is one byte short of the 33 records of 128 bytes that the image buffer takes. The huge size
// does not fit in 64 bits, so it must be refused and not wrapped round to some smaller number.
INSTANTIATE_TEST_SUITE_P(Arguments, SampleUsage,
                         ::testing::Values(BadUsage{"SizeBelowTheImageBuffer", {"program", "FILE", "4223"}},
                                           BadUsage{"SizeZero", {"program", "FILE", "0"}},
                                           BadUsage{"SizeWithUnit", {"program", "FILE", "24k"}},
                                           BadUsage{"NegativeSize", {"program", "FILE", "-1"}},
                                           BadUsage{"EmptySize", {"program", "FILE", ""}},
                                           BadUsage{"HugeSize", {"program", "FILE", "99999999999999999999"}},
                                           BadUsage{"TooManyWords", {"program", "FILE", "5000", "x"}},
                                           BadUsage{"NoFile", {"program"}},
                                           BadUsage{"UnknownSubcommand", {"programme", "FILE"}},
                                           BadUsage{"Nothing", {}}),
                         [](const ::testing::TestParamInfo<BadUsage>& case_info) { return case_info.param.name; });

// The folder "missing" does not exist, so the words are right but the file can't be opened; the
// message has to name the path.
TEST(SampleProgram, AFileThatCannotBeMadeIsStatus1) {
    const TempFolder folder;
    const ToolRun run = qx::testing::run_tool("qxsample", {"program", folder.file("missing/QX.EXE")}, folder);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("missing/QX.EXE"), std::string::npos) << run.errors;
}

TEST(SampleProgram, AFailedWriteIsStatus1AndLeavesADeviceAlone) {
    // On Linux this device can be opened but every write to it fails for lack of space. Clearing
    // up after the failure must not delete it, which the last check looks at.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const TempFolder folder;
    const ToolRun run = qx::testing::run_tool("qxsample", {"program", "/dev/full"}, folder);
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.errors.empty());
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

// --- printer overlays -------------------------------------------------------------

struct OverlayGroup {
    std::vector<std::string> names;
    Bytes name_bytes;  // the two bytes behind each name, in order
    unsigned length = 0;
    // Counted from the start of the file once overlay_directory has returned.
    std::size_t start_record = 0;
};

// The driver groups of an overlay's directory, read from record 1 on, and
// the first code record.
std::vector<OverlayGroup> overlay_directory(const Bytes& file, std::size_t& first_code_record) {
    // A directory entry is a six-character name and two more bytes. A zero byte ends the names of
    // a group and a two-byte code length follows; a zero where the next group would begin ends the
    // directory.
    std::vector<OverlayGroup> groups;
    std::size_t at = 128;
    std::size_t start = 0;
    while (file.at(at) != 0) {
        OverlayGroup group;
        while (file.at(at) != 0) {
            group.names.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at),
                                     file.begin() + static_cast<std::ptrdiff_t>(at + 6));
            group.name_bytes.push_back(file.at(at + 6));
            group.name_bytes.push_back(file.at(at + 7));
            at += 8;
        }
        // Here at is on the zero that ends the names, so the length is the two bytes after it, and
        // 3 bytes lead to the next group.
        group.length = word_at(file, at + 1);
        group.start_record = start;
        // Each group starts on a record of its own: 228 bytes of code take two records.
        start += (group.length + 127) / 128;
        at += 3;
        groups.push_back(group);
    }
    // Code begins in the record after the one with the end byte. With one group of one name the
    // end byte is at 128 + 8 + 3 = 139, in record 1, so the code starts at record 2.
    first_code_record = at / 128 + 1;
    // Only now is the directory's length known, so the starts, counted from the first code record
    // until here, are moved to their place in the file.
    for (OverlayGroup& group : groups) group.start_record += first_code_record;
    return groups;
}

struct OverlayCase {
    std::string groups_argument;  // empty: the default
    int groups;
    // The groups have 1, 2 and 3 names in turn, so 8 groups have 6 + 6 + 1 + 2 = 15.
    std::size_t names;
};

void PrintTo(const OverlayCase& c, std::ostream* os) { *os << c.groups << " groups"; }

class SampleOverlay : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(SampleOverlay, HasItsGroupsNamesAndCodeInTheOverlayFormat) {
    const TempFolder folder;
    std::vector<std::string> arguments{"overlay", folder.file("QXPRINT.OVR")};
    if (!GetParam().groups_argument.empty()) arguments.push_back(GetParam().groups_argument);
    const ToolRun run = qx::testing::run_tool("qxsample", arguments, folder);
    ASSERT_EQ(run.status, 0) << run.errors;
    const Bytes file = folder.read("QXPRINT.OVR");
    ASSERT_EQ(file.size() % 128, 0u);

    std::size_t first_code_record = 0;
    const std::vector<OverlayGroup> groups = overlay_directory(file, first_code_record);
    ASSERT_EQ(groups.size(), static_cast<std::size_t>(GetParam().groups));
    std::size_t names = 0;
    for (std::size_t k = 0; k < groups.size(); ++k) {
        const OverlayGroup& group = groups[k];
        const int g = static_cast<int>(k) + 1;
        // Two digits with a leading zero: 7 gives "107" and then "07".
        const std::string gg = std::to_string(100 + g).substr(1);
        std::vector<std::string> expected_names;
        // Group 5 has two names, DRV05A and DRV05B.
        for (int n = 0; n < (g - 1) % 3 + 1; ++n) expected_names.push_back("DRV" + gg + std::string(1, char('A' + n)));
        EXPECT_EQ(group.names, expected_names);
        names += group.names.size();
        // Group 1 fills its record exactly with 128 bytes; group 2 has 228 and needs padding.
        EXPECT_EQ(group.length, static_cast<unsigned>(100 * g + 28));
        // Every code byte of the group is g; the last group's padding is zeros.
        const std::size_t from = group.start_record * 128;
        // Before the last group the padding holds the group's number as well, so the check runs to
        // the end of the record: 256 bytes for group 2. The last of 8 groups has 828 bytes of code
        // and then 68 zeros up to 896.
        const std::size_t code_end =
            k + 1 == groups.size() ? from + group.length : from + (group.length + 127) / 128 * 128;
        ASSERT_LE(code_end, file.size());
        // The count equals the length of the range only if every byte in it is g.
        EXPECT_EQ(std::count(file.begin() + static_cast<std::ptrdiff_t>(from),
                             file.begin() + static_cast<std::ptrdiff_t>(code_end), g),
                  static_cast<std::ptrdiff_t>(code_end - from))
            << g;
        if (k + 1 == groups.size()) {
            EXPECT_EQ(file.size(), (code_end + 127) / 128 * 128);
            EXPECT_EQ(std::count(file.begin() + static_cast<std::ptrdiff_t>(code_end), file.end(), 0),
                      static_cast<std::ptrdiff_t>(file.size() - code_end));
        }
    }
    EXPECT_EQ(names, GetParam().names);
    // The directory's end byte is followed by zeros to its record's end.
    const std::size_t directory_end = first_code_record * 128;
    EXPECT_EQ(file.at(directory_end - 1), 0);
}

// 99 is the highest number that the two digits in a driver name can show.
INSTANTIATE_TEST_SUITE_P(Groups, SampleOverlay,
                         ::testing::Values(OverlayCase{"", 8, 15}, OverlayCase{"1", 1, 1}, OverlayCase{"49", 49, 97},
                                           OverlayCase{"50", 50, 99}, OverlayCase{"99", 99, 198}),
                         [](const ::testing::TestParamInfo<OverlayCase>& case_info) {
                             return "Groups" + std::to_string(case_info.param.groups);
                         });

// An empty word is refused, unlike a missing one, which means 8 groups. "0x10" is refused too,
// although the program size may be given in hex.
TEST(SampleOverlay, IsRefusedWithStatus2ForAGroupCountOutside1To99) {
    for (const std::string groups : {"0", "100", "", "-1", "8x", "0x10", "999"}) {
        // A new folder for each count keeps a file made by one round from failing the next.
        const TempFolder folder;
        const ToolRun run = qx::testing::run_tool("qxsample", {"overlay", folder.file("QXPRINT.OVR"), groups}, folder);
        EXPECT_EQ(run.status, 2) << groups;
        EXPECT_FALSE(run.errors.empty()) << groups;
        EXPECT_FALSE(folder.exists("QXPRINT.OVR")) << groups;
    }
}

}  // namespace
