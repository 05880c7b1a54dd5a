// The user-area layout as C++: a header with the label table's declaration,
// the copy's bounds and a constant for every named field, and a source that
// defines the table and the copy (16 bytes a line, a comment at every entry).
#pragma once

#include <string>

#include "tools/asm/user_area.h"

namespace qx::assembler {

std::string render_user_area_header(const UserAreaLayout& layout);
// `header_include` is how the source includes the header.
std::string render_user_area_source(const UserAreaLayout& layout, const std::string& header_include);

}  // namespace qx::assembler
