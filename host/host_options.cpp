#include "host/host_options.h"

#include <cstddef>

namespace qx::platform {
namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_host_option(std::string_view word) {
    return word.size() > 2 && word.starts_with("--") && is_ascii_letter(word[2]);
}

// A drive letter A to P in either case as a drive index (0 = A).
std::optional<int> drive_index(char letter) {
    const char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
    if (upper < 'A' || upper >= 'A' + kDriveCount) return std::nullopt;
    return upper - 'A';
}

std::string drive_letter_error(char letter) {
    if (is_ascii_letter(letter)) {
        return "drive " + std::string(1, letter) + ": a drive letter must lie from A to P";
    }
    return std::string("\"").append(1, letter).append("\" is no drive letter (A to P)");
}

class OptionReader {
public:
    explicit OptionReader(std::span<const std::string> words) : words_(words) {}

    Result<HostOptions> read() {
        while (next_ < words_.size()) {
            const std::string& word = words_[next_];
            if (word == "--") {
                ++next_;
                break;
            }
            if (!is_host_option(word)) break;
            ++next_;
            if (!read_option(word)) return std::move(error_);
        }
        options_.dos_words.assign(words_.begin() + static_cast<std::ptrdiff_t>(next_), words_.end());
        if (!options_.help && !options_.version && !check_scripted_options()) return std::move(error_);
        if (!options_.help && !options_.version && !check_show_options()) return std::move(error_);
        if (!options_.help && !options_.version && !check_batch_options()) return std::move(error_);
        return std::move(options_);
    }

private:
    bool fail(std::string message) {
        error_.message = std::move(message);
        return false;
    }

    bool read_option(std::string_view word) {
        const std::size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        std::optional<std::string> inline_value;
        if (equals != std::string_view::npos) inline_value = std::string(word.substr(equals + 1));

        if (name == "--show") {
            if (options_.show_keys) return fail("--show may be given only once");
            options_.show_keys = inline_value.value_or("");
            return true;
        }
        if (name == "--help" || name == "--version" || name == "--attrs" || name == "--changed") {
            if (inline_value) return fail(std::string(name) + " takes no value");
            if (name == "--help")
                options_.help = true;
            else if (name == "--version")
                options_.version = true;
            else if (name == "--changed")
                options_.changed = true;
            else
                options_.attributes = true;
            return true;
        }
        if (name != "--drive" && name != "--current-drive" && name != "--keys" && name != "--screen" &&
            name != "--trace" && name != "--apply" && name != "--save" && name != "--output" && name != "--set") {
            return fail("unknown option " + std::string(name));
        }
        std::string value;
        if (inline_value) {
            value = *inline_value;
        } else if (next_ < words_.size() && !is_host_option(words_[next_])) {
            value = words_[next_++];
        } else {
            return fail(std::string(name) + " needs a value");
        }
        if (name == "--drive") return read_drive(value);
        if (name == "--current-drive") return read_current_drive(value);
        if (name == "--set") {
            const std::size_t keys_end = value.find('=');
            if (keys_end == std::string::npos || keys_end == 0)
                return fail("--set " + value + ": expected KEYS=VALUE, a key path such as A.A.C.A, \"=\" and a value");
            options_.set_items.push_back(value);
            return true;
        }
        if (value.empty()) return fail(std::string(name) + " needs a file name");
        if (name == "--apply") {
            options_.apply_files.push_back(value);
            return true;
        }
        if (name == "--save" || name == "--output") {
            std::optional<std::string>& slot = name == "--save" ? options_.save_file : options_.output_name;
            if (slot) return fail(std::string(name) + " may be given only once");
            slot = value;
            return true;
        }
        if (name == "--keys")
            options_.key_file = value;
        else if (name == "--screen")
            options_.screen_file = value;
        else
            options_.trace_file = value;
        return true;
    }

    bool read_drive(const std::string& value) {
        if (value.size() < 2 || value[1] != '=') {
            return fail("--drive " + value + ": expected X=DIR, a drive letter A to P, \"=\" and a folder");
        }
        const std::optional<int> drive = drive_index(value[0]);
        if (!drive) return fail("--drive " + value + ": " + drive_letter_error(value[0]));
        if (value.size() == 2) return fail("--drive " + value + ": the folder is missing after \"=\"");
        options_.drive_folders[static_cast<std::size_t>(*drive)] = value.substr(2);
        return true;
    }

    bool read_current_drive(const std::string& value) {
        // "C" or "C:".
        if (value.empty() || value.size() > 2 || (value.size() == 2 && value[1] != ':')) {
            return fail("--current-drive " + value + ": expected a drive letter A to P");
        }
        const std::optional<int> drive = drive_index(value[0]);
        if (!drive) return fail("--current-drive " + value + ": " + drive_letter_error(value[0]));
        options_.current_drive = *drive;
        return true;
    }

