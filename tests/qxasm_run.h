// Runs the data-space assembler as the build runs it, on sources written to
// a test's scratch folder, and reads back what it wrote.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tests/temp_folder.h"
#include "tests/tool_process.h"

namespace qx::testing {

using Bytes = std::vector<std::uint8_t>;

// A 16-bit value of expected bytes, little-endian.
struct Word {
    // Just the low 16 bits reach the output; higher bits are dropped when the two bytes are made.
    unsigned value;
};

// Expected bytes written as numbers, strings and words.
inline Bytes bytes(std::initializer_list<std::variant<int, std::string_view, Word>> parts) {
    Bytes result;
    for (const auto& part : parts) {
        if (const int* byte = std::get_if<int>(&part)) {
            // Numbers are cut to their low byte, so 0x1FF and -1 both give FF.
            result.push_back(static_cast<std::uint8_t>(*byte));
        } else if (const Word* word = std::get_if<Word>(&part)) {
            // Low byte first: Word{0x1234} becomes 34 12.
            result.push_back(static_cast<std::uint8_t>(word->value & 0xFFu));
            result.push_back(static_cast<std::uint8_t>(word->value >> 8));
        } else {
            // The characters go in as they are, with no length byte and no closing zero.
            for (const char c : std::get<std::string_view>(part)) result.push_back(static_cast<std::uint8_t>(c));
        }
    }
    return result;
}

// Bytes are carried over one for one, zeros included, so the text has the same length as the file.
inline std::string text_of(const Bytes& raw) { return {raw.begin(), raw.end()}; }

struct Source {
    std::string name;  // a file of the scratch folder; .qxu files are user-area layouts
    std::string text;
};

// The default request asks for the header, source and binary of the data space alone. The
// factories below each turn on one extra; a test that needs several can set the fields itself.
struct AssemblyRequest {
    bool user_area_outputs = false;  // --user-area-header, --user-area-source, --user-area-binary
    bool listing = false;
    // Passed on unchanged, after the output options and before the source files.
    std::vector<std::string> more_arguments;

    static AssemblyRequest with_user_area_outputs() {
        AssemblyRequest request;
        request.user_area_outputs = true;
        return request;
    }
    static AssemblyRequest with_listing() {
        AssemblyRequest request;
        request.listing = true;
        return request;
    }
    static AssemblyRequest with_arguments(std::vector<std::string> arguments) {
        AssemblyRequest request;
        request.more_arguments = std::move(arguments);
        return request;
    }
};

// The result of the run together with the contents of the output files, so that a test can check a
// refused run and a successful one in the same way.
struct Assembly {
    ToolRun run;
    Bytes space;  // --binary
    std::string header;
    std::string source;
    std::string listing;
    Bytes user_area_copy;
    std::string user_area_header;
    std::string user_area_source;
    // Tells whether the run left an output file behind, including one that the request did not ask
    // for.
    bool any_output = false;
};

// Builds the command line, writes the sources into the folder, runs the tool and reads the outputs
// back. Nothing is deleted beforehand, so a second call in the same folder can pick up outputs of
// the first.
inline Assembly assemble(const TempFolder& folder, const std::vector<Source>& sources,
                         const AssemblyRequest& request = {}) {
    std::vector<std::string> arguments{"--header", folder.file("out.h"),  "--source", folder.file("out.cpp"),
                                       "--binary", folder.file("out.bin")};
    if (request.listing) arguments.insert(arguments.end(), {"--listing", folder.file("out.lst")});
    if (request.user_area_outputs)
        arguments.insert(arguments.end(), {"--user-area-header", folder.file("ua.h"), "--user-area-source",
                                           folder.file("ua.cpp"), "--user-area-binary", folder.file("ua.bin")});
    arguments.insert(arguments.end(), request.more_arguments.begin(), request.more_arguments.end());
    // The sources must be on the disk before the tool starts, and they are named on the command
    // line in the order of the vector.
    for (const Source& source : sources) {
        folder.write(source.name, Bytes(source.text.begin(), source.text.end()));
        arguments.push_back(folder.file(source.name));
    }
    Assembly assembly;
    assembly.run = run_tool("qxasm", arguments, folder);
    // Checks the seven fixed names used above, whatever the request was.
    for (const char* output : {"out.h", "out.cpp", "out.bin", "out.lst", "ua.h", "ua.cpp", "ua.bin"})
        assembly.any_output = assembly.any_output || folder.exists(output);
    // The reads do not depend on the request or on the tool's status, so TempFolder::read has to
    // cope with a file that was not written.
    assembly.space = folder.read("out.bin");
    assembly.header = text_of(folder.read("out.h"));
    assembly.source = text_of(folder.read("out.cpp"));
    assembly.listing = text_of(folder.read("out.lst"));
    assembly.user_area_copy = folder.read("ua.bin");
    assembly.user_area_header = text_of(folder.read("ua.h"));
    assembly.user_area_source = text_of(folder.read("ua.cpp"));
    return assembly;
}

}  // namespace qx::testing
