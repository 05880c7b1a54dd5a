// qxasm: assembles the data-space sources into C++.
//
//   qxasm --header H --source CPP [--binary BIN] FILE...
//
// H and CPP receive the generated header and source; BIN, when given, the
// raw bytes of the data space. Errors go to standard error as FILE:LINE
// messages with exit status 1, and then no output file is left written.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/asm/assembler.h"
#include "tools/asm/cpp_writer.h"
#include "tools/common/file_io.h"

namespace {

constexpr int kExitErrors = 1;
constexpr int kExitUsage = 2;
constexpr std::string_view kHeaderInclude = "data/data_space.h";

struct Arguments {
    std::string header;
    std::string source;
    std::string binary;
    std::vector<std::string> inputs;
};

int usage() {
    std::fputs("usage: qxasm --header H --source CPP [--binary BIN] FILE...\n", stderr);
    return kExitUsage;
}

std::optional<Arguments> parse_arguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        std::string* value = nullptr;
        if (word == "--header") value = &arguments.header;
        else if (word == "--source") value = &arguments.source;
        else if (word == "--binary") value = &arguments.binary;
        else if (word.starts_with("--")) return std::nullopt;
        if (value == nullptr) {
            arguments.inputs.emplace_back(word);
            continue;
        }
        if (i + 1 == argc) return std::nullopt;
        *value = argv[++i];
    }
    if (arguments.header.empty() || arguments.source.empty()) return std::nullopt;
    return arguments;
}

struct Output {
    std::string path;
    std::string contents;
};

// Writes every output, or none: a failure removes those already written.
bool write_outputs(const std::vector<Output>& outputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::optional<std::string> error = qx::tools::write_whole_file(outputs[i].path, outputs[i].contents);
        if (!error) continue;
        std::fprintf(stderr, "qxasm: cannot write %s: %s\n", outputs[i].path.c_str(), error->c_str());
        for (std::size_t j = 0; j < i; ++j) qx::tools::remove_written_file(outputs[j].path);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Arguments> arguments = parse_arguments(argc, argv);
    if (!arguments) return usage();

    std::vector<qx::assembler::SourceFile> files;
    for (const std::string& path : arguments->inputs) {
        qx::tools::FileText text = qx::tools::read_whole_file(path);
        if (!text.contents) {
            std::fprintf(stderr, "%s: error: cannot read: %s\n", path.c_str(), text.error.c_str());
            return kExitErrors;
        }
        files.push_back({path, std::move(*text.contents)});
    }

    const qx::assembler::AssemblyResult result = qx::assembler::assemble(files);
    if (!result.data_space) {
        for (const std::string& error : result.errors) std::fprintf(stderr, "%s\n", error.c_str());
        return kExitErrors;
    }

    const qx::assembler::DataSpace& space = *result.data_space;
    std::vector<Output> outputs{
        {arguments->header, qx::assembler::render_header(space)},
        {arguments->source, qx::assembler::render_source(space, std::string(kHeaderInclude))},
    };
    if (!arguments->binary.empty())
        outputs.push_back({arguments->binary, std::string(space.bytes.begin(), space.bytes.end())});
    return write_outputs(outputs) ? 0 : kExitErrors;
}
