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

// What is wrong with a line that was not applied, for messages that say why.
enum class PatchFault : std::uint8_t {
    none,
    line_too_long,     // more than 126 characters
    no_equals,         // no "=" in the line
    term_too_long,     // the address or an item holds 80 characters or more
    unknown_name,      // a term that is neither a label nor a hexadecimal number
    invalid_equation,  // every term is known, but the equation has no value (a division by zero, ...)
    comma_expected,    // something other than a comma follows a string
    address_outside,   // the address lies outside the image buffer
    bytes_outside,     // the bytes would run past the end of the image buffer
};

struct PatchLineFault {
    PatchFault kind = PatchFault::none;
    std::uint8_t start = 0;   // the text at fault, within the line's characters
    std::uint8_t length = 0;  // (the whole term, item or address)
};

// Applies `line` at the address its USERADDR gives, or at `patch_pointer` (a
// position in the image buffer) for a continuation line. When it applies,
// `patch_pointer` is left just behind the last byte written, or at the
// line's address when it wrote none; otherwise it is not moved, and `fault`
// says what is wrong. USERADDR and every equation item are evaluated in the
// text area of `scratch`.
PatchLineStatus apply_patch_line(const PatchLine& line, std::span<std::uint8_t> image, std::uint16_t& patch_pointer,
                                 console::LineBuffer& scratch, PatchLineFault& fault);

}  // namespace qx::filetools
