/*
 * Serves single-record reads from a block read ahead and gathers single-record writes into one run
 * written behind. At most one of the two holds data: a write empties the read-ahead, and a read
 * that misses it writes the run out before filling. A failed write-out sets a flag that refuses
 * further writes until the next attach.
 */
#include "platform/dos_files_buffer.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/dos_files_host_io.h"

namespace qx::platform {

namespace {

// Widened before multiplying: with 128-byte records, record 33554432 starts at 2^32, which 32 bits
// would wrap to 0.
std::uint64_t offset_of(std::uint32_t record) { return std::uint64_t{record} * kRecordSize; }

}  // namespace

// Drops any records still waiting without writing them, so a caller that wants them kept calls
// write_out first.
void RecordBuffer::attach(int descriptor, bool writable) {
    descriptor_ = descriptor;
    writable_ = writable;
    failed_ = false;
    read_bytes_ = 0;
    fill_records_ = kFirstFillRecords;
    fill_end_record_ = 0;
    write_records_ = 0;
}

void RecordBuffer::detach() { attach(-1, false); }

bool RecordBuffer::in_read_ahead(std::uint32_t record) const {
    return record >= read_first_record_ && offset_of(record - read_first_record_) < read_bytes_;
}

// With records 10 to 12 waiting, 10 to 12 are replaced in place and 13 extends the run; 9 or 14
// would leave a gap, so the run must go out first.
bool RecordBuffer::continues_write_run(std::uint32_t record) const {
    return write_records_ == 0 || (record >= write_first_record_ && record - write_first_record_ <= write_records_ &&
                                   record - write_first_record_ < kRecords);
}

RecordReadResult RecordBuffer::read_further(std::uint32_t record, std::span<std::uint8_t, kRecordSize> out) {
    if (!in_read_ahead(record)) {
        // The fill must see what was written.
        if (write_records_ != 0 && !write_out()) return RecordReadResult::end_of_file;
        read_first_record_ = record;
        read_bytes_ = 0;
        if (!read_ahead_) read_ahead_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBytes);
        // Zero means no fill yet; without that test a first read of record 0 would pass for a
        // sequential one.
        const bool in_sequence = fill_end_record_ != 0 && record == fill_end_record_;
        fill_records_ = in_sequence ? std::min(fill_records_ * 2, kRecords) : kFirstFillRecords;
        fill_end_record_ = std::uint64_t{record} + fill_records_;
        const std::optional<std::size_t> count =
            host_io::read_at(descriptor_, std::span(read_ahead_.get(), fill_records_ * kRecordSize), offset_of(record));
        if (!count || *count == 0) return RecordReadResult::end_of_file;
        read_bytes_ = *count;
    }
    // A short fill ends at the end of the file: its last record is partial.
    const std::size_t start = static_cast<std::size_t>(offset_of(record - read_first_record_));
    // If 300 bytes were read, the third 128-byte record starts at 256 and has 44 bytes, followed
    // by 84 zeros.
    const std::size_t available = std::min<std::size_t>(kRecordSize, read_bytes_ - start);
    if (available == kRecordSize) {
        std::memcpy(out.data(), read_ahead_.get() + start, kRecordSize);
        return RecordReadResult::ok;
    }
    std::memcpy(out.data(), read_ahead_.get() + start, available);
    std::memset(out.data() + available, 0, kRecordSize - available);
    return RecordReadResult::partial;
}

bool RecordBuffer::write_further(std::uint32_t record, std::span<const std::uint8_t, kRecordSize> in) {
    if (!writable_ || failed_) return false;
    // The read-ahead may hold this record, or end where the file ended
    // before this write extended it.
    read_bytes_ = 0;
    if (!continues_write_run(record) && !write_out()) return false;
    if (write_records_ == 0) write_first_record_ = record;
    if (!write_behind_) write_behind_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBytes);
    const std::size_t index = record - write_first_record_;
    std::memcpy(write_behind_.get() + index * kRecordSize, in.data(), kRecordSize);
    // Rewriting an earlier record of the run must not shorten it.
    write_records_ = std::max(write_records_, index + 1);
    return write_records_ < kRecords || write_out();
}

bool RecordBuffer::write_out() {
    // An empty run still reports an earlier failure.
    if (write_records_ == 0) return !failed_;
    const std::span<const std::uint8_t> records(write_behind_.get(), write_records_ * kRecordSize);
    // Cleared before the host call, so a failed run is not tried again.
    write_records_ = 0;
    if (!host_io::write_at(descriptor_, records, offset_of(write_first_record_))) failed_ = true;
    return !failed_;
}

}  // namespace qx::platform
