/*
 * Turns a line of group numbers into keep flags in two passes, so that a refusal at any point
 * leaves the table untouched: the numbers are first gathered in a local array, and the flags are
 * set once the whole line has passed.
 */
#include "natives/filetools/printer_overlay_selection.h"

#include <array>

namespace qx::filetools::overlay {
namespace {

constexpr bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

std::size_t skip_blanks(std::span<const std::uint8_t> line, std::size_t at) {
    while (at < line.size() && line[at] == ' ') ++at;
    return at;
}

}  // namespace

bool parse_selection(std::span<const std::uint8_t> line, DriverTable& table) {
    const int groups = table.group_count();
    std::array<bool, kMaxDrivers + 1> chosen{};
    std::size_t at = skip_blanks(line, 0);
    while (at < line.size()) {
        if (!is_digit(line[at])) return false;  // also an empty number
        // A number past the list stays past it, however many digits follow.
        int number = 0;
        // With 12 groups, "1234" stops growing at 123, so a long number cannot overflow.
        for (; at < line.size() && is_digit(line[at]); ++at)
            if (number <= groups) number = number * 10 + (line[at] - '0');
        if (number == 0 || number > groups) return false;
        chosen[static_cast<std::size_t>(number)] = true;
        if (at == line.size()) break;
        if (line[at] != ',') return false;
        // After "1," this reaches the end and the loop stops, which accepts the closing comma.
        at = skip_blanks(line, at + 1);
    }
    for (int number = 1; number <= groups; ++number)
        if (chosen[static_cast<std::size_t>(number)]) table.keep_group(number);
    return true;
}

}  // namespace qx::filetools::overlay
