/*
 * Joins the command words into a DOS command tail and parses a file name from its start.
 * load_program_prefix rejects bad words and an overlong tail with a HostError before it fills the
 * prefix; parse_dos_file_name rejects nothing and simply stops at what it cannot use, moving one
 * position through drive, name and type.
 */
#include "platform/program_loader.h"

#include <algorithm>
#include <cstdint>

namespace qx::platform {
namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::uint8_t upper_case(char c) {
    const auto byte = static_cast<std::uint8_t>(c);
    return (byte >= 'a' && byte <= 'z') ? static_cast<std::uint8_t>(byte - 'a' + 'A') : byte;
}

// Whether a character ends a name or type field.
bool ends_field(char c) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Tested on the unsigned byte: as a signed char, 0x80 and above would be negative and end the
    // field.
    if (byte <= 0x20) return true;  // control characters and the blank
    constexpr std::string_view kSeparators = ".\"/\\[]<>|+=;,:";
    return kSeparators.find(c) != std::string_view::npos;
}

// Fills `field` from text at `pos` until a character that ends it; "*" turns
// the rest of the field into "?"; characters beyond the field are skipped.
template <std::size_t N>
void parse_field(std::string_view text, std::size_t& pos, std::array<std::uint8_t, N>& field) {
    std::size_t filled = 0;
    while (pos < text.size() && !ends_field(text[pos])) {
        if (text[pos] == '*') {
            std::fill(field.begin() + static_cast<std::ptrdiff_t>(filled), field.end(), std::uint8_t{'?'});
            // Counts the field as full, so in "A*BC" the B and C are consumed but not stored.
            filled = N;
        } else if (filled < N) {
            field[filled++] = upper_case(text[pos]);
        }
        ++pos;
    }
}

}  // namespace

FcbFileName parse_dos_file_name(std::string_view text) {
    FcbFileName name;
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos + 1 < text.size() && text[pos + 1] == ':' && is_letter(text[pos])) {
        // Drives count from 1: "b:" gives 2. Without a drive prefix the field keeps its default.
        name.drive = static_cast<std::uint8_t>(upper_case(text[pos]) - 'A' + 1);
        pos += 2;
    }
    parse_field(text, pos, name.name);
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        parse_field(text, pos, name.type);
    }
    return name;
}

Result<ProgramPrefix> load_program_prefix(std::span<const std::string> words) {
    std::string tail;
    for (const std::string& word : words) {
        if (word.find('\r') != std::string::npos) return HostError{"a DOS word cannot hold a carriage return"};
        tail += ' ';
        tail += word;
    }
    // Must precede the copy: the 128 bytes also hold the count and the CR, leaving 126 for
    // characters.
    if (tail.size() > kMaxCommandTail) {
        return HostError{"the DOS command tail (the DOS words with a blank before each) is " +
                         std::to_string(tail.size()) + " characters long; DOS passes at most " +
                         std::to_string(kMaxCommandTail)};
    }
    ProgramPrefix prefix;
    // The parser skips the leading blank and stops at the next one, so later words play no part.
    prefix.first_word = parse_dos_file_name(tail);
    prefix.tail[0] = static_cast<std::uint8_t>(tail.size());
    std::copy(tail.begin(), tail.end(), prefix.tail.begin() + 1);
    // The count leaves out this CR: the single word "x" gives 2, blank, x, CR.
    prefix.tail[tail.size() + 1] = '\r';
    return prefix;
}

}  // namespace qx::platform
