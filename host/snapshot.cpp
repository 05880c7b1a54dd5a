// Text snapshots of the PC screen for scripted runs.
#include <cstddef>
#include <string>
#include <string_view>

#include "host/scripted_front_end.h"
#include "platform/cp437.h"
#include "platform/text_screen.h"

namespace qx::platform {

// The character block comes first, one line per row; the attribute block, if asked for, follows as
// a further kScreenRows lines that are never trimmed, so a cell's two digits stay at a fixed
// column.
std::string render_snapshot(const TextScreen& screen, bool attributes) {
    std::string out;
    for (int row = 0; row < kScreenRows; ++row) {
        const std::size_t row_start = out.size();
        for (int column = 0; column < kScreenColumns; ++column) out += cp437_utf8(screen.cell(row, column).character);
        // Only ASCII blanks trail: no byte of a multi-byte glyph is 0x20.
        const std::size_t last = out.find_last_not_of(' ');
        // The search covers all output so far. On a blank row it stops at the newline of the row
        // before, below row_start, or finds nothing on row 0; either way the row becomes empty.
        out.resize(last == std::string::npos || last < row_start ? row_start : last + 1);
        out += '\n';
    }
    if (attributes) {
        constexpr std::string_view kHexDigits = "0123456789ABCDEF";
        for (int row = 0; row < kScreenRows; ++row) {
            for (int column = 0; column < kScreenColumns; ++column) {
                const std::uint8_t attribute = screen.cell(row, column).attribute;
                // High half first: attribute 0x1F gives "1F".
                out += kHexDigits[attribute >> 4];
                out += kHexDigits[attribute & 0x0F];
            }
            out += '\n';
        }
    }
    return out;
}

std::string wait_snapshot_header(std::uint32_t wait_number, CursorPosition cursor) {
    // Wait 3 at row 0, column 5 gives "--- wait 3 row 0 col 5", with no newline.
    return "--- wait " + std::to_string(wait_number) + " row " + std::to_string(cursor.row) + " col " +
           std::to_string(cursor.column);
}

}  // namespace qx::platform
