// qxasm: assembles the data-space sources into C++.
//
//   qxasm --header H --source CPP [--binary BIN] [--namespace NS] [--listing LST]
//         [--user-area-header UH --user-area-source UCPP] [--user-area-binary UBIN]
//         [--settings-header SH --settings-source SCPP] [--settings-reference MD]
//         FILE...
//
// Files ending in .qxu are the user-area layout (the label table with the
// default bytes of the built-in copy); files ending in .qxh are the help
// sources, and when any is given every SHOW must name one of their screens;
// every other file is a data-space source (.qxm). The names of the layout's
// fields serve the data-space sources as user-area addresses, whatever the
// order of the files.
//
// H and CPP receive the data space as C++ in namespace NS (qx::data unless
// given); BIN, when given, its raw bytes; LST a listing of its scripts. UH
// and UCPP receive the user-area layout as C++ (namespace qx::userarea),
// UBIN the 0x0D4A bytes of its copy. SH and SCPP receive the settings table
// read from the menu declarations (namespace NS), MD its reference with the
// copy's values. Errors go to standard error as
// FILE:LINE messages with exit status 1, and then no output file is left
// written.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/asm/assembler.h"
#include "tools/asm/cpp_writer.h"
#include "tools/asm/listing_writer.h"
#include "tools/asm/settings_writer.h"
#include "tools/asm/user_area.h"
#include "tools/asm/user_area_writer.h"
#include "tools/common/file_io.h"
#include "tools/help/help_screens.h"

namespace {

using qx::tools::SourceFile;

constexpr int kExitErrors = 1;
constexpr int kExitUsage = 2;
constexpr std::string_view kDefaultNamespace = "qx::data";
constexpr std::string_view kUserAreaExtension = ".qxu";
constexpr std::string_view kHelpExtension = ".qxh";

struct Arguments {
    std::string header;
    std::string source;
    std::string binary;
    std::string name_space{kDefaultNamespace};
    std::string listing;
    std::string user_area_header;
    std::string user_area_source;
    std::string user_area_binary;
    std::string settings_header;
    std::string settings_source;
    std::string settings_reference;
    std::vector<std::string> inputs;
};

int usage() {
    std::fputs(
        "usage: qxasm --header H --source CPP [--binary BIN] [--namespace NS] [--listing LST]\n"
        "             [--user-area-header UH --user-area-source UCPP] [--user-area-binary UBIN]\n"
        "             [--settings-header SH --settings-source SCPP] [--settings-reference MD] FILE...\n",
        stderr);
    return kExitUsage;
}

bool is_identifier(std::string_view word) {
    if (word.empty() || (word[0] >= '0' && word[0] <= '9')) return false;
    for (const char c : word)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// Names joined by ::, as "qx::test_data".
bool is_namespace(std::string_view name) {
    while (true) {
        const std::size_t colons = name.find("::");
        if (!is_identifier(name.substr(0, colons))) return false;
        if (colons == std::string_view::npos) return true;
        name.remove_prefix(colons + 2);
    }
}

std::optional<Arguments> parse_arguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        std::string* value = nullptr;
        if (word == "--header")
            value = &arguments.header;
        else if (word == "--source")
            value = &arguments.source;
        else if (word == "--binary")
            value = &arguments.binary;
        else if (word == "--namespace")
            value = &arguments.name_space;
        else if (word == "--listing")
            value = &arguments.listing;
        else if (word == "--user-area-header")
            value = &arguments.user_area_header;
        else if (word == "--user-area-source")
            value = &arguments.user_area_source;
        else if (word == "--user-area-binary")
            value = &arguments.user_area_binary;
        else if (word == "--settings-header")
            value = &arguments.settings_header;
        else if (word == "--settings-source")
            value = &arguments.settings_source;
        else if (word == "--settings-reference")
            value = &arguments.settings_reference;
        else if (word.starts_with("--"))
            return std::nullopt;
        if (value == nullptr) {
            arguments.inputs.emplace_back(word);
            continue;
        }
        if (i + 1 == argc) return std::nullopt;
        *value = argv[++i];
    }
    if (arguments.header.empty() || arguments.source.empty()) return std::nullopt;
    if (arguments.user_area_header.empty() != arguments.user_area_source.empty()) return std::nullopt;
    if (arguments.settings_header.empty() != arguments.settings_source.empty()) return std::nullopt;
    if (!is_namespace(arguments.name_space)) return std::nullopt;
    return arguments;
}

