#include "natives/filetools/printer_overlay_reader.h"

#include <array>

namespace qx::filetools::overlay {

bool OverlayReader::read_record(std::uint32_t record) {
    fcb_.random_record = record;
    return dos_.random_read(fcb_, window_) != platform::RecordReadResult::end_of_file;
}

bool OverlayReader::next(std::uint8_t& byte) {
    if (position_ == platform::kRecordSize) {
        fcb_.random_record = next_record_;
        if (dos_.random_read(fcb_, window_) != platform::RecordReadResult::ok) return false;
        ++next_record_;
        position_ = 0;
    }
    byte = window_[position_++];
    return true;
}

namespace {

constexpr std::uint8_t kLowestNameByte = 0x20;
constexpr std::uint32_t kDirectoryRecord = 1;

constexpr std::uint32_t records_for(std::uint32_t bytes) {
    return (bytes + platform::kRecordSize - 1) / platform::kRecordSize;
}

// Every start record fits its 16 bits: 98 groups of at most 65535 bytes
// take at most 98 * 512 records, and the directory a few more.
static_assert(kMaxDrivers * records_for(0xFFFF) + records_for(kMaxDrivers * (kNameEntrySize + 3) + 1) + 1 < 0x10000);

}  // namespace

Directory read_directory(OverlayReader& reader, DriverTable& table, std::uint32_t file_records) {
    table.clear();
    reader.start_stream(kDirectoryRecord);
    std::uint32_t running_start = 0;  // counted from the first code record
    std::uint8_t byte = 0;
    if (!reader.next(byte)) return {};
    while (byte != 0) {
        // The group's names: each begins with the byte in hand.
        do {
            if (table.full()) return {DirectoryResult::too_many};
            std::array<std::uint8_t, kNameSize> name{byte};
            for (std::size_t i = 1; i < kNameSize; ++i)
                if (!reader.next(name[i])) return {};
            for (const std::uint8_t c : name)
                if (c < kLowestNameByte) return {DirectoryResult::bad_name};
            table.add(name, static_cast<std::uint16_t>(running_start));
            for (std::size_t i = kNameSize; i < kNameEntrySize; ++i)
                if (!reader.next(byte)) return {};
            if (!reader.next(byte)) return {};
        } while (byte != 0);
        std::uint8_t low = 0;
        std::uint8_t high = 0;
        if (!reader.next(low) || !reader.next(high)) return {};
        const auto length = static_cast<std::uint16_t>(low | high << 8);
        // A group without code would share its start with the next group.
        if (length == 0) return {};
        running_start += records_for(length);
        if (!reader.next(byte)) return {};
    }
    if (table.count() == 0) return {DirectoryResult::empty};

    const std::uint32_t first_code_record = reader.current_record() + 1;
    // The last group needs at least its first record inside the file; every
    // group before it all of its records.
    if (first_code_record + running_start > file_records) return {};
    for (int entry = 0; entry < table.count(); ++entry)
        table.set_start(entry, static_cast<std::uint16_t>(table.start(entry) + first_code_record));
    return {DirectoryResult::ok, static_cast<std::uint16_t>(first_code_record)};
}

}  // namespace qx::filetools::overlay
