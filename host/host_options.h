// The host's command line: `qxinstal [HOST-OPTION ...] [--] [DOS-WORD ...]`.
// Host options are the leading words that begin with two dashes and a
// letter; the first word that does not, or the word "--", ends them.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"
#include "platform/host_error.h"
#include "platform/result.h"

namespace qx::platform {

inline constexpr std::string_view kVersionText = "qxinstal 0.1.0\n";

struct HostOptions {
    std::array<std::optional<std::string>, kDriveCount> drive_folders;  // --drive, index 0 = A
    std::optional<int> current_drive;                                   // --current-drive, 0 = A
    std::optional<std::string> key_file;                                // --keys ("-" is stdin)
    std::optional<std::string> screen_file;                             // --screen
    std::optional<std::string> trace_file;                              // --trace
    bool attributes = false;                                            // --attrs
    bool help = false;                                                  // --help
    bool version = false;                                               // --version
    // Batch use: no screen, no keys.
    std::vector<std::string> apply_files;    // --apply, in order ("-" is stdin)
    std::optional<std::string> save_file;    // --save ("-" is stdout)
    std::optional<std::string> output_name;  // --output, a DOS name
    // Settings from the shell.
    std::vector<std::string> set_items;    // --set KEYS=VALUE, in order
    std::optional<std::string> show_keys;  // --show (empty) or --show=KEYS
    bool changed = false;                  // --changed
    std::vector<std::string> dos_words;    // what follows the host options
};

// Reads the words after the program's name. Only the form of the words is
// checked here (whether the folders exist is the caller's to check); on an
// error, returns what is wrong. `--name=value` is accepted as well as
// `--name value`.
Result<HostOptions> parse_host_options(std::span<const std::string> words);

// Whether the options ask for batch use.
inline bool is_batch(const HostOptions& options) {
    return !options.apply_files.empty() || options.save_file || !options.set_items.empty() || options.changed;
}

// Whether the options ask for the settings to be shown.
inline bool is_show(const HostOptions& options) { return options.show_keys.has_value(); }

// The text --help prints.
std::string host_usage_text();

}  // namespace qx::platform
