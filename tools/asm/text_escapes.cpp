/*
 * Converts between raw bytes and their written form in sources and messages. undo_escape reads one
 * escape and reports how far to move on; the quoting functions go the other way, with
 * quote_character built on quote_bytes.
 */
#include "tools/asm/text_escapes.h"

#include <optional>

#include "platform/hex_digit.h"
#include "script/disassembler.h"

namespace qx::assembler {
namespace {

int hex_digit_value(char c) {
    const std::optional<std::uint8_t> digit = platform::hex_digit_value(static_cast<std::uint8_t>(c));
    return digit ? *digit : -1;
}

}  // namespace

// On an error the length is still at least 1, so a caller that moves on by it always advances.
// \x41 gives 4 * 16 + 1 = 65 and length 4.
EscapeResult undo_escape(std::string_view text) {
    if (text.size() < 2) return {0, 1, "a backslash ends the line inside a string"};
    switch (text[1]) {
    case '"': return {'"', 2, {}};
    case '\'': return {'\'', 2, {}};
    case '\\': return {'\\', 2, {}};
    case 'n': return {0x0A, 2, {}};
    case 'r': return {0x0D, 2, {}};
    case 't': return {0x09, 2, {}};
    case 'x': {
        // The size is tested before each digit is read, so a cut-off \x4 yields -1 instead of
        // reading past the end.
        const int high = text.size() > 2 ? hex_digit_value(text[2]) : -1;
        const int low = text.size() > 3 ? hex_digit_value(text[3]) : -1;
        if (high < 0 || low < 0) return {0, 2, "\\x needs two hex digits"};
        return {static_cast<std::uint8_t>(high * 16 + low), 4, {}};
    }
    default: {
        const char c = text[1];
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte > 0x20 && byte <= 0x7E) return {0, 2, std::string("unknown escape \\") + c};
        return {0, 2, "unknown escape: a backslash before " + describe_character(c)};
    }
    }
}

std::string quote_bytes(std::string_view bytes) {
    std::string text = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte >= 0x20 && byte <= 0x7E) {
            text += c;
        } else {
            // Line breaks and tabs take this form too: a line feed is shown as \x0A.
            text += "\\x" + script::hex_digits(byte, 2);
        }
    }
    return text + "\"";
}

std::string quote_character(char c) {
    // quote_bytes leaves a single quote bare, which would end the character early.
    if (c == '\'' || c == '\\') return std::string("'\\") + c + "'";
    const std::string quoted = quote_bytes(std::string_view(&c, 1));
    return std::string("'").append(quoted, 1, quoted.size() - 2).append("'");
}

std::string describe_character(char c) {
    const auto byte = static_cast<std::uint8_t>(c);
    // The blank counts as not printable here and is shown as 0x20.
    if (byte > 0x20 && byte <= 0x7E) return std::string("'") + c + "'";
    return hex(byte, 2);
}

std::string hex(unsigned value, int digits) { return "0x" + script::hex_digits(value, digits); }

}  // namespace qx::assembler
