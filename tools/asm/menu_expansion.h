// Expands a declared menu into the directives that the menu written out
// would be: its `script` (the screen's PRINTs, the key table, the stanzas
// of the keys) and its `text`s. Every token carries the place of the
// declaration line it comes from.
#pragma once

#include <vector>

#include "tools/asm/directives.h"
#include "tools/asm/menu_declaration.h"

namespace qx::assembler {

// `frame` holds all that the menu takes from it.
std::vector<Directive> expand_menu(const MenuDeclaration& menu, const MenuFrame& frame);

}  // namespace qx::assembler
