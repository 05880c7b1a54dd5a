// The help file: a directory of 8-byte entries (a screen name of 6 blank-
// padded characters and the 16-bit little-endian byte position of its text
// in the file), a 0 byte that ends the directory, then the texts, each ended
// by a 0 byte. In a text 0x01 c pads to column c, 0x13 pauses, and every
// other byte goes to character output.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/common/diagnostics.h"
#include "tools/help/help_screens.h"

namespace qx::help {

inline constexpr std::size_t kMostScreens = 127;

// Lays out the file; refuses more than 127 screens and a text that would begin
// at byte 65536 or later.
std::optional<std::vector<std::uint8_t>> lay_out_help_file(const std::vector<HelpScreen>& screens,
                                                           tools::Diagnostics& diagnostics);

struct HelpResult {
    std::optional<std::vector<std::uint8_t>> file;  // none when there were errors
    std::vector<std::string> errors;                // each "FILE:LINE: error: ..."
};

HelpResult compile_help(std::span<const tools::SourceFile> files);

}  // namespace qx::help
