// The codes of a help text that the help-screen reader acts on itself;
// every other byte goes to character output.
#pragma once

#include <cstdint>

namespace qx::script {

inline constexpr std::uint8_t kHelpEnd = 0x00;
inline constexpr std::uint8_t kHelpColumn = 0x01;  // then a column: blanks up to it
inline constexpr std::uint8_t kHelpPause = 0x13;   // the continue prompt and a key

}  // namespace qx::script
