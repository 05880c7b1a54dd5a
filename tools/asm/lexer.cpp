/*
 * Turns source text into lines of tokens in one forward pass. lex_file cuts off a line and hands
 * it to a fresh LineLexer, whose run() picks a token reader by the next character; a reader that
 * succeeds leaves at_ just past what it consumed. The first error ends the line with one message.
 * That line is still returned, marked broken and without tokens, so later stages know it was
 * there, and lexing resumes with the next line.
 */
#include "tools/asm/lexer.h"

#include <optional>

#include "platform/hex_digit.h"
#include "tools/asm/text_escapes.h"

namespace qx::assembler {
namespace {

// Numbers above this are out of range for every operand; capping keeps the
// arithmetic from overflowing.
constexpr std::uint32_t kLargestNumber = 0xFFFFFF;

// A minus is a token of its own, so a number token is never negative: -5 gives the sign - and the
// number 5.
constexpr std::string_view kSigns = ":+-()";

bool is_word_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::optional<int> digit_value(char c, int base) {
    const std::optional<std::uint8_t> digit = platform::hex_digit_value(static_cast<std::uint8_t>(c));
    // The hex digit reader serves both bases; A has the value 10, which this test refuses in a
    // decimal number.
    if (!digit || *digit >= base) return std::nullopt;
    return *digit;
}

// A run of word characters that begins with a digit: decimal, or hex after 0x.
std::optional<std::uint32_t> parse_number(std::string_view word) {
    int base = 10;
    // A bare 0x has no digits after the prefix, so it stays decimal and fails on the x.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        word.remove_prefix(2);
    }
    std::uint32_t value = 0;
    for (const char c : word) {
        const std::optional<int> digit = digit_value(c, base);
        if (!digit) return std::nullopt;
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(*digit);
        // Once over the limit the value sticks at 0x1000000, and the next step gives at most
        // 0x1000000F, which fits in 32 bits. The loop goes on so that a bad digit later in the
        // word still makes it malformed.
        if (value > kLargestNumber) value = kLargestNumber + 1;
    }
    return value;
}

class LineLexer {
public:
    LineLexer(std::string_view text, SourcePlace place, Diagnostics& diagnostics)
        : text_(text), place_(place), diagnostics_(diagnostics) {}

    // The tokens of the line, or nothing when the line has an error.
    std::optional<std::vector<Token>> run() {
        std::vector<Token> tokens;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == ' ' || c == '\t') {
                ++at_;
            } else if (c == '#') {
                // A # inside quotes is consumed by quoted_token, so one met here starts a comment.
                break;
            } else if (c == '"' || c == '\'') {
                std::optional<Token> token = quoted_token(c);
                if (!token) return std::nullopt;
                tokens.push_back(std::move(*token));
            } else if (kSigns.find(c) != std::string_view::npos) {
                Token token;
                token.kind = Token::Kind::sign;
                token.text = std::string(1, c);
                token.place = place_;
                tokens.push_back(std::move(token));
                ++at_;
            } else if (is_word_character(c)) {
                std::optional<Token> token = word_token();
                if (!token) return std::nullopt;
                tokens.push_back(std::move(*token));
            } else {
                fail("unexpected character " + describe_character(c));
                return std::nullopt;
            }
        }
        return tokens;
    }

private:
    std::optional<Token> word_token() {
        const std::size_t start = at_;
        while (at_ < text_.size() && is_word_character(text_[at_])) ++at_;
        const std::string_view word = text_.substr(start, at_ - start);
        Token token;
        token.place = place_;
        token.text = std::string(word);
        // The whole run of word characters is judged at once, so 12ab is a malformed number, not
        // 12 followed by a name.
        if (word[0] >= '0' && word[0] <= '9') {
            const std::optional<std::uint32_t> value = parse_number(word);
            if (!value) {
                fail("malformed number " + std::string(word));
                return std::nullopt;
            }
            if (*value > kLargestNumber) {
                fail("number " + std::string(word) + " is too large");
                return std::nullopt;
            }
            token.kind = Token::Kind::number;
            token.number = *value;
        }
        return token;
    }

    // A "string" or a 'c' character, after its opening quote `quote`.
    std::optional<Token> quoted_token(char quote) {
        ++at_;  // the opening quote
        Token token;
        token.kind = quote == '"' ? Token::Kind::string : Token::Kind::character;
        token.place = place_;
        while (true) {
            // text_ is a single line, so a quote cannot be closed on a later one.
            if (at_ >= text_.size()) {
                fail(quote == '"' ? "string without its closing quote" : "character without its closing quote");
                return std::nullopt;
            }
            const char c = text_[at_];
            if (c == quote) {
                ++at_;
                break;
            }
            if (c == '\\') {
                // The escape is stepped over as a whole, its length counted from the backslash, so
                // an escaped quote joins the text and never reaches the closing test above.
                const EscapeResult escape = undo_escape(text_.substr(at_));
                if (!escape.error.empty()) {
                    fail(escape.error);
                    return std::nullopt;
                }
                token.text.push_back(static_cast<char>(escape.byte));
                at_ += escape.length;
                continue;
            }
            // Where char is signed, bytes from 0x80 up are negative and fail the first test; where
            // it is unsigned, they fail the second.
            if (c < 0x20 || c > 0x7E) {
                fail("character " + describe_character(c) + " in a string: write it as \\xHH");
                return std::nullopt;
            }
            token.text.push_back(c);
            ++at_;
        }
        // The size is taken after the escapes are undone, so '\n' passes as one byte while '' is
        // refused.
        if (token.kind == Token::Kind::character && token.text.size() != 1) {
            fail("a character in single quotes is one character; write longer strings in double quotes");
            return std::nullopt;
        }
        return token;
    }

    void fail(const std::string& message) { diagnostics_.error(place_, message); }

    std::string_view text_;
    SourcePlace place_;
    Diagnostics& diagnostics_;
    std::size_t at_ = 0;
};

}  // namespace

std::vector<SourceLine> lex_file(std::size_t file_index, std::string_view text, Diagnostics& diagnostics) {
    std::vector<SourceLine> lines;
    std::size_t line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Drops the carriage return of a CRLF ending, which run() would otherwise report as an
        // unexpected character.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        SourceLine source_line;
        source_line.place = {file_index, line_number};
        source_line.indented = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        std::optional<std::vector<Token>> tokens = LineLexer(line, source_line.place, diagnostics).run();
        if (tokens) {
            // The skipped line has already been counted, so later places stay right. An unbroken
            // line in the result therefore has at least one token, which Directive::keyword()
            // needs.
            if (tokens->empty()) continue;
            source_line.tokens = std::move(*tokens);
        } else {
            source_line.broken = true;
        }
        lines.push_back(std::move(source_line));
    }
    return lines;
}

std::string describe(const Token& token) {
    switch (token.kind) {
    case Token::Kind::string: return quote_bytes(token.text);
    case Token::Kind::character: return quote_character(token.text.empty() ? '\0' : token.text[0]);
    case Token::Kind::name:
    case Token::Kind::number:
    case Token::Kind::sign: break;
    }
    return token.text;
}

}  // namespace qx::assembler
