#include "natives/filetools/files_statement.h"

#include <algorithm>
#include <optional>

#include "console/text_utils.h"

namespace qx::filetools {
namespace {

constexpr std::string_view kKeyword = "FILES";
constexpr std::string_view kNeededDigits = "20";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::uint8_t kBlank = ' ';
constexpr std::uint8_t kEquals = '=';

constexpr bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }
constexpr bool is_line_end(std::uint8_t c) { return c == '\r' || c == '\n'; }

struct Statement {
    std::size_t digits_begin = 0;
    std::size_t digits_end = 0;
    std::uint8_t value = 0;  // modulo 256, as the digits accumulate in 8 bits
};

// The statement that starts at `at`, within the text's first `end` bytes.
std::optional<Statement> statement_at(std::span<const std::uint8_t> text, std::size_t at, std::size_t end) {
    std::size_t i = at;
    for (const char letter : kKeyword) {
        if (i >= end || console::capitalise(text[i]) != static_cast<std::uint8_t>(letter)) return std::nullopt;
        ++i;
    }
    while (i < end && text[i] == kBlank) ++i;
    if (i >= end || text[i] != kEquals) return std::nullopt;
    ++i;
    while (i < end && text[i] == kBlank) ++i;
    Statement statement{i, i, 0};
    for (; i < end && is_digit(text[i]); ++i)
        statement.value = static_cast<std::uint8_t>(statement.value * 10 + (text[i] - '0'));
    statement.digits_end = i;
    return statement;
}

std::optional<Statement> find_statement(std::span<const std::uint8_t> text, std::size_t end) {
    for (std::size_t at = 0; at < end; ++at)
        if (const std::optional<Statement> statement = statement_at(text, at, end)) return statement;
    return std::nullopt;
}

void put(std::span<std::uint8_t> buffer, std::size_t at, std::string_view bytes) {
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + static_cast<std::ptrdiff_t>(at));
}

// Replaces the statement's digits by "20"; the rest of the text, through
// its Ctrl-Z at `text_end`, moves left or right to close up or make room.
FilesUpdate raise_value(std::span<std::uint8_t> buffer, const Statement& statement, std::size_t text_end) {
    const std::size_t old_digits = statement.digits_end - statement.digits_begin;
    const std::size_t new_end = text_end - old_digits + kNeededDigits.size();
    if (new_end >= buffer.size()) return {FilesCheck::too_long};
    const auto at = [&](std::size_t index) { return buffer.begin() + static_cast<std::ptrdiff_t>(index); };
    const auto rest = at(statement.digits_end);
    const auto rest_end = at(text_end + 1);
    const auto moved_to = at(statement.digits_begin + kNeededDigits.size());
    if (moved_to < rest)
        std::copy(rest, rest_end, moved_to);
    else
        std::copy_backward(rest, rest_end, at(new_end + 1));
    put(buffer, statement.digits_begin, kNeededDigits);
    return {FilesCheck::updated, new_end + 1};
}

// Puts the statement, its line end and a Ctrl-Z at the end of the text. A
// last line without a line end gets one first, so that the statement starts
// a line of its own instead of joining that line's.
FilesUpdate append_statement(std::span<std::uint8_t> buffer, std::size_t text_end) {
    const bool needs_line_end = text_end > 0 && !is_line_end(buffer[text_end - 1]);
    const std::size_t statement_start = text_end + (needs_line_end ? kLineEnd.size() : 0);
    const std::size_t length = statement_start + kFilesStatement.size();
    if (length > buffer.size()) return {FilesCheck::too_long};
    if (needs_line_end) put(buffer, text_end, kLineEnd);
    put(buffer, statement_start, kFilesStatement);
    return {FilesCheck::updated, length};
}

}  // namespace

FilesUpdate update_files_statement(std::span<std::uint8_t> buffer, std::size_t read_length) {
    if (read_length >= buffer.size()) return {FilesCheck::too_long};
    buffer[read_length] = kEndOfText;
    const auto read_end = buffer.begin() + static_cast<std::ptrdiff_t>(read_length);
    const auto text_end = static_cast<std::size_t>(std::find(buffer.begin(), read_end, kEndOfText) - buffer.begin());

    const std::optional<Statement> statement = find_statement(buffer, text_end);
    if (!statement) return append_statement(buffer, text_end);
    if (statement->value >= kFilesNeeded) return {FilesCheck::correct};
    return raise_value(buffer, *statement, text_end);
}

}  // namespace qx::filetools
