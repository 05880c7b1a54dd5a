// Groups the lines of a source into directives: a line in column 0 starts
// one, and the indented lines below it continue it. A directive with a line
// that had an error is left out (the error is already reported).
#pragma once

#include <functional>
#include <vector>

#include "tools/asm/lexer.h"

namespace qx::assembler {

struct Directive {
    std::vector<SourceLine> lines;  // the first in column 0, the rest indented

    const Token& keyword() const { return lines.front().tokens.front(); }
    // Every token of every line, in order.
    std::vector<Token> all_tokens() const;
};

// `continues`, when given, may keep a line of column 0 in the directive
// above it (the label lines of a script).
using ContinuesDirective = std::function<bool(const Directive& open, const SourceLine& line)>;
std::vector<Directive> gather_directives(std::vector<SourceLine> lines, Diagnostics& diagnostics,
                                         const ContinuesDirective& continues = {});

}  // namespace qx::assembler
