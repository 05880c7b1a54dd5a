// The record-file layer: every file of the run is handled through a file
// block in records of 128 bytes. Each operation reports success or failure and
// nothing else; the caller says what went wrong.
#pragma once

#include <cstdint>
#include <span>

#include "platform/dos_files.h"
#include "platform/fcb.h"

namespace qx::run {

inline constexpr int kRecordSize = platform::kRecordSize;

struct FileBlock {
    bool open = false;
    platform::Fcb fcb;  // the FCB file name, the system's bookkeeping, and the record number

    std::uint32_t record_number() const { return fcb.random_record; }
    void set_record_number(std::uint32_t record) { fcb.random_record = record; }
};

// What a counted transfer that stopped at a failure left undone.
struct TransferResult {
    bool ok = true;
    std::uint16_t records_left = 0;  // the failed record included
    std::size_t failed_offset = 0;   // where in the buffer the failed record would have gone
};

class RecordFiles {
public:
    explicit RecordFiles(platform::DosFiles& files) : files_(files) {}

    [[nodiscard]] bool open(FileBlock& block);
    [[nodiscard]] bool create(FileBlock& block);
    [[nodiscard]] bool close(FileBlock& block);
    // Closes the block and marks it closed whatever the system answers: the
    // system lets a file go even when closing it fails, so a later open must
    // open it afresh. Returns the close's answer.
    [[nodiscard]] bool release(FileBlock& block);
    [[nodiscard]] bool remove(FileBlock& block);
    // Closes the block and drops what was written through it: a file it
    // created or wrote stays as it was before.
    void discard(FileBlock& block);
    [[nodiscard]] bool exists(FileBlock& block);
    void rewind(FileBlock& block);
    [[nodiscard]] bool read(FileBlock& block, std::span<std::uint8_t, kRecordSize> buffer);
    [[nodiscard]] bool write(FileBlock& block, std::span<const std::uint8_t, kRecordSize> buffer);
    // Puts what has been written to the open file on the disk, and the
    // file's entry in its folder too once it has been created: a write is
    // done only once this has succeeded.
    [[nodiscard]] bool commit(FileBlock& block);
    // Puts the folder of the block's file on the disk, after a delete.
    [[nodiscard]] bool commit_folder(const FileBlock& block) { return files_.commit_folder(block.fcb.file_name); }
    // `count` records into consecutive slices of `buffer`; a buffer too small
    // for them fails before anything is transferred.
    [[nodiscard]] TransferResult read_records(FileBlock& block, std::span<std::uint8_t> buffer, std::uint16_t count);
    [[nodiscard]] TransferResult write_records(FileBlock& block, std::span<const std::uint8_t> buffer,
                                               std::uint16_t count);

    // The file's size in records, the last one counted even when short.
    [[nodiscard]] bool size_in_records(FileBlock& block, std::uint32_t& records);

    // Whether two blocks' names designate one and the same file.
    [[nodiscard]] bool same_file(const FileBlock& a, const FileBlock& b) { return files_.same_file(a.fcb, b.fcb); }

private:
    platform::DosFiles& files_;
};

}  // namespace qx::run