// How `source` includes `header`: the header's path from the source's folder.
std::string include_path(const std::string& header, const std::string& source) {
    std::error_code ignored;
    const std::filesystem::path header_path = std::filesystem::absolute(header, ignored);
    const std::filesystem::path source_folder = std::filesystem::absolute(source, ignored).parent_path();
    const std::filesystem::path relative = header_path.lexically_relative(source_folder);
    return relative.empty() ? std::filesystem::path(header).filename().string() : relative.generic_string();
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

void print_errors(const std::vector<std::string>& errors) {
    for (const std::string& error : errors) std::fprintf(stderr, "%s\n", error.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Arguments> arguments = parse_arguments(argc, argv);
    if (!arguments) return usage();

    std::vector<SourceFile> menu_files;
    std::vector<SourceFile> user_area_files;
    std::vector<SourceFile> help_files;
    for (const std::string& path : arguments->inputs) {
        qx::tools::FileText text = qx::tools::read_whole_file(path);
        if (!text.contents) {
            std::fprintf(stderr, "%s: error: cannot read: %s\n", path.c_str(), text.error.c_str());
            return kExitErrors;
        }
        std::vector<SourceFile>& files = path.ends_with(kUserAreaExtension) ? user_area_files
                                         : path.ends_with(kHelpExtension)   ? help_files
                                                                            : menu_files;
        files.push_back({path, std::move(*text.contents)});
    }
    const bool user_area_outputs = !arguments->user_area_header.empty() || !arguments->user_area_binary.empty() ||
                                   !arguments->settings_reference.empty();
    if (user_area_outputs && user_area_files.empty()) {
        std::fputs("qxasm: the user-area outputs need at least one .qxu file\n", stderr);
        return kExitUsage;
    }

    const qx::assembler::UserAreaResult user_area = qx::assembler::read_user_area(user_area_files);
    if (!user_area.layout) {
        print_errors(user_area.errors);
        return kExitErrors;
    }
    std::set<std::string> help_screens;
    if (!help_files.empty()) {
        qx::tools::Diagnostics help_diagnostics(help_files);
        for (const qx::help::HelpScreen& screen : qx::help::read_help_screens(help_files, help_diagnostics))
            help_screens.emplace(screen.name.begin(), screen.name.end());
        if (help_diagnostics.any()) {
            print_errors(help_diagnostics.messages());
            return kExitErrors;
        }
    }
    const qx::assembler::AssemblyResult result =
        qx::assembler::assemble(menu_files, {&*user_area.layout, help_files.empty() ? nullptr : &help_screens});
    if (!result.data_space) {
        print_errors(result.errors);
        return kExitErrors;
    }

    const qx::assembler::DataSpace& space = *result.data_space;
    std::vector<Output> outputs{
        {arguments->header, qx::assembler::render_header(space, arguments->name_space)},
        {arguments->source, qx::assembler::render_source(space, arguments->name_space,
                                                         include_path(arguments->header, arguments->source))},
    };
    if (!arguments->binary.empty())
        outputs.push_back({arguments->binary, std::string(space.bytes.begin(), space.bytes.end())});
    if (!arguments->listing.empty())
        outputs.push_back({arguments->listing, qx::assembler::render_listing(space, *user_area.layout)});
    if (!arguments->user_area_header.empty()) {
        outputs.push_back({arguments->user_area_header, qx::assembler::render_user_area_header(*user_area.layout)});
        outputs.push_back(
            {arguments->user_area_source,
             qx::assembler::render_user_area_source(
                 *user_area.layout, include_path(arguments->user_area_header, arguments->user_area_source))});
    }
    if (!arguments->settings_header.empty()) {
        outputs.push_back({arguments->settings_header,
                           qx::assembler::render_settings_header(result.settings, arguments->name_space)});
        outputs.push_back(
            {arguments->settings_source, qx::assembler::render_settings_source(
                                             result.settings, arguments->name_space,
                                             include_path(arguments->settings_header, arguments->settings_source))});
    }
    if (!arguments->settings_reference.empty())
        outputs.push_back({arguments->settings_reference,
                           qx::assembler::render_settings_reference(result.settings, *user_area.layout)});
    if (!arguments->user_area_binary.empty()) {
        const auto& copy = user_area.layout->copy();
        outputs.push_back({arguments->user_area_binary, std::string(copy.begin(), copy.end())});
    }
    return write_outputs(outputs) ? 0 : kExitErrors;
}
