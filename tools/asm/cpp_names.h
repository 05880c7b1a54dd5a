// Names of the sources that become C++ names in the generated files.
#pragma once

#include <string_view>

namespace qx::assembler {

// C++ keywords, reserved identifiers and macros of the standard headers that
// the generated files may meet: none of these can name a label or a field.
bool is_reserved_name(std::string_view name);

}  // namespace qx::assembler
