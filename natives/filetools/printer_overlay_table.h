// The driver table of the printer overlay tool: one 9-byte entry for each
// driver name of the overlay's directory, in directory order, at the start
// of the work buffer: the 6-byte name, the group's start record (16 bits,
// low byte first) and the keep flag, which only a group's first entry
// carries. A 0 byte in place of a name ends the table. The last 128 bytes of
// the work buffer are the record window through which the old overlay is
// read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/fcb.h"
#include "records/tool_files.h"

namespace qx::filetools::overlay {

inline constexpr int kMaxDrivers = 98;
inline constexpr std::size_t kNameSize = 6;
inline constexpr std::size_t kNameEntrySize = 8;  // the name and 2 bytes the tool copies unread
inline constexpr std::size_t kTableEntrySize = 9;
inline constexpr std::size_t kWindowOffset = run::kWorkBufferSize - platform::kRecordSize;
static_assert(kMaxDrivers * kTableEntrySize + 1 <= kWindowOffset, "the table stays clear of the record window");

using WorkBuffer = std::span<std::uint8_t, run::kWorkBufferSize>;
using RecordSpan = std::span<std::uint8_t, platform::kRecordSize>;

inline RecordSpan record_window(WorkBuffer work) { return work.subspan<kWindowOffset, platform::kRecordSize>(); }

class DriverTable {
public:
    explicit DriverTable(WorkBuffer work) : bytes_(work.first<kWindowOffset>()) { clear(); }

    void clear() {
        count_ = 0;
        bytes_[0] = 0;
    }
    int count() const { return count_; }
    bool full() const { return count_ == kMaxDrivers; }

    // Appends an entry (the table must not be full) and ends the table after it.
    void add(std::span<const std::uint8_t, kNameSize> name, std::uint16_t start);

    std::span<const std::uint8_t, kNameSize> name(int entry) const {
        return std::span<const std::uint8_t>(bytes_).subspan(offset(entry)).first<kNameSize>();
    }
    std::uint16_t start(int entry) const;
    void set_start(int entry, std::uint16_t start);
    bool keep(int entry) const { return bytes_[offset(entry) + 8] != 0; }

    // Groups, numbered from 1 in directory order. The entries of one group
    // share their start record, and no two groups do (a group has at least
    // one record of code).
    bool begins_group(int entry) const { return entry == 0 || start(entry) != start(entry - 1); }
    int group_count() const;
    // The first entry of group `number`; -1 when there is none.
    int group_entry(int number) const;
    void keep_group(int number);

private:
    static std::size_t offset(int entry) { return static_cast<std::size_t>(entry) * kTableEntrySize; }

    std::span<std::uint8_t, kWindowOffset> bytes_;
    int count_ = 0;
};

}  // namespace qx::filetools::overlay
