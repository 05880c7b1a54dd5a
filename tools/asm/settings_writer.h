// The settings table as C++ (data/settings_table.h and .cpp) and as the
// reference of docs/settings.md.
#pragma once

#include <string>

#include "tools/asm/settings_table.h"
#include "tools/asm/user_area.h"

namespace qx::assembler {

std::string render_settings_header(const SettingsTable& table, const std::string& name_space);
std::string render_settings_source(const SettingsTable& table, const std::string& name_space,
                                   const std::string& header_include);
// Every setting with its menus, what it takes and its default, the value of
// the built-in copy of the user area.
std::string render_settings_reference(const SettingsTable& table, const UserAreaLayout& layout);

}  // namespace qx::assembler
