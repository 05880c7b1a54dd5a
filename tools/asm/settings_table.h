// The settings table: every menu item reached from the Installation Menu,
// by the letters typed to reach it, and among them the settings, the items
// that show one value and edit it in place (a field menu's item with a field
// opcode, or an item whose stanza asks for one text). It is read from the
// same declarations and stanzas that the menus are assembled from; an item
// that looks like a setting but cannot be described is an error at its line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/asm/directives.h"
#include "tools/asm/menu_declaration.h"
#include "tools/asm/operands.h"
#include "userarea/setting.h"

namespace qx::assembler {

// The menu that the key paths start from.
inline constexpr std::string_view kSettingsRoot = "main_menu";

using userarea::MenuItemKind;
using userarea::SettingKind;

struct SettingRow {
    std::string keys;                // "A.A.C.A"
    std::vector<std::string> menus;  // the titles from the Installation Menu down
    std::string name;
    std::string layout;  // the layout code that shows it on the menu line, or "" when the line shows none
    std::uint16_t field = 0;
    std::string field_written;  // the field as the source names it
    std::string editor;         // the opcode that edits it
    SettingKind kind = SettingKind::byte_number;
    std::uint16_t minimum = 0;  // a number's limits
    std::uint16_t maximum = 0;  // and a text's or character's most characters
    std::uint8_t mask = 0;      // a flag bit's mask
    std::uint8_t mode = 0;      // a text's string mode
    SourcePlace place;
};

struct MenuItemRow {
    std::string keys;
    std::vector<std::string> menus;  // the titles of the menus on the way, its own menu's last
    std::string name;                // the item's name, or a menu's title
    MenuItemKind kind = MenuItemKind::other;
};

struct SettingsTable {
    std::vector<MenuItemRow> items;    // in menu order, each menu before its items
    std::vector<SettingRow> settings;  // in menu order
};

// `scripts` are the `script` directives; the menus' own stanzas come with
// their declarations. Without the root menu the table is empty.
SettingsTable build_settings_table(const std::vector<MenuDeclaration>& menus, const std::vector<Directive>& scripts,
                                   const UserAreaNames* user_area_names, Diagnostics& diagnostics);

}  // namespace qx::assembler
