// FileNameParse on any typed line (up to the line buffer's 80 characters).
// A name it takes has a drive of 0 to 16 and a name and type of valid name
// characters or "?", upper case and blank padded (no character after a
// blank); written out with its drive and parsed again it is the same name.
// Only the typed text is touched (upper-cased in place), nothing behind it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/line_buffer.h"
#include "console/text_utils.h"
#include "fuzz_check.h"
#include "records/file_names.h"

namespace {

bool valid_character(std::uint8_t c) {
    constexpr std::string_view kSigns = "$#&@!%()-{}'`_*?";
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '*' && kSigns.find(static_cast<char>(c)) != std::string_view::npos);
}

template <std::size_t Width>
bool blank_padded(const std::array<std::uint8_t, Width>& field) {
    bool blank_seen = false;
    for (const std::uint8_t c : field) {
        if (c == ' ')
            blank_seen = true;
        else if (blank_seen || !valid_character(c))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t typed = std::min<std::size_t>(size, qx::console::kLineMaximum);
    qx::console::LineBuffer line;
    line.bytes.fill(0xA5);
    line.maximum() = qx::console::kLineMaximum + 1;
    line.bytes[1] = static_cast<std::uint8_t>(typed);
    std::copy_n(data, typed, line.text());
    line.text()[typed] = 0x0D;
    const qx::console::LineBuffer before = line;

    qx::platform::FcbFileName name;
    const bool parsed = qx::run::file_name_parse(line, name);
    for (std::size_t i = 0; i < typed; ++i) QX_FUZZ_CHECK(line.text()[i] == qx::console::capitalise(before.text()[i]));
    QX_FUZZ_CHECK(std::equal(line.bytes.begin() + 2 + static_cast<std::ptrdiff_t>(typed), line.bytes.end(),
                             before.bytes.begin() + 2 + static_cast<std::ptrdiff_t>(typed)));
    QX_FUZZ_CHECK(line.bytes[0] == before.bytes[0] && line.bytes[1] == before.bytes[1]);
    if (!parsed) return 0;
    QX_FUZZ_CHECK(name.drive <= 16);
    QX_FUZZ_CHECK(name.name[0] != ' ');
    QX_FUZZ_CHECK(blank_padded(name.name));
    QX_FUZZ_CHECK(blank_padded(name.type));

    qx::console::LineBuffer written;
    qx::run::file_name_format(name, qx::run::DrivePart::with, written);
    const auto text = written.text_area();
    const auto end = std::find(text.begin(), text.end(), std::uint8_t{0});
    QX_FUZZ_CHECK(end != text.end());
    const auto length = static_cast<std::size_t>(end - text.begin());
    QX_FUZZ_CHECK(length <= 14);
    written.bytes[1] = static_cast<std::uint8_t>(length);
    qx::platform::FcbFileName again;
    QX_FUZZ_CHECK(qx::run::file_name_parse(written, again));
    QX_FUZZ_CHECK(again == name);
    return 0;
}
