// Code page 437 glyphs as Unicode, for showing the PC screen on a host.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qx::platform {

// The glyph of a screen byte; 0x00 and 0xFF show as a blank.
char32_t cp437_glyph(std::uint8_t byte);

// The glyph of a screen byte as UTF-8 (1 to 3 bytes).
std::string_view cp437_utf8(std::uint8_t byte);

// The screen byte whose glyph is `glyph` (U+00A0 gives 0xFF), or nothing when
// code page 437 has no such glyph.
std::optional<std::uint8_t> cp437_byte(char32_t glyph);

}  // namespace qx::platform
