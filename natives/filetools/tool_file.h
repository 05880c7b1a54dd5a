// The tool file block as the patch-file reader's source and the writer's
// sink, and a guard that closes it on every way out of a tool.
#pragma once

#include "natives/filetools/patch_reader.h"
#include "natives/filetools/patch_writer.h"
#include "platform/best_effort.h"
#include "records/file_block.h"

namespace qx::filetools {

class ToolFileSource final : public RecordSource {
public:
    ToolFileSource(run::RecordFiles& files, run::FileBlock& block) : files_(files), block_(block) {}
    Result read(std::span<std::uint8_t, kPatchBlockSize> buffer) override;

private:
    run::RecordFiles& files_;
    run::FileBlock& block_;
};

class ToolFileSink final : public RecordSink {
public:
    ToolFileSink(run::RecordFiles& files, run::FileBlock& block) : files_(files), block_(block) {}
    bool write(std::span<const std::uint8_t, kPatchRecordSize> record) override;

private:
    run::RecordFiles& files_;
    run::FileBlock& block_;
};

// Closes the tool file block when the tool leaves, however it leaves (^X and
// ^C at a key wait included), so that no file stays open behind it. A file
// being written that is left unfinished is dropped: the old file of that
// name, if any, stays as it was.
class ToolFileGuard {
public:
    enum class Left : bool { close, remove };

    ToolFileGuard(run::RecordFiles& files, run::FileBlock& block, Left left)
        : files_(files), block_(block), left_(left) {}
    ~ToolFileGuard() {
        if (!block_.open) return;
        if (left_ == Left::remove) files_.discard(block_);
        // The tool is leaving and has told what went wrong: a file it was
        // writing is dropped just above, and one it read loses nothing.
        platform::best_effort(files_.release(block_));
    }
    ToolFileGuard(const ToolFileGuard&) = delete;
    ToolFileGuard& operator=(const ToolFileGuard&) = delete;

private:
    run::RecordFiles& files_;
    run::FileBlock& block_;
    Left left_;
};

}  // namespace qx::filetools
