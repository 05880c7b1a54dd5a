#include "app/key_script_file.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <system_error>
#include <utility>

namespace qx::app {
namespace {

namespace fs = std::filesystem;
using platform::HostError;
using platform::HostOptions;
using platform::KeyScriptReader;
using platform::ScriptStep;

// Reads all of `input` into `text`; false when a read fails.
bool read_whole(std::istream& input, std::string& text) {
    std::array<char, 4096> block;
    while (input.read(block.data(), block.size()) || input.gcount() > 0) {
        text.append(block.data(), static_cast<std::size_t>(input.gcount()));
    }
    return !input.bad();
}

// The key script's input, at its start. A regular file is read a step at a
// time. Standard input, a pipe or a device cannot be read twice (once to
// check it, once to run it), so that script is held in memory whole: such a
// run's memory grows with the script.
std::optional<KeyScriptReader> open_key_script_input(const std::string& path, HostError& error) {
    std::string text;
    if (path == "-") {
        if (!read_whole(std::cin, text)) {
            error.message = "cannot read the key script from standard input";
            return std::nullopt;
        }
        return KeyScriptReader::over_text(std::move(text), "key script on standard input");
    }
    std::error_code code;
    if (fs::is_directory(path, code)) {
        error.message = "cannot read the key script " + path + ": it is a folder";
        return std::nullopt;
    }
    auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*file) {
        error.message = "cannot read the key script " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const std::string name = "key script " + path;
    if (fs::is_regular_file(path, code)) return KeyScriptReader(std::move(file), name);
    if (!read_whole(*file, text)) {
        error.message = "cannot read the key script " + path;
        return std::nullopt;
    }
    return KeyScriptReader::over_text(std::move(text), name);
}

}  // namespace

std::optional<KeyScriptReader> open_key_script(const std::string& path, HostError& error) {
    std::optional<KeyScriptReader> script = open_key_script_input(path, error);
    if (!script) return std::nullopt;
    ScriptStep step;
    KeyScriptReader::Outcome outcome = KeyScriptReader::Outcome::step;
    while (outcome == KeyScriptReader::Outcome::step) outcome = script->next(step);
    if (outcome == KeyScriptReader::Outcome::error) {
        error.message = script->message();
        return std::nullopt;
    }
    if (!script->rewind()) {
        error.message = "cannot read the key script " + path + " a second time";
        return std::nullopt;
    }
    return script;
}

namespace {

bool same_existing_file(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b || *a == "-" || *b == "-") return false;
    std::error_code code;
    return fs::equivalent(*a, *b, code) && !code;
}

}  // namespace

std::optional<HostError> snapshot_file_clash(const HostOptions& options) {
    if (same_existing_file(options.key_file, options.screen_file))
        return HostError{"--keys and --screen name the same file"};
    if (same_existing_file(options.key_file, options.trace_file))
        return HostError{"--keys and --trace name the same file"};
    if (same_existing_file(options.screen_file, options.trace_file))
        return HostError{"--screen and --trace name the same file"};
    return std::nullopt;
}

}  // namespace qx::app