    bool check_scripted_options() {
        if (!options_.key_file) {
            if (options_.screen_file) return fail("--screen needs --keys: snapshots are made in scripted runs only");
            if (options_.trace_file) return fail("--trace needs --keys: snapshots are made in scripted runs only");
            if (options_.attributes) return fail("--attrs needs --keys: snapshots are made in scripted runs only");
        }
        if (options_.screen_file && options_.trace_file && *options_.screen_file == *options_.trace_file) {
            return fail("--screen and --trace name the same file " + *options_.screen_file);
        }
        // Writing a snapshot over the key script would lose the script.
        for (const std::optional<std::string>* output : {&options_.screen_file, &options_.trace_file}) {
            if (*output && options_.key_file && **output == *options_.key_file && **output != "-") {
                return fail("--keys and " + std::string(output == &options_.screen_file ? "--screen" : "--trace") +
                            " name the same file " + **output);
            }
        }
        return true;
    }

    // --show prints and writes nothing; like batch use it takes the program
    // file's DOS name alone and no screen or keys.
    bool check_show_options() {
        if (!is_show(options_)) return true;
        if (is_batch(options_) || options_.output_name)
            return fail("--show writes nothing: --apply, --set, --save, --output and --changed cannot go with it");
        if (options_.key_file || options_.screen_file || options_.trace_file || options_.attributes)
            return fail(
                "--show runs without a screen or keys: --keys, --screen, --trace and --attrs cannot go with it");
        if (options_.dos_words.empty()) return fail("--show needs the program file's DOS name");
        if (options_.dos_words.size() > 1 || options_.dos_words[0].starts_with("-"))
            return fail("--show takes the program file's DOS name alone, without DOS options");
        return true;
    }

    // Batch use takes one DOS word, the program file's name, and no screen,
    // keys or DOS options.
    bool check_batch_options() {
        if (!is_batch(options_)) {
            if (options_.output_name) return fail("--output needs --apply: it names the copy that batch use writes");
            return true;
        }
        if (options_.output_name && options_.apply_files.empty() && options_.set_items.empty())
            return fail("--output needs --apply or --set: it names the copy that batch use writes");
        if (options_.changed && !options_.save_file)
            return fail("--changed needs --save: it makes --save write only what differs from the defaults");
        if (options_.key_file || options_.screen_file || options_.trace_file || options_.attributes)
            return fail(
                "--apply, --set, --save and --changed run without a screen or keys: --keys, --screen, --trace and "
                "--attrs cannot go with them");
        if (options_.dos_words.empty()) return fail("--apply, --set and --save need the program file's DOS name");
        if (options_.dos_words.size() > 1 || options_.dos_words[0].starts_with("-"))
            return fail("--apply, --set and --save take the program file's DOS name alone, without DOS options");
        return true;
    }

    std::span<const std::string> words_;
    HostError error_;  // what fail() found
    std::size_t next_ = 0;
    HostOptions options_;
};

}  // namespace

Result<HostOptions> parse_host_options(std::span<const std::string> words) { return OptionReader(words).read(); }

std::string host_usage_text() {
    return "Usage: qxinstal [HOST-OPTION ...] [--] [DOS-WORD ...]\n"
           "\n"
           "Installs and customises a Quillex program file. The DOS words form the\n"
           "program's command tail: the first is the program file's name, and the\n"
           "options -L (slower screen output) and -X (^S/^Q pause) follow a blank\n"
           "and \"-\".\n"
           "\n"
           "Host options:\n"
           "  --help               print this text and exit\n"
           "  --version            print the version and exit\n"
           "  --drive X=DIR        DOS drive X (A to P) is the folder DIR; may repeat\n"
           "  --current-drive X    the current drive, C unless given; without a --drive\n"
           "                       of its own it is the working directory\n"
           "  --keys FILE          scripted run: keys come from FILE (- is standard\n"
           "                       input); no terminal is used\n"
           "  --screen FILE        scripted run: write the final screen to FILE\n"
           "  --trace FILE         scripted run: write the screen at every key wait\n"
           "                       (for both, - is standard output)\n"
           "  --attrs              snapshots also hold every cell's attribute\n"
           "\n"
           "Batch use, without the menus (one DOS word, the program file's name):\n"
           "  --apply FILE         apply the patch file FILE (- is standard input);\n"
           "                       may repeat; then check and write back as finishing\n"
           "                       does\n"
           "  --output DOSNAME     with --apply: write a separate copy under DOSNAME\n"
           "  --save FILE          save the whole user area as a patch file (- is\n"
           "                       standard output, without the Ctrl-Z fill)\n"
           "\n"
           "Settings from the shell (docs/settings.md lists every setting):\n"
           "  --show[=KEYS]        print every setting (or those at or below the key\n"
           "                       path KEYS) as KEYS=VALUE with its menus; writes\n"
           "                       nothing\n"
           "  --set KEYS=VALUE     set one setting as its menu item would with VALUE\n"
           "                       typed (\"...\" with \\\", \\\\ and \\xNN for a text);\n"
           "                       may repeat; after every --apply, then check and\n"
           "                       write back as finishing does\n"
           "  --changed            with --save: save only the items that differ from\n"
           "                       the installer's defaults\n"
           "\n"
           "A value may also follow its option after \"=\", as in --keys=FILE.\n"
           "\n"
           "Exit status: 0 at the program's own ends, 1 when the run's work fails\n"
           "(nothing is written then), 2 for a host-side error, 3 when a key script\n"
           "runs out of keys, 128+N after signal N.\n";
}

}  // namespace qx::platform
