#include "natives/filetools/patch_line.h"

#include <algorithm>

#include "console/address_equation.h"

namespace qx::filetools {
namespace {

constexpr std::size_t kEquationMaximum = 79;  // an 80th character is an error
constexpr std::uint8_t kLastBlank = 0x20;     // 0x01 to 0x20 are skipped between items

constexpr bool is_blank(std::uint8_t c) { return c != 0 && c <= kLastBlank; }
constexpr bool is_quote(std::uint8_t c) { return c == '\'' || c == '"'; }

// Evaluates `text` as an address equation in the scratch line buffer.
console::AddressResult evaluate(std::span<const std::uint8_t> text, console::LineBuffer& scratch) {
    std::copy(text.begin(), text.end(), scratch.text());
    scratch.bytes[1] = static_cast<std::uint8_t>(text.size());
    return console::address_equation(scratch);
}

constexpr bool is_operator(std::uint8_t c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// Why the equation at `start` (`length` characters of the line) has no
// value: the first of its terms that has none alone, or else the equation.
PatchLineFault equation_fault(std::span<const std::uint8_t> line, std::size_t start, std::size_t length,
                              console::LineBuffer& scratch) {
    std::size_t i = start;
    const std::size_t end = start + length;
    while (i < end) {
        while (i < end && (is_blank(line[i]) || is_operator(line[i]))) ++i;
        const std::size_t term = i;
        while (i < end && !is_blank(line[i]) && !is_operator(line[i])) ++i;
        if (i > term && !evaluate(line.subspan(term, i - term), scratch).valid)
            return {PatchFault::unknown_name, static_cast<std::uint8_t>(term), static_cast<std::uint8_t>(i - term)};
    }
    return {PatchFault::invalid_equation, static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(length)};
}

// Walks the items after the "=". In the measuring pass nothing is written;
// the pass counts the bytes the line would write up to its end or its fault.
class ItemWalk {
public:
    // `items` is the line's text after the "=", which begins at `offset`.
    ItemWalk(std::span<const std::uint8_t> line, std::size_t offset, console::LineBuffer& scratch)
        : line_(line), items_(line.subspan(offset)), offset_(offset), scratch_(scratch) {}

    // Why the last walk stopped short of the line's end.
    const PatchLineFault& fault() const { return fault_; }

    // Returns whether the walk reached the end of the line without a fault;
    // `sink(byte)` receives every byte in order.
    template <typename Sink>
    bool run(Sink&& sink) {
        std::size_t i = 0;
        const std::size_t end = items_.size();
        for (;;) {
            while (i < end && is_blank(items_[i])) ++i;
            if (i == end) return true;
            if (is_quote(items_[i])) {
                const std::uint8_t quote = items_[i++];
                while (i < end && items_[i] != quote) sink(items_[i++]);
                // A string that the line ends before its quote ends with it.
                if (i == end) return true;
                ++i;
                while (i < end && is_blank(items_[i])) ++i;
                if (i == end) return true;
                if (items_[i] != ',') return stop(PatchFault::comma_expected, i, 1);
                ++i;
                continue;
            }
            const std::size_t start = i;
            while (i < end && items_[i] != ',') ++i;
            const std::size_t length = i - start;
            if (i < end) ++i;  // over the comma
            if (length > kEquationMaximum) return stop(PatchFault::term_too_long, start, length);
            if (length == 0) continue;  // an empty item
            const console::AddressResult value = evaluate(items_.subspan(start, length), scratch_);
            if (!value.valid) {
                fault_ = equation_fault(line_, offset_ + start, length, scratch_);
                return false;
            }
            sink(static_cast<std::uint8_t>(value.value));
        }
    }

private:
    bool stop(PatchFault kind, std::size_t start, std::size_t length) {
        fault_ = {kind, static_cast<std::uint8_t>(offset_ + start), static_cast<std::uint8_t>(length)};
        return false;
    }

    std::span<const std::uint8_t> line_;
    std::span<const std::uint8_t> items_;
    std::size_t offset_;
    console::LineBuffer& scratch_;
    PatchLineFault fault_;
};

}  // namespace

PatchLineStatus apply_patch_line(const PatchLine& line, std::span<std::uint8_t> image, std::uint16_t& patch_pointer,
                                 console::LineBuffer& scratch, PatchLineFault& fault) {
    const std::span<const std::uint8_t> text = line.characters();
    const auto whole = [&](PatchFault kind) { fault = {kind, 0, static_cast<std::uint8_t>(text.size())}; };
    fault = {};
    if (line.too_long) {
        whole(PatchFault::line_too_long);
        return PatchLineStatus::syntax_error;
    }
    const auto equals = std::find(text.begin(), text.end(), static_cast<std::uint8_t>('='));
    if (equals == text.end()) {
        whole(PatchFault::no_equals);
        return PatchLineStatus::syntax_error;
    }
    const auto address_length = static_cast<std::size_t>(equals - text.begin());

    std::uint32_t position = patch_pointer;
    if (address_length > 0) {
        const auto address_fault = [&](PatchFault kind) {
            fault = {kind, 0, static_cast<std::uint8_t>(address_length)};
        };
        if (address_length > kEquationMaximum) {
            address_fault(PatchFault::term_too_long);
            return PatchLineStatus::syntax_error;
        }
        const console::AddressResult address = evaluate(text.first(address_length), scratch);
        if (!address.valid) {
            fault = equation_fault(text, 0, address_length, scratch);
            return PatchLineStatus::syntax_error;
        }
        position = address.position;
        if (position >= image.size()) {
            address_fault(PatchFault::address_outside);
            return PatchLineStatus::outside_image;
        }
    }

    // The bytes are counted first, so that a line that would run past the
    // buffer writes none of them.
    ItemWalk walk(text, address_length + 1, scratch);
    std::size_t count = 0;
    walk.run([&](std::uint8_t) { ++count; });
    if (position + count > image.size()) {
        whole(PatchFault::bytes_outside);
        return PatchLineStatus::outside_image;
    }

    std::uint32_t at = position;
    if (!walk.run([&](std::uint8_t byte) { image[at++] = byte; })) {
        fault = walk.fault();
        return PatchLineStatus::syntax_error;
    }
    patch_pointer = static_cast<std::uint16_t>(at);
    return PatchLineStatus::applied;
}

}  // namespace qx::filetools
