// Standard output and standard error, written through the C library's
// streams. Standard output is flushed before anything goes to standard
// error, so that the two keep their order when they go to one file. A stream
// that has failed once takes nothing more.
#pragma once

#include <string_view>

namespace qx::app {

// Writes `text` to standard output.
void write_output(std::string_view text);
// Flushes standard output; false when it, or any write before, failed.
[[nodiscard]] bool output_flushed();
// Writes `line` and a newline to standard error.
void tell(std::string_view line);

}  // namespace qx::app
