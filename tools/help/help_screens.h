// Reads help sources (.qxh) into screens.
//
// A source holds screens, each between a line `screen NAME` and a line
// `end`. Outside screens, blank lines and lines starting with `#` are
// comments. Inside a screen every line is text: its characters, then the
// NEWLINE code, with trailing blanks dropped. Braces hold directives:
//   {CLS}     clear the screen           {TAB}    a tab
//   {COL n}   blanks up to column n      {PAUSE}  wait for a key, with the continue prompt
//   {NONL}    at the end of a line: no NEWLINE after it
//   {{        a literal brace            {}       nothing (so `{}end` is a line reading end)
// NAME is 1 to 6 upper-case letters and digits; the directory pads it with blanks.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "tools/common/diagnostics.h"

namespace qx::help {

inline constexpr std::size_t kScreenNameLength = 6;

struct HelpScreen {
    std::array<char, kScreenNameLength> name{};  // blank-padded
    tools::SourcePlace place;                    // the `screen` line
    std::vector<std::uint8_t> text;              // with its ending 0 byte
};

// The screens of all files in order. Errors go to `diagnostics`.
std::vector<HelpScreen> read_help_screens(std::span<const tools::SourceFile> files, tools::Diagnostics& diagnostics);

}  // namespace qx::help
