/*
 * Groups lexed lines in a single pass that holds one open directive. A column-0 line closes it
 * through finish() unless the callback keeps that line, and the end of the input closes the last
 * one. One broken line drops its whole directive.
 */
#include "tools/asm/directives.h"

namespace qx::assembler {

std::vector<Token> Directive::all_tokens() const {
    std::vector<Token> tokens;
    for (const SourceLine& line : lines) tokens.insert(tokens.end(), line.tokens.begin(), line.tokens.end());
    return tokens;
}

std::vector<Directive> gather_directives(std::vector<SourceLine> lines, Diagnostics& diagnostics,
                                         const ContinuesDirective& continues) {
    std::vector<Directive> directives;
    Directive directive;
    bool broken = false;  // one of its lines had an error
    const auto finish = [&] {
        if (!directive.lines.empty() && !broken) directives.push_back(std::move(directive));
        directive = {};
        broken = false;
    };
    for (SourceLine& line : lines) {
        // The callback is asked only about unbroken lines, because a broken one carries no tokens
        // to look at.
        const bool kept =
            continues && !directive.lines.empty() && !broken && !line.broken && continues(directive, line);
        if (!line.indented && !kept) {
            finish();
        } else if (directive.lines.empty()) {
            // A broken stray line is skipped silently, since the lexer has already reported it.
            if (!line.broken) diagnostics.error(line.place, "an indented line must continue a directive");
            continue;
        }
        broken = broken || line.broken;
        directive.lines.push_back(std::move(line));
    }
    finish();
    return directives;
}

}  // namespace qx::assembler
