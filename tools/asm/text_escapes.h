// The escapes of source strings (\" \' \\ \n \r \t \xHH), undone when reading
// and made again when a string is shown in a message or a listing comment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qx::assembler {

struct EscapeResult {
    std::uint8_t byte = 0;
    std::size_t length = 0;  // characters taken, the backslash included
    std::string error;       // empty unless the escape is malformed
};

// `text` begins with the backslash.
EscapeResult undo_escape(std::string_view text);

// The bytes as a quoted string with escapes: printable ASCII as itself, the
// rest as above. The result always ends with the closing quote.
std::string quote_bytes(std::string_view bytes);

// The byte as a 'c' character with escapes, as a source writes it.
std::string quote_character(char c);

// One character for a message: 'c' when printable, else its hex value.
std::string describe_character(char c);

// "0x" and `digits` upper-case hex digits.
std::string hex(unsigned value, int digits);

}  // namespace qx::assembler
