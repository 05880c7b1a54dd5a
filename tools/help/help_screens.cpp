/*
 * Reads the source text of help screens into names and encoded texts. One SourceReader goes
 * through all files line by line and is either outside a screen, where it looks for a screen line,
 * or inside one, where each line is encoded until the end line. Errors go to the shared
 * Diagnostics and reading goes on, so one run can report many of them. The screens returned are
 * therefore fit for use only when no error was reported.
 */
#include "tools/help/help_screens.h"

#include "console/screen_text_codes.h"
#include "script/help_text_codes.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qx::help {
namespace {

// Also drops a CR, unlike trim_start, which only meets blanks and tabs.
std::string_view trim_end(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

std::string_view trim_start(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
}

// The words of a line outside a screen.
std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    while (!(line = trim_start(line)).empty()) {
        // find_first_of gives npos for the last word of a line; the minimum turns that into the
        // rest of the line.
        const std::size_t end = std::min(line.find_first_of(" \t"), line.size());
        words.push_back(line.substr(0, end));
        line.remove_prefix(end);
    }
    return words;
}

std::string hex_byte(std::uint8_t byte) {
    static constexpr std::string_view kDigits = "0123456789ABCDEF";
    return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 0xFu];
}

// Pads a name with blanks to the full entry width, so MAIN becomes MAIN and two blanks. Lower case
// is refused, not converted.
std::optional<std::array<char, kScreenNameLength>> screen_name(std::string_view name) {
    if (name.empty() || name.size() > kScreenNameLength) return std::nullopt;
    std::array<char, kScreenNameLength> padded{};
    padded.fill(' ');
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return std::nullopt;
        padded[i] = c;
    }
    return padded;
}

// Takes decimal digits only. The limit of three keeps the value at 999 or less, so it cannot
// overflow before the range test: 007 gives 7, 255 is taken and 256 refused.
std::optional<std::uint8_t> parse_column(std::string_view digits) {
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    unsigned value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFF) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// Holds references to the caller's diagnostics and list, which must outlive it. The same reader
// serves all files, so that a duplicate name is found across files too.
class SourceReader {
public:
    SourceReader(tools::Diagnostics& diagnostics, std::vector<HelpScreen>& screens)
        : diagnostics_(diagnostics), screens_(screens) {}

    void read_file(std::size_t file_index, std::string_view text) {
        std::size_t line_number = 0;
        open_ = false;
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            // On a last line without a newline `end` is npos, and substr then takes all that is
            // left.
            std::string_view line = text.substr(0, end);
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            place_ = {file_index, ++line_number};
            // Blanks at the end of a screen line are dropped before it is encoded; an author keeps
            // them by closing the line with {}.
            if (open_)
                read_screen_line(trim_end(line));
            else
                read_outside_line(line);
        }
        // A screen cannot go on into the next file. The error names the screen line, as the place
        // where the end line is missing is unknown.
        if (open_) {
            diagnostics_.error(screen_.place, "screen " + name_text() + " has no end line");
            open_ = false;
        }
    }

