// The one run state: the fixed areas laid out at start-up and every run
// variable. Nothing of the run is allocated later.
#pragma once

#include <array>
#include <cstdint>

#include "console/console.h"
#include "platform/pc.h"
#include "records/file_block.h"
#include "records/tool_files.h"
#include "run/help_file.h"
#include "userarea/image.h"

namespace qx::run {

inline constexpr int kImageRecords = 33;
inline constexpr int kImageSize = userarea::kImageSize;  // 4224
static_assert(kImageSize == kImageRecords * kRecordSize);
// The machine stack of the original layout; the host's own stack serves the
// program, but the memory check counts it with the other areas.
inline constexpr int kStackSize = 256;
inline constexpr std::uint32_t kFixedAreasSize =
    kStackSize + kWorkBufferSize + kHelpDirectorySize + kImageSize + kImageSize;

struct RunState {
    explicit RunState(platform::Pc& machine);
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    platform::Pc& pc;

    // The fixed areas.
    std::array<std::uint8_t, kWorkBufferSize> work_buffer{};
    std::array<std::uint8_t, kHelpDirectorySize> help_directory{};
    std::array<std::uint8_t, kImageSize> image{};
    // The 33 records as start-up read them: what a failed write in place
    // puts back, so that the program file is never left part old, part new.
    std::array<std::uint8_t, kImageSize> original_records{};

    // The console and what it prints from.
    console::ConsoleState console_state;
    console::TextPlans text_plans;
    console::ConsoleData console_data;
    console::Console console;

    // The record-file layer and the four file blocks.
    RecordFiles files;
    FileBlock program;
    FileBlock output;
    FileBlock tool;
    FileBlock help;
    HelpReader help_reader;

    // Where patch writers and most native routines work.
    userarea::ImageOffset patch_pointer;
    // On when the installed copy goes to another file than the program file.
    bool separate_output = false;

    // What the file tools work with.
    ToolFiles tool_files() { return {files, tool, work_buffer, pc.files}; }
};

}  // namespace qx::run
