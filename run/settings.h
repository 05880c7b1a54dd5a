// Settings from the shell: the settings table (data/settings_table.h) looked
// up by key path, a setting's line as --show prints it, and --set, which
// stores a value exactly as the item's editor stores it when the value is
// typed at its prompt.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "console/console.h"
#include "run/message_line.h"
#include "userarea/setting.h"

namespace qx::run {

// The menu item whose key path is `keys` (either case), or nullptr.
const userarea::MenuItemPath* find_menu_item(std::string_view keys);
// The setting whose key path is `keys` (either case), or nullptr.
const userarea::Setting* find_setting(std::string_view keys);

// Whether the setting lies at `keys` or below it ("A.A" holds "A.A.C.A");
// an empty `keys` holds every setting.
bool setting_lies_under(const userarea::Setting& setting, std::string_view keys);

// The setting's line: KEYS=VALUE, two blanks, "# ", the menus, the name and
// what it takes in parentheses. `image` is the image buffer.
void write_setting_line(MessageLine& line, const userarea::Setting& setting, std::span<const std::uint8_t> image);

// Sets what `assignment` (KEYS=VALUE) says in the image buffer, as the
// item's editor does with VALUE typed at its prompt and RETURN; a number is
// read from the console's line buffer, as the editor reads it. On a refusal
// nothing is stored and `refusal` says why.
bool assign_setting(std::string_view assignment, std::span<std::uint8_t> image, console::Console& console,
                    MessageLine& refusal);

}  // namespace qx::run
