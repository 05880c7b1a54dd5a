// The address equation evaluator on any typed line (the count byte as a file
// tool may leave it). The text is compacted in place: no byte of 0x20 or
// below and no a-z before its 0 end mark, nothing written past the 80
// characters' area and its end mark. A value that is not valid is 0 at 0; a
// valid one lies at value + 0x200 in the image buffer's address space. And
// evaluating the compacted equation again gives the same result.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "console/address_equation.h"
#include "console/line_buffer.h"
#include "fuzz_check.h"

namespace {

void check_compacted(const qx::console::LineBuffer& line, std::size_t typed) {
    const std::uint8_t* text = line.text();
    std::size_t length = 0;
    while (length < typed && text[length] != 0) {
        QX_FUZZ_CHECK(text[length] > 0x20 && !(text[length] >= 'a' && text[length] <= 'z'));
        ++length;
    }
    QX_FUZZ_CHECK(length <= typed && text[length] == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    qx::console::LineBuffer line;
    line.bytes.fill(0xA5);
    line.bytes[1] = data[0];  // any count byte
    const std::size_t stored = std::min<std::size_t>(size - 1, qx::console::kLineMaximum);
    std::copy_n(data + 1, stored, line.text());
    const std::size_t typed = std::min<std::size_t>(data[0], qx::console::kLineMaximum);
    const qx::console::LineBuffer before = line;

    const qx::console::AddressResult result = qx::console::address_equation(line);
    check_compacted(line, typed);
    QX_FUZZ_CHECK(line.bytes[0] == before.bytes[0] && line.bytes[1] == before.bytes[1]);
    // Behind the typed text and its end mark nothing moved.
    QX_FUZZ_CHECK(std::equal(line.bytes.begin() + 3 + static_cast<std::ptrdiff_t>(typed), line.bytes.end(),
                             before.bytes.begin() + 3 + static_cast<std::ptrdiff_t>(typed)));
    if (!result.valid) {
        QX_FUZZ_CHECK(result.value == 0 && result.position == 0);
    } else {
        QX_FUZZ_CHECK(result.position == static_cast<std::uint16_t>(result.value + 0x200));
    }

    const auto compacted = static_cast<std::size_t>(std::find(line.text(), line.text() + typed, 0) - line.text());
    qx::console::LineBuffer again = line;
    again.bytes[1] = static_cast<std::uint8_t>(compacted);
    const qx::console::AddressResult second = qx::console::address_equation(again);
    QX_FUZZ_CHECK(second.valid == result.valid && second.value == result.value && second.position == result.position);
    return 0;
}
