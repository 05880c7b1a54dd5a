#include "natives/filetools/tool_file.h"

namespace qx::filetools {

RecordSource::Result ToolFileSource::read(std::span<std::uint8_t, kPatchBlockSize> buffer) {
    const run::TransferResult result = files_.read_records(block_, buffer, kPatchBlockRecords);
    if (result.ok) return {kPatchBlockRecords, false};
    // The record layer reports the end of the file and a failed read alike;
    // records left before the file's end tell them apart.
    const std::uint32_t records_in_file =
        (block_.fcb.file_size + static_cast<std::uint32_t>(kPatchRecordSize) - 1) / kPatchRecordSize;
    return {kPatchBlockRecords - result.records_left, block_.record_number() < records_in_file};
}

bool ToolFileSink::write(std::span<const std::uint8_t, kPatchRecordSize> record) {
    return files_.write_records(block_, record, 1).ok;
}

}  // namespace qx::filetools
