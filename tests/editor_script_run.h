// Runs a setting editor through a test script of tests/scripts/editor_cases.qxm
// (see tests/tool_script_run.h), on an image buffer that starts as the
// built-in default copy of the user area.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "data/user_area_data.h"
#include "tests/tool_script_run.h"

namespace qx::testing {

using Bytes = std::vector<std::uint8_t>;
using EditorOutcome = ToolOutcome;

inline bool cancelled(const ToolOutcome& o) { return o.status == 0 && o.shows("QXINSTAL cancelled"); }

class EditorScriptRun : public ToolScriptRun {
protected:
    EditorScriptRun() {
        std::copy(userarea::kDefaultCopy.begin(), userarea::kDefaultCopy.end(),
                  image.begin() + userarea::kCopyFirst + userarea::kImageOffset);
    }

    Bytes peek(std::uint16_t address, std::size_t length) {
        const auto first = image.begin() + address + userarea::kImageOffset;
        return {first, first + static_cast<std::ptrdiff_t>(length)};
    }
    void poke(std::uint16_t address, const Bytes& bytes) {
        std::copy(bytes.begin(), bytes.end(), image.begin() + address + userarea::kImageOffset);
    }
    static Bytes text(std::string_view s) { return {s.begin(), s.end()}; }

    static int occurrences(const std::string& text, const std::string& part) {
        int count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }
};

}  // namespace qx::testing
