// Command prefixes of the tests' runs ("NAME=VALUE", "ulimit -f 16;"), as a
// shell would take them.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>

namespace qx::testing {

// Whether a shell would take `words` for one plain NAME=VALUE setting: no
// quoting, expansion, redirection or second word. Such a command prefix can
// go into a child's environment instead of through a shell.
inline bool is_plain_environment_setting(const std::string& words) {
    const std::size_t equals = words.find('=');
    if (equals == 0 || equals == std::string::npos) return false;
    const auto name_character = [](char c) { return c == '_' || std::isalnum(static_cast<unsigned char>(c)); };
    if (std::isdigit(static_cast<unsigned char>(words[0])) ||
        !std::all_of(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(equals), name_character))
        return false;
    const auto plain = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || (c != '\0' && std::strchr("_=@.,:+-/%", c) != nullptr);
    };
    return std::all_of(words.begin() + static_cast<std::ptrdiff_t>(equals) + 1, words.end(), plain);
}

}  // namespace qx::testing
