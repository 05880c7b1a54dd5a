#include "app/standard_streams.h"

#include <cstdio>

namespace qx::app {
namespace {

void write_to(std::FILE* stream, std::string_view text) {
    // An empty text may have no bytes behind it at all.
    if (!text.empty() && std::ferror(stream) == 0) std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

void write_output(std::string_view text) { write_to(stdout, text); }

bool output_flushed() { return std::ferror(stdout) == 0 && std::fflush(stdout) == 0 && std::ferror(stdout) == 0; }

void tell(std::string_view line) {
    std::fflush(stdout);
    write_to(stderr, line);
    write_to(stderr, "\n");
}

}  // namespace qx::app
