// The host option parser on any command line: the input's words are split at
// zero bytes. A refused line has its message; a line that is taken keeps its
// DOS words as the line's own last words, and the options written out again
// in one canonical form ("--name=value", one --drive a drive, then "--")
// parse to the same options.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "host/host_options.h"
#include "platform/host_error.h"

namespace {

using qx::platform::HostOptions;

// Starts with one empty word, so the result is never empty: no input gives one empty word, and n
// zero bytes give n + 1 words. The bytes "a", 0, 0, "b" become "a", "" and "b", so empty words
// reach the parser too.
std::vector<std::string> words_of(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back() += static_cast<char>(data[i]);
    }
    return words;
}

// An unset value adds no word, while a set but empty one still adds "--save=", which keeps the two
// cases apart for the second parse.
void add(std::vector<std::string>& words, const char* name, const std::optional<std::string>& value) {
    if (value) words.push_back(std::string(name) + "=" + *value);
}

// The index in drive_folders is the drive letter counted from A: folder "x" at index 2 becomes
// "--drive=C=x". Files to apply and DOS words keep their order, because same_options compares them
// in order.
std::vector<std::string> canonical_words(const HostOptions& options) {
    std::vector<std::string> words;
    for (std::size_t d = 0; d < options.drive_folders.size(); ++d)
        if (options.drive_folders[d])
            words.push_back("--drive=" + std::string(1, static_cast<char>('A' + d)) + "=" + *options.drive_folders[d]);
    if (options.current_drive)
        words.push_back("--current-drive=" + std::string(1, static_cast<char>('A' + *options.current_drive)));
    add(words, "--keys", options.key_file);
    add(words, "--screen", options.screen_file);
    add(words, "--trace", options.trace_file);
    if (options.attributes) words.push_back("--attrs");
    if (options.help) words.push_back("--help");
    if (options.version) words.push_back("--version");
    for (const std::string& file : options.apply_files) words.push_back("--apply=" + file);
    add(words, "--save", options.save_file);
    add(words, "--output", options.output_name);
    // Written even when there are no DOS words; it keeps a DOS word that starts with "--" from
    // being read back as an option.
    words.push_back("--");
    words.insert(words.end(), options.dos_words.begin(), options.dos_words.end());
    return words;
}

// A new option has to be added both here and in canonical_words; if it is missing here, a
// difference in it goes unnoticed.
bool same_options(const HostOptions& a, const HostOptions& b) {
    return a.drive_folders == b.drive_folders && a.current_drive == b.current_drive && a.key_file == b.key_file &&
           a.screen_file == b.screen_file && a.trace_file == b.trace_file && a.attributes == b.attributes &&
           a.help == b.help && a.version == b.version && a.apply_files == b.apply_files && a.save_file == b.save_file &&
           a.output_name == b.output_name && a.dos_words == b.dos_words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> words = words_of(data, size);
    const qx::platform::Result<HostOptions> options = qx::platform::parse_host_options(words);
    if (!options) {
        QX_FUZZ_CHECK(!options.error().message.empty());
        return 0;
    }
    // The range 0 to 15 also keeps the letter that canonical_words builds within A to P.
    QX_FUZZ_CHECK(!options->current_drive || (*options->current_drive >= 0 && *options->current_drive < 16));
    // Must come before the comparison below, which steps back that many words from the end and
    // would otherwise start before the first word.
    QX_FUZZ_CHECK(options->dos_words.size() <= words.size());
    QX_FUZZ_CHECK(std::equal(options->dos_words.begin(), options->dos_words.end(),
                             words.end() - static_cast<std::ptrdiff_t>(options->dos_words.size())));
    for (const auto& folder : options->drive_folders) QX_FUZZ_CHECK(!folder || !folder->empty());

    const qx::platform::Result<HostOptions> again = qx::platform::parse_host_options(canonical_words(*options));
    QX_FUZZ_CHECK(again.has_value());
    QX_FUZZ_CHECK(same_options(*options, *again));
    return 0;
}
