// Where a thing stands in a tool's source files, and the error messages that
// name it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace qx::tools {

struct SourceFile {
    std::string name;  // as given on the command line; errors name it
    std::string text;
};

struct SourcePlace {
    std::size_t file = 0;  // index into the files the tool was given
    std::size_t line = 0;  // counting from 1
};

// Collects errors; they are given back as "FILE:LINE: error: what is wrong"
// in the order of the files and lines, whichever pass found them.
class Diagnostics {
public:
    explicit Diagnostics(std::span<const SourceFile> files) : files_(files) {}

    // "FILE:LINE"
    std::string where(SourcePlace place) const {
        const std::string& file = place.file < files_.size() ? files_[place.file].name : unknown_file_;
        return file + ":" + std::to_string(place.line);
    }
    void error(SourcePlace place, std::string message) { errors_.push_back({place, std::move(message)}); }
    bool any() const { return !errors_.empty(); }

    std::vector<std::string> messages() const {
        std::vector<Error> sorted = errors_;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Error& a, const Error& b) {
            return a.place.file != b.place.file ? a.place.file < b.place.file : a.place.line < b.place.line;
        });
        std::vector<std::string> messages;
        for (const Error& error : sorted) messages.push_back(where(error.place) + ": error: " + error.message);
        return messages;
    }

private:
    struct Error {
        SourcePlace place;
        std::string message;
    };
    std::span<const SourceFile> files_;
    std::string unknown_file_ = "<input>";
    std::vector<Error> errors_;
};

}  // namespace qx::tools
