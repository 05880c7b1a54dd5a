// The tokens of one directive, its continuation lines included, read in turn.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/asm/lexer.h"

namespace qx::assembler {

class TokenStream {
public:
    explicit TokenStream(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    bool at_end() const { return next_ >= tokens_.size(); }
    std::size_t left() const { return at_end() ? 0 : tokens_.size() - next_; }
    const Token& peek() const { return tokens_[next_]; }
    const Token& take() { return tokens_[next_++]; }

private:
    std::vector<Token> tokens_;
    std::size_t next_ = 0;
};

}  // namespace qx::assembler
