// The assembled data space as C++: a header that declares it with a
// position constant for every label, and a source that defines its bytes in
// a readable listing (16 bytes a line, a comment at every label and word slot).
#pragma once

#include <string>

#include "tools/asm/assembler.h"

namespace qx::assembler {

// `name_space` is the C++ namespace of the declarations ("qx::data");
// `header_include` is how the source includes the header.
std::string render_header(const DataSpace& space, const std::string& name_space);
std::string render_source(const DataSpace& space, const std::string& name_space, const std::string& header_include);

}  // namespace qx::assembler
