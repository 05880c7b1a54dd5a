#include "platform/dos_files_names.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace qx::platform::dos_names {

namespace {

constexpr std::string_view kNamePunctuation = "$#&@!%()-{}'`_";

std::uint8_t upper(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c; }

// Copies `part` upper-cased into the blank-padded field; false when it is
// empty (unless allowed), too long, or holds a character that is no name
// character.
bool fill_field(std::string_view part, std::span<std::uint8_t> field, bool may_be_empty) {
    if (part.size() > field.size() || (part.empty() && !may_be_empty)) return false;
    if (!std::all_of(part.begin(), part.end(), is_name_char)) return false;
    std::fill(field.begin(), field.end(), std::uint8_t{' '});
    std::transform(part.begin(), part.end(), field.begin(), [](char c) { return upper(static_cast<std::uint8_t>(c)); });
    return true;
}

// The characters of a blank-padded field up to its padding, or nullopt when
// a blank is followed by anything but blanks or a character is no name
// character.
std::optional<std::string> field_text(std::span<const std::uint8_t> field) {
    std::string text;
    std::size_t i = 0;
    for (; i < field.size() && field[i] != ' '; ++i) {
        const char c = static_cast<char>(field[i]);
        if (!is_name_char(c)) return std::nullopt;
        text.push_back(static_cast<char>(upper(field[i])));
    }
    for (; i < field.size(); ++i) {
        if (field[i] != ' ') return std::nullopt;
    }
    return text;
}

}  // namespace

bool is_name_char(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && kNamePunctuation.find(c) != std::string_view::npos;
}

std::optional<FcbFileName> from_host_name(std::string_view host_name) {
    const std::size_t point = host_name.find('.');
    const std::string_view name_part = host_name.substr(0, point);
    const bool has_type = point != std::string_view::npos;
    const std::string_view type_part = has_type ? host_name.substr(point + 1) : std::string_view{};
    FcbFileName result;
    if (!fill_field(name_part, result.name, false)) return std::nullopt;
    // A point must be followed by a type ("NAME." is no DOS name).
    if (!fill_field(type_part, result.type, !has_type)) return std::nullopt;
    return result;
}

bool has_wildcard(const FcbFileName& name) {
    return std::ranges::find(name.name, '?') != name.name.end() || std::ranges::find(name.type, '?') != name.type.end();
}

bool matches(const FcbFileName& pattern, const FcbFileName& candidate) {
    const auto same = [](std::uint8_t want, std::uint8_t have) { return want == '?' || upper(want) == have; };
    return std::ranges::equal(pattern.name, candidate.name, same) &&
           std::ranges::equal(pattern.type, candidate.type, same);
}

std::optional<std::string> host_name_for_new_file(const FcbFileName& name) {
    const std::optional<std::string> base = field_text(name.name);
    const std::optional<std::string> type = field_text(name.type);
    if (!base || !type || base->empty()) return std::nullopt;
    return type->empty() ? *base : *base + "." + *type;
}

std::optional<FcbFileName> parse_root_path(std::string_view dos_path) {
    std::uint8_t drive = 0;
    if (dos_path.size() >= 2 && dos_path[1] == ':') {
        const std::uint8_t letter = upper(static_cast<std::uint8_t>(dos_path[0]));
        if (letter < 'A' || letter > 'P') return std::nullopt;
        drive = static_cast<std::uint8_t>(letter - 'A' + 1);
        dos_path.remove_prefix(2);
    }
    if (!dos_path.empty() && dos_path.front() == '\\') dos_path.remove_prefix(1);
    std::optional<FcbFileName> name = from_host_name(dos_path);
    if (name) name->drive = drive;
    return name;
}

}  // namespace qx::platform::dos_names
