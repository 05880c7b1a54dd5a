// The reading side of patch files: the text comes in records of 128 bytes,
// up to 8 at a time, into the work buffer, and is cut into lines there.
// A carriage return ends a line, and so does a line feed that does not follow
// one (CR LF, CR and LF files all read line by line); zero bytes are
// ignored; a Ctrl-Z, or the end of the records, ends the text.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qx::filetools {

inline constexpr int kPatchRecordSize = 128;
inline constexpr int kPatchBlockRecords = 8;
inline constexpr int kPatchBlockSize = kPatchBlockRecords * kPatchRecordSize;  // the work buffer
// A line holds at most 126 characters; the 127th makes it too long.
inline constexpr int kPatchLineMaximum = 126;
inline constexpr int kPatchLineStore = 128;  // 127 characters and an end mark

// Where the records come from: the tool file block in the menus, a host
// file in batch use.
class RecordSource {
public:
    struct Result {
        int records = 0;      // that arrived, each a whole record (a short one zero-filled)
        bool failed = false;  // the records stopped before the end of the file
    };
    virtual Result read(std::span<std::uint8_t, kPatchBlockSize> buffer) = 0;

protected:
    ~RecordSource() = default;
};

// One line of the text: its characters, ended by a 0 byte.
struct PatchLine {
    std::array<std::uint8_t, kPatchLineStore> text{};
    int length = 0;
    std::uint32_t number = 0;  // counted from 1 by line ends
    bool too_long = false;     // then `text` holds its first 127 characters

    std::span<const std::uint8_t> characters() const { return {text.data(), static_cast<std::size_t>(length)}; }
};

class PatchTextReader {
public:
    PatchTextReader(RecordSource& source, std::span<std::uint8_t, kPatchBlockSize> work_buffer)
        : source_(source), buffer_(work_buffer) {}

    // The next line with characters; false at the end of the text. A line
    // that grows past 126 characters is returned at once, marked too long.
    bool next_line(PatchLine& line);

    // Whether the text ended where the records stopped short of the file's
    // end (a read failure, not the end of the text).
    bool read_failed() const { return read_failed_; }

private:
    // The next byte, or Ctrl-Z at the end of the text (never consumed).
    std::uint8_t peek();
    void refill();

    RecordSource& source_;
    std::span<std::uint8_t, kPatchBlockSize> buffer_;
    // The buffer starts used up, so that the first byte fetches a block.
    std::size_t position_ = kPatchBlockSize;
    std::uint32_t line_number_ = 1;
    bool after_carriage_return_ = false;  // the byte before was one
    bool read_failed_ = false;
    // Where a failed read put its Ctrl-Z, if one did.
    std::size_t failure_position_ = kPatchBlockSize;
};

}  // namespace qx::filetools
