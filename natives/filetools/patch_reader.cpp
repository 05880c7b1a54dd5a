#include "natives/filetools/patch_reader.h"

#include <utility>

namespace qx::filetools {
namespace {

constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kEndOfText = 0x1A;  // Ctrl-Z

}  // namespace

void PatchTextReader::refill() {
    const RecordSource::Result result = source_.read(buffer_);
    failure_position_ = kPatchBlockSize;
    if (result.records < kPatchBlockRecords) {
        const int records = result.records < 0 ? 0 : result.records;
        const std::size_t end = static_cast<std::size_t>(records) * kPatchRecordSize;
        buffer_[end] = kEndOfText;
        if (result.failed) failure_position_ = end;
    }
    position_ = 0;
}

std::uint8_t PatchTextReader::peek() {
    if (position_ >= buffer_.size()) refill();
    return buffer_[position_];
}

bool PatchTextReader::next_line(PatchLine& line) {
    for (;;) {
        line.length = 0;
        line.too_long = false;
        line.number = line_number_;
        for (;;) {
            const std::uint8_t c = peek();
            if (c == kEndOfText) {
                if (position_ == failure_position_) read_failed_ = true;
                line.text[static_cast<std::size_t>(line.length)] = 0;
                // A last line without its carriage return is still a line.
                return line.length > 0;
            }
            ++position_;
            if (c == 0) continue;
            // A line feed right after a carriage return belongs to it; one
            // alone ends a line as a carriage return does (a file written
            // with Unix line ends).
            const bool after_carriage_return = std::exchange(after_carriage_return_, c == kCarriageReturn);
            if (c == kLineFeed && after_carriage_return) continue;
            if (c == kCarriageReturn || c == kLineFeed) {
                ++line_number_;
                break;
            }
            line.text[static_cast<std::size_t>(line.length++)] = c;
            if (line.length > kPatchLineMaximum) {
                line.text[static_cast<std::size_t>(line.length)] = 0;
                line.too_long = true;
                return true;
            }
        }
        line.text[static_cast<std::size_t>(line.length)] = 0;
        if (line.length > 0) return true;
    }
}

}  // namespace qx::filetools
