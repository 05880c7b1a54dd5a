#include "records/file_block.h"

#include "platform/best_effort.h"

namespace qx::run {
namespace {

// Drive numbers run from 0 (the current drive) through 16 (P).
constexpr std::uint8_t kLastDrive = 16;

bool drive_usable(const FileBlock& block) { return block.fcb.file_name.drive <= kLastDrive; }

}  // namespace

bool RecordFiles::open(FileBlock& block) {
    if (block.open) {
        block.set_record_number(0);
        return true;
    }
    if (!drive_usable(block)) return false;
    block.fcb.clear_bookkeeping();
    if (!files_.open(block.fcb)) return false;
    block.open = true;
    block.set_record_number(0);
    return true;
}

bool RecordFiles::create(FileBlock& block) {
    if (!drive_usable(block)) return false;
    block.fcb.clear_bookkeeping();
    if (!files_.create(block.fcb)) return false;
    block.open = true;
    block.set_record_number(0);
    return true;
}

bool RecordFiles::close(FileBlock& block) {
    if (!block.open) return true;
    if (!drive_usable(block) || !files_.close(block.fcb)) return false;
    block.open = false;
    return true;
}

bool RecordFiles::release(FileBlock& block) {
    const bool closed = close(block);
    block.open = false;
    return closed;
}

void RecordFiles::discard(FileBlock& block) {
    // Fails only for an FCB that is not open, which is then closed anyway.
    if (block.open && drive_usable(block)) platform::best_effort(files_.discard(block.fcb));
    block.open = false;
}

bool RecordFiles::remove(FileBlock& block) {
    // The file goes: what its close might lose goes with it. The block is
    // closed whatever the close says, as the system has let the file go.
    if (block.open) platform::best_effort(release(block));
    return files_.remove(block.fcb);
}

bool RecordFiles::exists(FileBlock& block) {
    block.fcb.clear_bookkeeping();
    platform::FcbFileName found;
    return files_.search_first(block.fcb, found);
}

bool RecordFiles::size_in_records(FileBlock& block, std::uint32_t& records) {
    platform::Fcb probe = block.fcb;
    if (!drive_usable(block) || !files_.file_size(probe)) return false;
    records = probe.random_record;
    return true;
}

void RecordFiles::rewind(FileBlock& block) { block.set_record_number(0); }

bool RecordFiles::read(FileBlock& block, std::span<std::uint8_t, kRecordSize> buffer) {
    if (!block.open) return false;
    return files_.random_read(block.fcb, buffer) != platform::RecordReadResult::end_of_file;
}

bool RecordFiles::write(FileBlock& block, std::span<const std::uint8_t, kRecordSize> buffer) {
    if (!block.open) return false;
    return files_.random_write(block.fcb, buffer);
}

bool RecordFiles::commit(FileBlock& block) {
    if (!block.open) return false;
    return files_.commit(block.fcb);
}

namespace {

// Transfers `count` records one after another into or out of consecutive
// 128-byte slices of the buffer, stopping at the first that fails.
template <typename Buffer, typename TransferOne>
TransferResult transfer_records(FileBlock& block, Buffer buffer, std::uint16_t count, TransferOne transfer_one) {
    if (buffer.size() < std::size_t{count} * kRecordSize) return {false, count, 0};
    for (std::uint16_t done = 0; done < count; ++done) {
        const std::size_t offset = std::size_t{done} * kRecordSize;
        if (!transfer_one(buffer.subspan(offset).template first<kRecordSize>()))
            return {false, static_cast<std::uint16_t>(count - done), offset};
        block.set_record_number(block.record_number() + 1);
    }
    return {};
}

}  // namespace

TransferResult RecordFiles::read_records(FileBlock& block, std::span<std::uint8_t> buffer, std::uint16_t count) {
    return transfer_records(block, buffer, count,
                            [&](std::span<std::uint8_t, kRecordSize> record) { return read(block, record); });
}

TransferResult RecordFiles::write_records(FileBlock& block, std::span<const std::uint8_t> buffer, std::uint16_t count) {
    return transfer_records(block, buffer, count,
                            [&](std::span<const std::uint8_t, kRecordSize> record) { return write(block, record); });
}

}  // namespace qx::run
