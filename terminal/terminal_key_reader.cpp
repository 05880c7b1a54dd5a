#include "terminal/terminal_key_reader.h"

#include <cstdint>
#include <optional>
#include <string>

#define NCURSES_NOMACROS
#include <curses.h>

namespace qx::platform {
namespace {

// Codes for the sequences taught to curses: far above the extended keys that
// curses numbers from KEY_MAX on, and within the 16 bits it keeps.
constexpr int kFirstTaughtKey = 0x4000;

bool is_string_capability(const char* value) {
    return value != nullptr && reinterpret_cast<std::intptr_t>(value) != -1;
}

}  // namespace

TerminalKeyReader::TerminalKeyReader() {
    int next_code = kFirstTaughtKey;
    for (const std::string& sequence : common_escape_sequences()) {
        int code = key_defined(sequence.c_str());
        if (code == 0 && define_key(sequence.c_str(), next_code) == OK) code = next_code++;
        // A negative code: the sequence begins a longer known one; curses
        // hands it over as characters, and the decoder takes it.
        if (code > 0) decoder_.learn(code, *decode_escape_sequence(sequence));
    }
    for (const ExtendedKeyName& name : extended_key_names()) {
        const char* sequence = tigetstr(name.name.c_str());
        if (!is_string_capability(sequence)) continue;
        if (const int code = key_defined(sequence); code > 0) decoder_.learn(code, name.key);
    }
}

TerminalKeyReader::Result TerminalKeyReader::read(int timeout_ms, std::vector<KeyCode>& keys) {
    Result result;
    std::vector<KeyCode> decoded;
    wtimeout(stdscr, timeout_ms);
    while (true) {
        wint_t input = 0;
        const int kind = wget_wch(stdscr, &input);
        if (kind == ERR) break;
        result.input = true;
        if (kind == KEY_CODE_YES && input == KEY_RESIZE)
            result.resized = true;
        else if (kind == KEY_CODE_YES)
            decoder_.feed(TerminalInput::key(static_cast<int>(input)), decoded);
        else
            decoder_.feed(TerminalInput::character(static_cast<char32_t>(input)), decoded);
        wtimeout(stdscr, 0);
    }
    // Curses has waited its escape delay after a lone ESC already.
    decoder_.flush(decoded);
    const EscapePrefix::Clock::time_point now = EscapePrefix::Clock::now();
    for (const KeyCode key : decoded) prefix_.feed(key, now, keys);
    prefix_.settle(now, keys);
    return result;
}

}  // namespace qx::platform
