/*
 * Serves the help file a byte at a time from a one-record buffer. When the buffer is used up, the
 * next byte loads the record at the block's record number, which is then left one ahead for
 * sequential reading. The directory loader opens the file at record 0 and relies on the reader
 * being empty at that point.
 */
#include "run/help_file.h"

namespace qx::run {

void HelpReader::load_record(RecordFiles& files, FileBlock& help) {
    loaded_record_ = help.record_number();
    if (!files.read(help, record_)) record_.fill(0);
    help.set_record_number(help.record_number() + 1);
    position_ = 0;
}

std::uint8_t HelpReader::next_byte(RecordFiles& files, FileBlock& help) {
    if (position_ < 0) load_record(files, help);
    // Byte 5 of record 2 has offset 261. Comparing that with the file size keeps whatever follows
    // the data in a short last record from being taken for text.
    const std::uint64_t offset = std::uint64_t{loaded_record_} * kRecordSize + static_cast<std::uint64_t>(position_);
    past_end_ = offset >= help.fcb.file_size;
    const std::uint8_t byte = past_end_ ? 0 : record_[static_cast<std::size_t>(position_)];
    if (++position_ == kRecordSize) position_ = -1;
    return byte;
}

void HelpReader::seek(RecordFiles& files, FileBlock& help, std::uint16_t position) {
    // Position 300 loads record 2 and continues at its byte 44.
    help.set_record_number(position / kRecordSize);
    load_record(files, help);
    position_ = position % kRecordSize;
}

void load_help_directory(RecordFiles& files, FileBlock& help, HelpReader& reader,
                         std::array<std::uint8_t, kHelpDirectorySize>& directory) {
    directory.fill(0);
    help.fcb.file_name = kHelpFileName;
    if (!files.open(help)) return;
    std::size_t stored = 0;
    for (int entry = 0; entry < kMaxHelpEntries; ++entry) {
        std::array<std::uint8_t, kHelpEntrySize> bytes{};
        bytes[0] = reader.next_byte(files, help);
        if (bytes[0] == 0) break;
        for (int k = 1; k < kHelpEntrySize; ++k) bytes[static_cast<std::size_t>(k)] = reader.next_byte(files, help);
        if (reader.past_end()) break;  // cut off inside the entry
        for (const std::uint8_t b : bytes) directory[stored++] = b;
    }
    // Even 127 entries of 8 bytes take only 1016, so the closing 0 still fits in the 1024 bytes.
    directory[stored] = 0;
}

}  // namespace qx::run
