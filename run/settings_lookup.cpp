// The settings table looked up by key path, and a setting's --show line.
#include <cstddef>

#include "data/settings_table.h"
#include "run/settings.h"
#include "userarea/image.h"

namespace qx::run {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Key paths compare in either case: keys are read upper-cased at the menus.
bool same_keys(std::string_view table_keys, std::string_view keys) {
    if (table_keys.size() != keys.size()) return false;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (table_keys[i] != upper(keys[i])) return false;
    return true;
}

}  // namespace

const userarea::MenuItemPath* find_menu_item(std::string_view keys) {
    for (const userarea::MenuItemPath& item : data::kMenuItemPaths)
        if (same_keys(item.keys, keys)) return &item;
    return nullptr;
}

const userarea::Setting* find_setting(std::string_view keys) {
    for (const userarea::Setting& setting : data::kSettings)
        if (same_keys(setting.keys, keys)) return &setting;
    return nullptr;
}

bool setting_lies_under(const userarea::Setting& setting, std::string_view keys) {
    if (keys.empty()) return true;
    if (setting.keys.size() < keys.size()) return false;
    if (!same_keys(setting.keys.substr(0, keys.size()), keys)) return false;
    return setting.keys.size() == keys.size() || setting.keys[keys.size()] == '.';
}

void write_setting_line(MessageLine& line, const userarea::Setting& setting, std::span<const std::uint8_t> image) {
    const auto put = [&](char c) { line.add_char(c); };
    const auto byte = [&](std::uint32_t address) -> int {
        if (address > 0xFFFF) return -1;
        const std::span<const std::uint8_t> at =
            userarea::image_from(image, userarea::UserAddress{static_cast<std::uint16_t>(address)});
        return at.empty() ? -1 : at[0];
    };
    line.add(setting.keys).add("=");
    userarea::write_setting_value(setting, byte, put);
    line.add("  # ").add(setting.menus).add(" > ").add(setting.name).add(" (");
    userarea::write_setting_takes(setting, put);
    line.add(")");
}

}  // namespace qx::run
