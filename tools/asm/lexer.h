// Splits a data-space source into lines of tokens: names, numbers and
// strings. `#` starts a comment outside strings; a line that starts with a
// blank or a tab continues the directive above it.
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
    enum class Kind : std::uint8_t { name, number, string };
    Kind kind = Kind::name;
    std::string text;          // a name as written, or a string's bytes with its escapes undone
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

// How a token is shown in a message: a name or number as written, a string quoted.
std::string describe(const Token& token);

}  // namespace qx::assembler
