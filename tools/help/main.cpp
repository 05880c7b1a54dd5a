// qxhelp: compiles help sources into the help file.
//
//   qxhelp --output FILE SOURCE...
//
// Errors go to standard error as FILE:LINE messages with exit status 1, and
// then no help file is written.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/file_io.h"
#include "tools/help/help_file.h"

namespace {

constexpr int kExitErrors = 1;
constexpr int kExitUsage = 2;

int usage() {
    std::fputs("usage: qxhelp --output FILE SOURCE...\n", stderr);
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    std::string output;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // A trailing --output with no word after it fails this test and falls to the next branch,
        // which prints the usage line. When the option is repeated, the last value wins.
        if (word == "--output" && i + 1 < argc)
            output = argv[++i];
        else if (word.starts_with("--"))
            return usage();
        else
            inputs.emplace_back(word);
    }
    // Catches both a missing --output and one given an empty name, before any source is read.
    if (output.empty()) return usage();

    std::vector<qx::tools::SourceFile> files;
    for (const std::string& path : inputs) {
        qx::tools::FileText text = qx::tools::read_whole_file(path);
        if (!text.contents) {
            std::fprintf(stderr, "%s: error: cannot read: %s\n", path.c_str(), text.error.c_str());
            return kExitErrors;
        }
        // The text is moved out, so text.contents must not be read after this line.
        files.push_back({path, std::move(*text.contents)});
    }

    // All sources go into one call, in command-line order, so the first unreadable one has already
    // ended the run before anything is compiled.
    const qx::help::HelpResult result = qx::help::compile_help(files);
    // Returning here, ahead of the write below, is what leaves the output path untouched when the
    // sources have errors.
    if (!result.file) {
        for (const std::string& error : result.errors) std::fprintf(stderr, "%s\n", error.c_str());
        return kExitErrors;
    }
    if (const std::optional<std::string> error = qx::tools::write_whole_file(output, *result.file)) {
        std::fprintf(stderr, "qxhelp: cannot write %s: %s\n", output.c_str(), error->c_str());
        return kExitErrors;
    }
    return 0;
}