private:
    void read_outside_line(std::string_view line) {
        const std::vector<std::string_view> words = split_words(line);
        if (words.empty() || words.front().starts_with('#')) return;
        if (words.front() == "end") {
            diagnostics_.error(place_, "an end line outside a screen");
            return;
        }
        if (words.front() != "screen") {
            diagnostics_.error(place_, "expected a line `screen NAME`, not `" + std::string(trim_end(line)) + "`");
            return;
        }
        // A bad screen line still opens a screen, so that its text is not
        // read as stray lines; the screen is left out of the file.
        screen_ = HelpScreen{};
        screen_.name.fill(' ');
        screen_.place = place_;
        open_ = true;
        // Kept as written, even when the name is not valid, so that later messages can quote it.
        name_as_written_ = words.size() > 1 ? std::string(words[1]) : std::string();
        // A third word is allowed only when it starts a # comment.
        if (words.size() < 2 || (words.size() > 2 && !words[2].starts_with('#'))) {
            diagnostics_.error(place_, "a screen line is `screen NAME`");
            return;
        }
        const std::optional<std::array<char, kScreenNameLength>> name = screen_name(words[1]);
        if (!name) {
            diagnostics_.error(
                place_, "screen name " + std::string(words[1]) + ": names are 1 to 6 upper-case letters and digits");
            return;
        }
        screen_.name = *name;
        // try_emplace leaves an existing entry alone, so a third screen of the same name is also
        // reported against the first.
        const auto [earlier, inserted] = first_places_.try_emplace(std::string(words[1]), place_);
        if (!inserted)
            diagnostics_.error(place_, "duplicate screen " + std::string(words[1]) + " (first at " +
                                           diagnostics_.where(earlier->second) + ")");
    }

    void read_screen_line(std::string_view line) {
        // Only a line that is exactly `end`, apart from blanks after it, closes the screen; an
        // indented one is text. The 0 byte ends the text in the help file.
        if (line == "end") {
            screen_.text.push_back(0x00);
            screens_.push_back(std::move(screen_));
            open_ = false;
            return;
        }
        // The blank or tab after the word matters: a text line that begins with `screens` is not
        // taken for a screen line.
        if (line == "screen" || line.starts_with("screen ") || line.starts_with("screen\t")) {
            diagnostics_.error(place_, "a screen line inside screen " + name_text() +
                                           " (its end line is missing? write {}screen for text)");
            return;
        }
        bool newline = true;
        std::size_t at = 0;
        while (at < line.size()) {
            const char c = line[at];
            const auto byte = static_cast<std::uint8_t>(c);
            if (c == '{') {
                // Tested before looking for a directive, so {{CLS} gives the text {CLS}; a closing
                // brace by itself needs no doubling.
                if (at + 1 < line.size() && line[at + 1] == '{') {
                    screen_.text.push_back('{');
                    at += 2;
                    continue;
                }
                const std::size_t close = line.find('}', at);
                if (close == std::string_view::npos) {
                    diagnostics_.error(place_, "a { without its }; write {{ for a brace");
                    return;
                }
                const std::string_view directive = line.substr(at + 1, close - at - 1);
                // Moved past the brace first, so that the {NONL} test below sees whether anything
                // follows it.
                at = close + 1;
                if (directive == "NONL") {
                    if (at != line.size()) {
                        diagnostics_.error(place_, "{NONL} must end its line");
                        return;
                    }
                    newline = false;
                } else if (!take_directive(directive)) {
                    return;
                }
                continue;
            }
            if (byte == '\t') {
                diagnostics_.error(place_, "a tab character in help text; write {TAB}");
                return;
            }
            // The byte is unsigned here, so values from 0x80 up are caught even where char is
            // signed. Control codes can thus enter a text only through directives.
            if (byte < 0x20 || byte >= 0x7F) {
                diagnostics_.error(place_, "byte " + hex_byte(byte) + " in help text; texts hold printable ASCII only");
                return;
            }
            screen_.text.push_back(byte);
            ++at;
        }
        // An empty source line adds just the newline code, which makes a blank line on the screen.
        if (newline) screen_.text.push_back(console::kNewlineCode);
    }

    // Adds the codes for one directive, given without its braces. False means that an error was
    // reported and the rest of the line is to be skipped.
    bool take_directive(std::string_view directive) {
        // {} adds nothing; it lets a text line begin with `screen` or consist of `end`, as in
        // {}end.
        if (directive.empty()) return true;
        if (directive == "CLS")
            screen_.text.push_back(console::kClearScreenCode);
        else if (directive == "TAB")
            screen_.text.push_back(console::kTabCode);
        else if (directive == "PAUSE")
            screen_.text.push_back(script::kHelpPause);
        else if (directive.starts_with("COL ")) {
            const std::optional<std::uint8_t> column = parse_column(trim_start(directive.substr(4)));
            if (!column) {
                diagnostics_.error(place_, std::string("{").append(directive).append("}: a column is 0 to 255"));
                return false;
            }
            // Two bytes, the code and then the column as a binary value: {COL 40} ends with the
            // byte 0x28.
            screen_.text.push_back(script::kHelpColumn);
            screen_.text.push_back(*column);
        } else {
            diagnostics_.error(place_, "unknown directive {" + std::string(directive) +
                                           "} (known: {CLS} {COL n} {PAUSE} {TAB} {NONL} {{ {})");
            return false;
        }
        return true;
    }

    const std::string& name_text() const { return name_as_written_; }

    tools::Diagnostics& diagnostics_;
    std::vector<HelpScreen>& screens_;
    // Not cleared between files, unlike open_.
    std::map<std::string, tools::SourcePlace, std::less<>> first_places_;
    tools::SourcePlace place_;
    HelpScreen screen_;
    std::string name_as_written_;
    bool open_ = false;
};

}  // namespace

// The index passed on is the place in `files`, so `diagnostics` must have been made with the same
// files in the same order to name them rightly.
std::vector<HelpScreen> read_help_screens(std::span<const tools::SourceFile> files, tools::Diagnostics& diagnostics) {
    std::vector<HelpScreen> screens;
    SourceReader reader(diagnostics, screens);
    for (std::size_t i = 0; i < files.size(); ++i) reader.read_file(i, files[i].text);
    return screens;
}

}  // namespace qx::help
