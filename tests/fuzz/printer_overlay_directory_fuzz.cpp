// The printer overlay tool's directory walk on any old overlay, the driver
// table at the start of a work buffer with guard bytes on both sides and the
// record window at its end. Nothing outside the work buffer changes; a
// directory taken has 1 to 98 names of bytes 0x20 and up, exactly the file's
// names in order, each group starting at the file's first code record plus
// the records of the groups before it, every group with code and all of it
// but the last group's inside the file. Walking again gives the same table
// and result, and the file is unchanged.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "natives/filetools/printer_overlay_reader.h"
#include "natives/filetools/printer_overlay_table.h"
#include "platform/fcb.h"

namespace {

using namespace qx::filetools::overlay;
using qx::platform::kRecordSize;

constexpr std::size_t kGuard = 64;
constexpr std::uint8_t kGuardByte = 0xC7;
constexpr std::size_t kWorkSize = qx::run::kWorkBufferSize;

constexpr std::uint32_t records_for(std::uint32_t bytes) { return (bytes + kRecordSize - 1) / kRecordSize; }

struct Walk {
    Directory directory;
    std::array<std::uint8_t, kWindowOffset> table_bytes{};
    int count = 0;
};

Walk walk(std::uint8_t* work_bytes, std::uint32_t file_records) {
    auto& dos = qx::fuzz::machine().files;
    qx::platform::Fcb fcb;
    fcb.file_name.name = {'O', 'L', 'D', ' ', ' ', ' ', ' ', ' '};
    fcb.file_name.type = {'O', 'V', 'R'};
    const WorkBuffer work(work_bytes, kWorkSize);
    DriverTable table(work);
    Walk result;
    {
        OverlayReader reader(dos, fcb, record_window(work));
        QX_FUZZ_CHECK(reader.open());
        result.directory = read_directory(reader, table, file_records);
    }
    std::copy_n(work_bytes, kWindowOffset, result.table_bytes.begin());
    result.count = table.count();
    return result;
}

// The directory as the file's bytes lay it out, walked again for a table
// that was taken: the names from byte 128 on, 8 bytes an entry, a 0 and a
// 16-bit code length after a group's last name, a 0 after the last group.
void check_taken(const std::uint8_t* work_bytes, const std::uint8_t* data, std::size_t size, std::uint32_t file_records,
                 const Directory& directory, int count) {
    // Read from the bytes themselves (a DriverTable made on them would clear them).
    const auto name_byte = [&](int e, std::size_t i) {
        return work_bytes[static_cast<std::size_t>(e) * kTableEntrySize + i];
    };
    const auto start = [&](int e) { return static_cast<std::uint32_t>(name_byte(e, 6) | name_byte(e, 7) << 8); };
    const std::size_t readable = size / kRecordSize * kRecordSize;  // whole records only
    std::size_t at = kRecordSize;
    std::uint32_t running_start = 0;
    int entry = 0;
    std::array<std::uint16_t, kMaxDrivers> starts{};
    while (true) {
        QX_FUZZ_CHECK(at < readable);
        if (data[at] == 0) break;
        const std::uint32_t group_start = running_start;
        while (data[at] != 0) {
            QX_FUZZ_CHECK(entry < kMaxDrivers);
            QX_FUZZ_CHECK(at + kNameEntrySize < readable);
            for (std::size_t i = 0; i < kNameSize; ++i) {
                QX_FUZZ_CHECK(data[at + i] >= 0x20);
                QX_FUZZ_CHECK(name_byte(entry, i) == data[at + i]);
            }
            starts[static_cast<std::size_t>(entry)] = static_cast<std::uint16_t>(group_start);
            ++entry;
            at += kNameEntrySize;
        }
        QX_FUZZ_CHECK(at + 3 < readable);
        const std::uint32_t length = data[at + 1] | std::uint32_t{data[at + 2]} << 8;
        QX_FUZZ_CHECK(length > 0);
        running_start += records_for(length);
        at += 3;
    }
    QX_FUZZ_CHECK(entry == count && entry >= 1);
    const auto first_code_record = static_cast<std::uint32_t>(at / kRecordSize + 1);
    QX_FUZZ_CHECK(directory.first_code_record == first_code_record);
    QX_FUZZ_CHECK(first_code_record + running_start <= file_records);
    for (int e = 0; e < entry; ++e) {
        QX_FUZZ_CHECK(start(e) == first_code_record + starts[static_cast<std::size_t>(e)]);
        QX_FUZZ_CHECK(start(e) < file_records);
        QX_FUZZ_CHECK(name_byte(e, 8) == 0);
    }
    QX_FUZZ_CHECK(name_byte(entry, 0) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& folder = qx::fuzz::ScratchFolder::instance();
    folder.write("OLD.OVR", qx::fuzz::input(data, size));
    const auto file_records = static_cast<std::uint32_t>(records_for(static_cast<std::uint32_t>(size)));

    std::array<std::uint8_t, kGuard + kWorkSize + kGuard> bytes;
    bytes.fill(kGuardByte);
    std::uint8_t* const work_bytes = bytes.data() + kGuard;
    const Walk first = walk(work_bytes, file_records);
    for (std::size_t i = 0; i < kGuard; ++i) {
        QX_FUZZ_CHECK(bytes[i] == kGuardByte);
        QX_FUZZ_CHECK(bytes[kGuard + kWorkSize + i] == kGuardByte);
    }
    QX_FUZZ_CHECK(first.count >= 0 && first.count <= kMaxDrivers);
    // The table holds its entries and ends with a 0 byte; behind that only
    // the untouched fill, until the window.
    const std::size_t table_end = static_cast<std::size_t>(first.count) * kTableEntrySize;
    QX_FUZZ_CHECK(work_bytes[table_end] == 0);
    QX_FUZZ_CHECK(std::all_of(work_bytes + table_end + 1, work_bytes + kWindowOffset,
                              [](std::uint8_t b) { return b == kGuardByte; }));

    switch (first.directory.result) {
    case DirectoryResult::ok: check_taken(work_bytes, data, size, file_records, first.directory, first.count); break;
    case DirectoryResult::empty:
        QX_FUZZ_CHECK(first.count == 0);
        QX_FUZZ_CHECK(size >= 2 * kRecordSize && data[kRecordSize] == 0);
        break;
    case DirectoryResult::too_many: QX_FUZZ_CHECK(first.count == kMaxDrivers); break;
    case DirectoryResult::bad_name:
    case DirectoryResult::bad_overlay: break;
    }
    // A directory with fewer than one whole record after the first is never taken.
    if (size < 2 * kRecordSize) QX_FUZZ_CHECK(first.directory.result == DirectoryResult::bad_overlay);

    // Once more on the same buffer, its window as the first walk left it.
    const Walk second = walk(work_bytes, file_records);
    QX_FUZZ_CHECK(second.directory.result == first.directory.result);
    QX_FUZZ_CHECK(second.directory.first_code_record == first.directory.first_code_record);
    QX_FUZZ_CHECK(second.count == first.count);
    QX_FUZZ_CHECK(
        std::equal(second.table_bytes.begin(), second.table_bytes.begin() + table_end + 1, first.table_bytes.begin()));

    // Read only: the file is as it was.
    QX_FUZZ_CHECK(folder.read("OLD.OVR") == std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
