// The writing side of patch files: text goes through a record buffer of 128
// bytes and out record by record. Bytes are two upper-case hex digits,
// separated by commas; lines end with CR LF.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "natives/filetools/patch_reader.h"

namespace qx::filetools {

// Where the records go: the tool file block in the menus, memory in batch use.
class RecordSink {
public:
    virtual bool write(std::span<const std::uint8_t, kPatchRecordSize> record) = 0;

protected:
    ~RecordSink() = default;
};

// Breaks after every 32nd byte of an item or a label line.
inline constexpr int kBytesPerLine = 32;

class PatchTextWriter {
public:
    PatchTextWriter(RecordSink& sink, std::span<std::uint8_t, kPatchRecordSize> record_buffer)
        : sink_(sink), buffer_(record_buffer) {}

    // A write that fails makes every later byte a no-op: the save is over.
    bool failed() const { return failed_; }

    void put(std::uint8_t c);
    void text(std::string_view characters);
    void text(std::span<const std::uint8_t> characters);
    // Begins a line: "NAME=".
    void line_start(std::string_view name);
    void line_start(std::span<const std::uint8_t> name);
    // Begins a line with an address of four hex digits: "0331=".
    void address_line_start(std::uint16_t address);
    void line_end();
    // A byte on the current line, after a comma unless it is the line's first.
    void byte(std::uint8_t value);
    // Bytes on the current line, whatever their number.
    void bytes(std::span<const std::uint8_t> values);
    // Bytes on the current line and continuation lines, 32 a line; the last
    // byte ends its line.
    void broken_bytes(std::span<const std::uint8_t> values);

    // Fills the current record with Ctrl-Z and writes it; an empty record
    // (no text, or text that ended at a record boundary) is not written.
    void finish();

private:
    void hex_digit(std::uint8_t value);

    RecordSink& sink_;
    std::span<std::uint8_t, kPatchRecordSize> buffer_;
    std::size_t position_ = 0;
    bool line_has_bytes_ = false;
    bool failed_ = false;
};

}  // namespace qx::filetools
