// The old printer overlay, opened through its own file control block and
// read by random record number through the record window: whole records for
// copying, and the driver directory as a byte stream that runs on across
// record boundaries. It is only ever read, and closed at the latest when
// the reader goes.
#pragma once

#include <cstdint>

#include "natives/filetools/printer_overlay_table.h"
#include "platform/best_effort.h"
#include "platform/dos_files.h"

namespace qx::filetools::overlay {

class OverlayReader {
public:
    OverlayReader(platform::DosFiles& dos, platform::Fcb& fcb, RecordSpan window)
        : dos_(dos), fcb_(fcb), window_(window) {}
    ~OverlayReader() { close(); }
    OverlayReader(const OverlayReader&) = delete;
    OverlayReader& operator=(const OverlayReader&) = delete;

    bool open() {
        fcb_.clear_bookkeeping();
        open_ = dos_.open(fcb_);
        return open_;
    }
    // Nothing was written through it, so a failure to close loses nothing.
    void close() {
        if (open_) platform::best_effort(dos_.close(fcb_));
        open_ = false;
    }

    const platform::Fcb& fcb() const { return fcb_; }
    RecordSpan window() const { return window_; }

    // Record `record` into the window; a last record that the file's end
    // cuts short counts (its missing bytes are zeros).
    bool read_record(std::uint32_t record);

    // The byte stream from record `record` on, the window empty.
    void start_stream(std::uint32_t record) {
        next_record_ = record;
        position_ = platform::kRecordSize;
    }
    // The next byte of the stream; false when a record of it cannot be read
    // in full (a short last record included).
    bool next(std::uint8_t& byte);
    // The record that held the byte last taken.
    std::uint32_t current_record() const { return next_record_ - 1; }

private:
    platform::DosFiles& dos_;
    platform::Fcb& fcb_;
    RecordSpan window_;
    bool open_ = false;
    std::uint32_t next_record_ = 0;
    std::size_t position_ = platform::kRecordSize;
};

enum class DirectoryResult : std::uint8_t {
    ok,
    empty,        // no driver at all
    bad_name,     // a name byte below 0x20
    too_many,     // a 99th name
    bad_overlay,  // a record cut short or missing, a group without code, code past the file's end
};

struct Directory {
    DirectoryResult result = DirectoryResult::bad_overlay;
    std::uint16_t first_code_record = 0;
};

// Reads the directory from record 1 into the table, the start records made
// absolute. `file_records` is the old overlay's length in records.
Directory read_directory(OverlayReader& reader, DriverTable& table, std::uint32_t file_records);

}  // namespace qx::filetools::overlay
