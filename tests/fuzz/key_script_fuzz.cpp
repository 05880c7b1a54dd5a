// The key script reader on any text. Every key it gives is one of the key
// table's (a token, a string character, a code page 437 character typed with
// Alt, with scan code 0, or a raw 0x code when the text holds one); a step
// holds 1 to 15 keys; reading again after a rewind gives the same steps and
// the same error.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "host/scripted_front_end.h"

namespace {

using qx::platform::KeyCode;
using qx::platform::KeyScriptReader;
using qx::platform::ScriptStep;

// Every key a token or a string can give, read through the reader itself from
// a script that names each of them once.
std::set<KeyCode> key_table() {
    std::string script =
        "SPACE RET ESC TAB BS UP DOWN LEFT RIGHT HOME END PGUP PGDN INS DEL ^@ ^[ ^\\ ^] ^^ ^_ \"\x7F\"\n";
    for (char c = '!'; c <= '~'; ++c)
        if (c != '[' && c != ']' && c != '"' && c != '#') script += std::string(1, c) + " ";
    script += "\"[]\\\"#\"\n";
    for (char c = 'A'; c <= 'Z'; ++c) script += std::string("^") + c + " ";
    for (const std::string_view prefix : {"", "S-", "C-", "A-"})
        for (int n = 1; n <= 10; ++n) script += std::string(prefix) + "F" + std::to_string(n) + " ";
    KeyScriptReader reader = KeyScriptReader::over_text(script);
    std::set<KeyCode> keys;
    ScriptStep step;
    while (reader.next(step) == KeyScriptReader::Outcome::step)
        for (const KeyCode key : step.keys()) keys.insert(key);
    QX_FUZZ_CHECK(reader.error().empty());
    return keys;
}

struct Reading {
    std::vector<ScriptStep> steps;
    KeyScriptReader::Outcome last = KeyScriptReader::Outcome::end;
    std::string error;
};

// A bound on the steps read: a step takes at least one byte of the text.
Reading read_all(KeyScriptReader& reader, std::size_t text_size) {
    Reading reading;
    ScriptStep step;
    for (std::size_t n = 0; n <= text_size + 1; ++n) {
        reading.last = reader.next(step);
        if (reading.last != KeyScriptReader::Outcome::step) break;
        reading.steps.push_back(step);
    }
    QX_FUZZ_CHECK(reading.last != KeyScriptReader::Outcome::step);
    reading.error = reader.error();
    return reading;
}

bool same_steps(const std::vector<ScriptStep>& a, const std::vector<ScriptStep>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].burst != b[i].burst || a[i].count != b[i].count) return false;
        if (!std::equal(a[i].keys().begin(), a[i].keys().end(), b[i].keys().begin())) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::set<KeyCode> table = key_table();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool has_raw_codes = text.find("0x") != std::string::npos;

    KeyScriptReader reader = KeyScriptReader::over_text(text);
    const Reading first = read_all(reader, size);
    QX_FUZZ_CHECK((first.last == KeyScriptReader::Outcome::error) == !first.error.empty());
    if (!first.error.empty()) {
        QX_FUZZ_CHECK(first.error.starts_with("line "));
        QX_FUZZ_CHECK(reader.message().find(first.error) != std::string::npos);
    }
    for (const ScriptStep& step : first.steps) {
        QX_FUZZ_CHECK(step.count >= 1 && step.count <= step.key_codes.size());
        QX_FUZZ_CHECK(step.burst || step.count == 1);
        for (const KeyCode key : step.keys()) {
            // A character beyond ASCII: its code page 437 byte, which may be
            // one of the glyphs below 0x20 ("§" is 0x15), with scan code 0.
            const bool alt_typed = (key >> 8) == 0;
            QX_FUZZ_CHECK(table.contains(key) || alt_typed || has_raw_codes);
        }
    }

    QX_FUZZ_CHECK(reader.rewind());
    const Reading again = read_all(reader, size);
    QX_FUZZ_CHECK(same_steps(first.steps, again.steps));
    QX_FUZZ_CHECK(first.error == again.error);
    return 0;
}
