// Splits a source into lines of tokens: names, numbers, strings, characters
// and signs. `#` starts a comment outside strings; a line that starts with a
// blank or a tab continues the directive above it.
//
//   name        letters, digits and _, not starting with a digit
//   number      decimal, or hex after 0x
//   "string"    bytes, with the escapes \" \' \\ \n \r \t \xHH
//   'c'         one character, with the same escapes
//   sign        one of : + - ( )
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/diagnostics.h"

namespace qx::assembler {

using tools::Diagnostics;
using tools::SourceFile;
using tools::SourcePlace;

struct Token {
    enum class Kind : std::uint8_t { name, number, string, character, sign };
    Kind kind = Kind::name;
    // A name, number or sign as written; a string's or character's bytes with
    // the escapes undone.
    std::string text;
    std::uint32_t number = 0;  // a number's value
    SourcePlace place;
};

struct SourceLine {
    SourcePlace place;
    bool indented = false;
    bool broken = false;  // the line had an error (already reported); its tokens are incomplete
    std::vector<Token> tokens;
};

// The lines of one file that hold tokens (blank and comment lines are left
// out). Errors are reported to `diagnostics` and mark their line broken.
std::vector<SourceLine> lex_file(std::size_t file_index, std::string_view text, Diagnostics& diagnostics);

// How a token is shown in a message: a name, number or sign as written, a
// string or character quoted.
std::string describe(const Token& token);

// The token is the sign `sign`.
inline bool is_sign(const Token& token, char sign) {
    return token.kind == Token::Kind::sign && token.text.size() == 1 && token.text[0] == sign;
}

}  // namespace qx::assembler
