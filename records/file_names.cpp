#include "records/file_names.h"

#include <string_view>

#include "console/text_utils.h"

namespace qx::run {
namespace {

constexpr std::string_view kValidSigns = "$#&@!%()-{}'`_*?";

bool valid_name_character(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           kValidSigns.find(static_cast<char>(c)) != std::string_view::npos;
}

// Fills `field` from `text[i]` on, up to a point or the end of the text or
// the field's width; "*" fills the rest with "?". Returns false on an invalid
// character. On return `i` is at the first character not taken and
// `ended_early` tells whether the field was ended by its width or by "*".
template <std::size_t Width>
bool take_field(std::span<const std::uint8_t> text, std::size_t& i, std::array<std::uint8_t, Width>& field,
                bool& ended_early) {
    ended_early = false;
    std::size_t k = 0;
    for (; k < Width; ++k, ++i) {
        if (i == text.size() || text[i] == '.') break;
        const std::uint8_t c = text[i];
        if (c == '*') {
            for (; k < Width; ++k) field[k] = '?';
            ++i;
            ended_early = true;
            return true;
        }
        if (!valid_name_character(c)) return false;
        field[k] = c;
    }
    if (k == Width) ended_early = true;
    for (; k < Width; ++k) field[k] = ' ';
    return true;
}

}  // namespace

bool file_name_parse(console::LineBuffer& line, platform::FcbFileName& name) {
    const std::size_t count = line.count();
    if (count == 0) return false;
    console::capitalise_in_place({line.text(), count});
    const std::span<const std::uint8_t> text{line.text(), count};
    name.drive = 0;

    std::size_t i = 0;
    if (count > 1 && text[1] == ':') {
        if (text[0] < 'A' || text[0] > 'P') return false;
        name.drive = static_cast<std::uint8_t>(text[0] - 'A' + 1);
        i = 2;
        if (i == count) return false;
    }

    if (i == count || !valid_name_character(text[i])) return false;
    bool skip_rest = false;
    if (!take_field(text, i, name.name, skip_rest)) return false;
    if (skip_rest) {
        // The name was full: what follows up to a point or the end is passed
        // over, but must still be valid, bar the line's last character.
        for (; i < count && text[i] != '.'; ++i)
            if (i + 1 < count && !valid_name_character(text[i])) return false;
    }

    name.type = {' ', ' ', ' '};
    if (i < count && text[i] == '.') {
        ++i;
        for (std::size_t k = 0; k < 3 && i < count; ++k, ++i) {
            const std::uint8_t c = text[i];
            if (c == '*') {
                for (; k < 3; ++k) name.type[k] = '?';
                break;
            }
            if (!valid_name_character(c)) return false;
            name.type[k] = c;
        }
    }
    return true;
}

void apply_default_type(platform::FcbFileName& name) {
    if (name.type[0] == ' ') name.type = {'E', 'X', 'E'};
}

void file_name_format(const platform::FcbFileName& name, DrivePart drive_part, console::LineBuffer& line) {
    const std::span<std::uint8_t> out = line.text_area();
    std::size_t n = 0;
    platform::show_file_name(name, drive_part == DrivePart::with, [&](std::uint8_t c) { out[n++] = c; });
    out[n] = 0;
}

}  // namespace qx::run
