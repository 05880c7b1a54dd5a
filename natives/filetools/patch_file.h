// A whole patch file applied to the image buffer, line by line: the one
// loop that the auto patcher and batch use share.
#pragma once

#include <cstdint>
#include <span>

#include "console/line_buffer.h"
#include "natives/filetools/patch_line.h"
#include "natives/filetools/patch_reader.h"

namespace qx::filetools {

// Told before each line is read (the auto patcher prints a dot).
class PatchProgress {
public:
    virtual void next_line() = 0;

protected:
    ~PatchProgress() = default;
};

enum class PatchRunStatus : std::uint8_t {
    complete,       // the text ended; every line applied
    read_failed,    // the records stopped before the file's end; the lines read stay applied
    syntax_error,   // `line` holds the faulty line; the lines before stay applied
    outside_image,  // `line` holds the line that was refused
};

struct PatchRun {
    PatchRunStatus status = PatchRunStatus::complete;
    PatchLine line;
    PatchLineFault fault;  // of a syntax error or a refused line
};

// Sets the patch pointer to user-area address 0x0117 (UDATE) and applies
// the text line by line until its end or the first faulty line.
PatchRun apply_patch_text(RecordSource& source, std::span<std::uint8_t, kPatchBlockSize> work_buffer,
                          std::span<std::uint8_t> image, std::uint16_t& patch_pointer, console::LineBuffer& scratch,
                          PatchProgress& progress);

}  // namespace qx::filetools
