// The buffers of one open FCB file: records read ahead and records written
// behind, so that a run of records in sequence costs one host call per
// buffer, not one per record.
//
// A read inside the read-ahead is a copy; any other read writes out what is
// written behind and fills the read-ahead from that record on. A fill starts
// small and doubles, up to the whole buffer, while each one starts where the
// one before ended: a file read in sequence moves in large runs, and the few
// records that start-up reads cost a small read. A write joins the records
// written behind when it continues their run (the next record, or one
// already among them, which it replaces); any other write first writes them
// out. A full write-behind is written out by the write that filled it.
// Every write forgets the read-ahead.
//
// A write-out that fails drops its records and leaves the buffer failed: the
// call that caused it fails, and so does every later write and the closing
// write-out, so that the failure always reaches the writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "platform/dos_files.h"
#include "platform/fcb.h"

namespace qx::platform {

class RecordBuffer {
public:
    static constexpr std::size_t kRecords = 1024;
    static constexpr std::size_t kBytes = kRecords * kRecordSize;
    // The first fill of a file, and of any read that does not go on from the
    // fill before it.
    static constexpr std::size_t kFirstFillRecords = 64;

    // The buffers are allocated when a file first reads or writes through
    // them, each once for the life of the slot, then reused by every file
    // the slot holds: most runs open few files, and read fewer.
    RecordBuffer() = default;

    // Starts over on a newly opened file; writes fail when it is not writable.
    void attach(int descriptor, bool writable);
    // Forgets the file and anything still buffered: write_out comes first.
    void detach();

    // The common cases, a whole record of the read-ahead and the next record
    // of the run written behind, are inline: they are what a copy does a
    // million times.
    RecordReadResult read(std::uint32_t record, std::span<std::uint8_t, kRecordSize> out) {
        const std::uint64_t start = std::uint64_t{record - read_first_record_} * kRecordSize;
        if (record < read_first_record_ || start + kRecordSize > read_bytes_) return read_further(record, out);
        std::memcpy(out.data(), read_ahead_.get() + start, kRecordSize);
        return RecordReadResult::ok;
    }
    bool write(std::uint32_t record, std::span<const std::uint8_t, kRecordSize> in) {
        // Only a writable buffer that has not failed holds records.
        const bool next_in_run = write_records_ != 0 && std::uint64_t{write_first_record_} + write_records_ == record;
        if (!next_in_run || write_records_ + 1 >= kRecords) return write_further(record, in);
        read_bytes_ = 0;
        std::memcpy(write_behind_.get() + write_records_ * kRecordSize, in.data(), kRecordSize);
        ++write_records_;
        return true;
    }

    // Writes out the records written behind; false when that fails now or
    // some write-out failed before.
    bool write_out();
    bool holds_writes() const { return write_records_ != 0; }
    void forget_read_ahead() { read_bytes_ = 0; }

private:
    RecordReadResult read_further(std::uint32_t record, std::span<std::uint8_t, kRecordSize> out);
    bool write_further(std::uint32_t record, std::span<const std::uint8_t, kRecordSize> in);
    bool in_read_ahead(std::uint32_t record) const;
    bool continues_write_run(std::uint32_t record) const;

    std::unique_ptr<std::uint8_t[]> read_ahead_;
    std::unique_ptr<std::uint8_t[]> write_behind_;
    int descriptor_ = -1;
    bool writable_ = false;
    bool failed_ = false;
    std::uint32_t read_first_record_ = 0;
    std::size_t read_bytes_ = 0;                    // what the last fill read; 0 when it holds nothing
    std::size_t fill_records_ = kFirstFillRecords;  // what the last fill asked for
    std::uint64_t fill_end_record_ = 0;             // the record after the last fill; 0 before the first
    std::uint32_t write_first_record_ = 0;
    std::size_t write_records_ = 0;
};

}  // namespace qx::platform
