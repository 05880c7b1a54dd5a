// One line of a patch file, `USERADDR=PATCHES`, applied to the image buffer.
#pragma once

#include <cstdint>
#include <span>

#include "console/line_buffer.h"
#include "natives/filetools/patch_reader.h"

namespace qx::filetools {

enum class PatchLineStatus : std::uint8_t {
    applied,
    syntax_error,   // what the line wrote before its fault stays written
    outside_image,  // its address or bytes leave the image buffer: nothing written
};

// Applies `line` at the address its USERADDR gives, or at `patch_pointer` (a
// position in the image buffer) for a continuation line. When it applies,
// `patch_pointer` is left just behind the last byte written, or at the
// line's address when it wrote none; otherwise it is not moved. USERADDR and
// every equation item are evaluated in the text area of `scratch`.
PatchLineStatus apply_patch_line(const PatchLine& line, std::span<std::uint8_t> image, std::uint16_t& patch_pointer,
                                 console::LineBuffer& scratch);

}  // namespace qx::filetools
