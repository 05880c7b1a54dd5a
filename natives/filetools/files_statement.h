// The FILES statement of a CONFIG.SYS text: the search for it and the update
// of the text in place, in the buffer that the file was read into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qx::filetools {

inline constexpr std::uint8_t kEndOfText = 0x1A;  // Ctrl-Z
// What a CONFIG.SYS without the statement gets: the statement, its line end
// and a Ctrl-Z; also the whole of a CONFIG.SYS that is created.
inline constexpr std::string_view kFilesStatement = "FILES=20\r\n\x1A";
inline constexpr std::uint8_t kFilesNeeded = 20;

enum class FilesCheck : std::uint8_t {
    correct,   // a FILES value of 20 or more: the text is unchanged
    updated,   // the text in the buffer now says FILES=20
    too_long,  // the updated text would not fit in the buffer: unchanged
};

struct FilesUpdate {
    FilesCheck check = FilesCheck::correct;
    // For an update: the bytes to write, from the first through the Ctrl-Z
    // that now ends the text.
    std::size_t write_length = 0;
};

// `buffer` holds the `read_length` bytes read from the file
// (read_length < buffer.size()); a Ctrl-Z is put right behind them, and the
// first Ctrl-Z ends the text. The first "FILES", in any case, at any position, followed by blanks,
// "=", blanks and decimal digits (none at all counts as 0) is the statement;
// its value is taken in 8 bits. A value below 20 has its digits replaced by
// "20", the rest of the text moving to close up or make room. Without a
// statement, "FILES=20" and a line end go at the end of the text, after a
// line end of their own when the text's last line has none.
FilesUpdate update_files_statement(std::span<std::uint8_t> buffer, std::size_t read_length);

}  // namespace qx::filetools
