// Reads the lines of a menu declaration: its heading, its options, its
// items and the script of its own that follows its first label.
#pragma once

#include <string>
#include <vector>

#include "tools/asm/directives.h"
#include "tools/asm/menu_declaration.h"

namespace qx::assembler {

// Reports every error to `diagnostics` and gives false after any. The
// frame gives the columns of menus that name none of their own.
bool read_menu_declaration(const Directive& directive, const MenuFrame& frame, Diagnostics& diagnostics,
                           MenuDeclaration& menu);

}  // namespace qx::assembler
