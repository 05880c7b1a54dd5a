#include "console/address_equation.h"

#include <algorithm>
#include <optional>
#include <span>

#include "console/text_utils.h"
#include "platform/hex_digit.h"
#include "userarea/image.h"
#include "userarea/label_table.h"

namespace qx::console {
namespace {

using Term = std::span<const std::uint8_t>;

constexpr bool is_operator(std::uint8_t c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// Drops the blanks and control bytes and capitalises the rest, in place;
// returns the length of what is left (a 0x00 follows it).
std::size_t compact(LineBuffer& line) {
    // A file tool may leave any count byte; the text area holds at most 80 characters.
    const std::size_t typed = std::min<std::size_t>(line.count(), kLineMaximum);
    std::uint8_t* const text = line.text();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < typed; ++i)
        if (text[i] > 0x20) text[kept++] = capitalise(text[i]);
    text[kept] = 0x00;
    return kept;
}

// Hexadecimal digits with an optional closing "H"; the last four digits count.
std::optional<std::uint16_t> hex_number(Term term) {
    if (!term.empty() && term.back() == 'H') term = term.first(term.size() - 1);
    std::uint16_t value = 0;
    for (const std::uint8_t c : term) {
        const std::optional<std::uint8_t> digit = platform::hex_digit_value(c);
        if (!digit) return std::nullopt;
        value = static_cast<std::uint16_t>(value << 4 | *digit);
    }
    return value;
}

std::optional<std::uint16_t> term_value(Term term) {
    if (const std::optional<std::uint16_t> label = userarea::label_lookup(term)) return label;
    return hex_number(term);
}

std::optional<std::uint16_t> combine(std::uint16_t running, std::uint8_t op, std::uint16_t term) {
    switch (op) {
    case '-': return static_cast<std::uint16_t>(running - term);
    case '*': return static_cast<std::uint16_t>(static_cast<std::uint32_t>(running) * term);
    case '/': {
        // The running value counts as unsigned, the divisor as signed.
        const std::int32_t divisor = static_cast<std::int16_t>(term);
        if (divisor == 0) return std::nullopt;
        const std::int32_t quotient = static_cast<std::int32_t>(running) / divisor;  // toward zero
        if (quotient < -32768 || quotient > 32767) return std::nullopt;
        return static_cast<std::uint16_t>(quotient);
    }
    default: return static_cast<std::uint16_t>(running + term);
    }
}

}  // namespace

AddressResult address_equation(LineBuffer& line) {
    const std::size_t length = compact(line);
    if (length == 0) return {};
    const Term equation(line.text(), length);

    std::uint16_t running = 0;
    std::uint8_t op = '+';
    std::size_t term_start = 0;
    for (std::size_t i = 0; i <= length; ++i) {
        if (i < length && !is_operator(equation[i])) continue;
        // An empty term is skipped, and the operator before it with it.
        if (i > term_start) {
            const std::optional<std::uint16_t> value = term_value(equation.subspan(term_start, i - term_start));
            if (!value) return {};
            const std::optional<std::uint16_t> combined = combine(running, op, *value);
            if (!combined) return {};
            running = *combined;
        }
        if (i < length) op = equation[i];
        term_start = i + 1;
    }
    return {true, running, userarea::image_offset(userarea::UserAddress{running}).value};
}

}  // namespace qx::console
