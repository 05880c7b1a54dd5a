// Menus declared by their items. A declaration expands into the directives
// that a written menu would be: one `script` directive (the screen, the key
// table and the stanzas of the keys) and the `text` directives of its
// screen, which the parser then reads like any other. Every token of the
// expansion carries the place of the declaration line it comes from, so
// errors name the line that was written.
//
//   menu_frame                       the texts and columns that every menu shares
//   menu NAME "Title"                a menu whose items lead to further menus or tools
//   field_menu NAME "Title"          a menu whose items are fields of the user area
//   letter_menu NAME "Title"         a letter menu: each letter patches one item
//
// The grammar of their lines is in userarea/menus/README.md.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "tools/asm/directives.h"
#include "tools/asm/lexer.h"
#include "tools/asm/menu_declaration.h"

namespace qx::assembler {

// A label line (`name:`) in column 0 goes on with the declaration above it,
// as it does with a script.
bool is_menu_keyword(std::string_view keyword);
inline constexpr std::string_view kMenuFrameKeyword = "menu_frame";

class MenuExpander {
public:
    explicit MenuExpander(Diagnostics& diagnostics) : diagnostics_(diagnostics) {}

    // Reads the `menu_frame` directive; there is at most one.
    void read_frame(const Directive& directive);

    // The directives that the declaration stands for, or nothing when it has
    // an error (already reported).
    std::optional<std::vector<Directive>> expand(const Directive& directive);

    // Every declaration expanded, for the settings table.
    const std::vector<MenuDeclaration>& declarations() const { return declarations_; }

private:
    Diagnostics& diagnostics_;
    MenuFrame frame_;
    std::vector<MenuDeclaration> declarations_;
};

}  // namespace qx::assembler
