#include "natives/filetools/patch_writer.h"

namespace qx::filetools {
namespace {

constexpr std::uint8_t kEndOfText = 0x1A;  // Ctrl-Z

}  // namespace

void PatchTextWriter::put(std::uint8_t c) {
    if (failed_) return;
    if (position_ == buffer_.size()) {
        if (!sink_.write(buffer_)) {
            failed_ = true;
            return;
        }
        position_ = 0;
    }
    buffer_[position_++] = c;
}

void PatchTextWriter::text(std::string_view characters) {
    for (const char c : characters) put(static_cast<std::uint8_t>(c));
}

void PatchTextWriter::text(std::span<const std::uint8_t> characters) {
    for (const std::uint8_t c : characters) put(c);
}

void PatchTextWriter::line_start(std::string_view name) {
    text(name);
    put('=');
    line_has_bytes_ = false;
}

void PatchTextWriter::line_start(std::span<const std::uint8_t> name) {
    text(name);
    put('=');
    line_has_bytes_ = false;
}

void PatchTextWriter::address_line_start(std::uint16_t address) {
    hex_digit(static_cast<std::uint8_t>(address >> 12));
    hex_digit(static_cast<std::uint8_t>(address >> 8));
    hex_digit(static_cast<std::uint8_t>(address >> 4));
    hex_digit(static_cast<std::uint8_t>(address));
    put('=');
    line_has_bytes_ = false;
}

void PatchTextWriter::line_end() {
    put(0x0D);
    put(0x0A);
}

void PatchTextWriter::hex_digit(std::uint8_t value) {
    value &= 0x0F;
    put(static_cast<std::uint8_t>(value < 10 ? '0' + value : 'A' + value - 10));
}

void PatchTextWriter::byte(std::uint8_t value) {
    if (line_has_bytes_) put(',');
    hex_digit(static_cast<std::uint8_t>(value >> 4));
    hex_digit(value);
    line_has_bytes_ = true;
}

void PatchTextWriter::bytes(std::span<const std::uint8_t> values) {
    for (const std::uint8_t value : values) byte(value);
}

void PatchTextWriter::broken_bytes(std::span<const std::uint8_t> values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0 && i % kBytesPerLine == 0) {
            line_end();
            line_start(std::string_view{});
        }
        byte(values[i]);
    }
    line_end();
}

void PatchTextWriter::finish() {
    // The 128 Ctrl-Z bytes complete the current record, which is then
    // written; the rest stays in the buffer.
    for (std::size_t i = 0; i < buffer_.size(); ++i) put(kEndOfText);
}

}  // namespace qx::filetools
