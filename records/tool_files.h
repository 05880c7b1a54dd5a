// What the file tools work with beside the script machine: the record-file
// layer with the tool file block, the work buffer, and the DOS services for
// the tools that use file handles.
#pragma once

#include <cstdint>
#include <span>

#include "platform/dos_files.h"
#include "records/file_block.h"

namespace qx::run {

inline constexpr int kWorkBufferSize = 1024;

struct ToolFiles {
    RecordFiles& files;
    FileBlock& tool;
    std::span<std::uint8_t, kWorkBufferSize> work_buffer;
    platform::DosFiles& dos;
};

}  // namespace qx::run
