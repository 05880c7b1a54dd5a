#include "platform/cp437.h"

#include <array>
#include <cstddef>

namespace qx::platform {
namespace {

// The glyph of every screen byte. 0x00 and 0xFF (a no-break space on the PC)
// show as a plain blank, so that a host sees them as white space.
constexpr std::array<char32_t, 256> kGlyphs = [] {
    std::array<char32_t, 256> glyphs{};
    glyphs[0x00] = U' ';
    constexpr std::array<char32_t, 31> kControlGlyphs{
        0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8,  // 01-08
        0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA,  // 09-10
        0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191,  // 11-18
        0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,          // 19-1F
    };
    for (std::size_t i = 0; i < kControlGlyphs.size(); ++i) glyphs[i + 1] = kControlGlyphs[i];
    for (char32_t c = 0x20; c < 0x7F; ++c) glyphs[c] = c;
    glyphs[0x7F] = 0x2302;
    constexpr std::array<char32_t, 128> kHighGlyphs{
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
        0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
        0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
        0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
        0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
        0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
        0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
        0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
        0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
        0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
        0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
        0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
        0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
        0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
        0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
        0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, U' ',    // F8
    };
    for (std::size_t i = 0; i < kHighGlyphs.size(); ++i) glyphs[i + 0x80] = kHighGlyphs[i];
    return glyphs;
}();

struct Utf8Glyph {
    std::array<char, 3> bytes{};
    std::size_t length = 0;
};

// Every glyph above lies below U+10000, so three bytes are enough.
constexpr Utf8Glyph encode_utf8(char32_t c) {
    Utf8Glyph out;
    if (c < 0x80) {
        out.bytes[0] = static_cast<char>(c);
        out.length = 1;
    } else if (c < 0x800) {
        out.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        out.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        out.length = 2;
    } else {
        out.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        out.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        out.length = 3;
    }
    return out;
}

constexpr std::array<Utf8Glyph, 256> kUtf8Glyphs = [] {
    std::array<Utf8Glyph, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = encode_utf8(kGlyphs[i]);
    return table;
}();

}  // namespace

char32_t cp437_glyph(std::uint8_t byte) { return kGlyphs[byte]; }

std::string_view cp437_utf8(std::uint8_t byte) {
    const Utf8Glyph& glyph = kUtf8Glyphs[byte];
    return {glyph.bytes.data(), glyph.length};
}

std::optional<std::uint8_t> cp437_byte(char32_t glyph) {
    // The blank stands for 0x20 only; 0x00 and 0xFF are not typed as glyphs.
    for (std::size_t byte = 0x01; byte < 0xFF; ++byte) {
        if (kGlyphs[byte] == glyph) return static_cast<std::uint8_t>(byte);
    }
    if (glyph == 0x00A0) return std::uint8_t{0xFF};
    return std::nullopt;
}

}  // namespace qx::platform
