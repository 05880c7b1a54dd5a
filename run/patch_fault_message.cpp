/*
 * Turns the fault of a refused patch line into words, quoting the part of the line at fault where
 * the kind of fault has one.
 */
#include "run/patch_fault_message.h"

namespace qx::run {
namespace {

using filetools::PatchFault;

constexpr bool is_letter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// The returned text is a view into the line, so the line must outlive the reason.
PatchFaultReason patch_fault_reason(const filetools::PatchLineFault& fault, std::span<const std::uint8_t> line) {
    // Start and length are both cut to the line: in a line of 10 bytes, start 8 and length 5 give
    // the last 2 bytes.
    const std::size_t start = std::min<std::size_t>(fault.start, line.size());
    const std::span<const std::uint8_t> text =
        line.subspan(start, std::min<std::size_t>(fault.length, line.size() - start));
    switch (fault.kind) {
    case PatchFault::none: return {{}, "refused"};
    case PatchFault::line_too_long: return {{}, "the line is longer than 126 characters"};
    case PatchFault::no_equals: return {{}, "no \"=\" in the line"};
    case PatchFault::term_too_long: return {{}, "an address or item is 80 characters or longer"};
    case PatchFault::unknown_name:
        // The first character decides the wording: BOGUS "is no label", while 12G "is no
        // hexadecimal number".
        if (!text.empty() && is_letter(text.front())) return {text, " is no label"};
        return {text, " is no hexadecimal number"};
    case PatchFault::invalid_equation: return {text, " has no value (a division by zero, or a quotient out of range)"};
    case PatchFault::comma_expected: return {{}, "a string must be followed by a comma or the line's end"};
    case PatchFault::address_outside:
    case PatchFault::bytes_outside:
        return {{}, "the line would write outside the user area held in memory (FE00 to FFFF, 0000 to 0E7F)"};
    }
    return {{}, "refused"};
}

}  // namespace qx::run
