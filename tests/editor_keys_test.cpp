// Every control key and every extended key at the prompts of the setting
// editors: each editor comes back to its menu, and its field holds either
// what it held or the one value that the key stands for.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/editor_script_run.h"

namespace qx::editors {
namespace {

using qx::testing::Bytes;
using qx::testing::EditorOutcome;
namespace label = userarea::label;
namespace pos = test_data::pos;

// A swept key: a control character (scan code 0) or an extended key (the
// character 0 and a scan code).
struct SweptKey {
    std::string token;
    std::uint8_t character;  // 0 for an extended key
};

// ^C and ^X end the run at a question, and RETURN ends a line: they have
// tests of their own.
std::vector<SweptKey> swept_keys() {
    std::vector<SweptKey> keys;
    char token[8];
    for (int c = 0x01; c < 0x20; ++c) {
        if (c == 0x03 || c == 0x0D || c == 0x18) continue;
        std::snprintf(token, sizeof token, "0x00%02X", c);
        keys.push_back({token, static_cast<std::uint8_t>(c)});
    }
    for (int scan = 0x01; scan < 0x100; ++scan) {
        std::snprintf(token, sizeof token, "0x%02X00", scan);
        keys.push_back({token, 0});
    }
    return keys;
}

struct Prompt {
    const char* name;
    std::uint16_t start;
    std::uint16_t field;
    std::size_t size;
    // The keys that bring the swept key to the prompt and end the editor.
    std::function<std::string(const std::string&)> keys;
    // What the field may hold afterwards, given what it held and the key.
    std::function<Bytes(const Bytes&, const SweptKey&)> expected;
};

void PrintTo(const Prompt& p, std::ostream* out) { *out << p.name; }
std::string prompt_name(const ::testing::TestParamInfo<Prompt>& info) { return info.param.name; }

Bytes unchanged(const Bytes& before, const SweptKey&) { return before; }

bool erases(const SweptKey& k) { return k.character == 0x08; }
bool typed(const SweptKey& k) { return k.character != 0 && !erases(k); }

class EveryKey : public qx::testing::EditorScriptRun, public ::testing::WithParamInterface<Prompt> {};

TEST_P(EveryKey, LeavesTheFieldWholeAndReturns) {
    const Prompt& p = GetParam();
    // The field and one byte on either side.
    const auto first = static_cast<std::uint16_t>(p.field - 1);
    const Bytes initial = peek(first, p.size + 2);
    for (const SweptKey& key : swept_keys()) {
        poke(first, initial);
        const EditorOutcome o = run(p.start, p.keys(key.token));
        ASSERT_TRUE(o.returned()) << key.token << "\n" << o.screen;
        Bytes expected = initial;
        const Bytes field = p.expected(Bytes(initial.begin() + 1, initial.end() - 1), key);
        std::copy(field.begin(), field.end(), expected.begin() + 1);
        ASSERT_EQ(peek(first, p.size + 2), expected) << key.token;
    }
}

Bytes typed_type(const Bytes& before, const SweptKey& k) { return typed(k) ? Bytes{k.character, ' ', ' '} : before; }

INSTANTIATE_TEST_SUITE_P(
    Prompts, EveryKey,
    ::testing::Values(
        // A control character is no valid name character; an extended key
        // and a backspace leave an empty line.
        Prompt{"FileName", pos::case_edit_msfile, label::MSFILE, 12,
               [](const std::string& k) { return k + " RET SPACE"; }, unchanged},
        Prompt{"DirectoryPattern", pos::case_edit_dirfil, label::DIRFIL, 11,
               [](const std::string& k) { return k + " RET SPACE"; }, unchanged},
        Prompt{"FileType", pos::case_edit_blktyp, label::BLKTYP, 3, [](const std::string& k) { return k + " RET"; },
               typed_type},
        Prompt{"FindOptionsQuestion", pos::case_edit_find_options, label::INIFIN, 6,
               [](const std::string& k) { return k; }, unchanged},
        Prompt{"FindOptionsLetters", pos::case_edit_find_options, label::INIFIN, 6,
               [](const std::string& k) { return std::string("Y ") + k + " RET SPACE"; },
               [](const Bytes& before, const SweptKey& k) { return typed(k) ? before : Bytes(6, ' '); }},
        // The column is no number; the RETURN after it ends the entry.
        Prompt{"TabColumn", pos::case_edit_tab_stops, 0x0825, 2,
               [](const std::string& k) { return std::string("Y ") + k + " RET RET"; },
               [](const Bytes& before, const SweptKey&) {
                   return Bytes{0, before[1]};
               }},
        Prompt{"SuppressedType", pos::case_edit_suppressed_types, label::NOTYPE, 4,
               [](const std::string& k) { return std::string("Y ") + k + " RET RET"; },
               [](const Bytes& before, const SweptKey& k) {
                   return typed(k) ? Bytes{k.character, ' ', ' ', 0} : Bytes{0, before[1], before[2], before[3]};
               }},
        Prompt{"NondocumentQuestion", pos::case_edit_nondocument_tabbing, label::EDCOND, 45,
               [](const std::string& k) { return k; }, unchanged},
        // Blanks and control characters are dropped from the code: nothing
        // is left, and the code is not valid.
        Prompt{"WordCharacterCode", pos::case_edit_word_characters, label::LGLCHR, 32,
               [](const std::string& k) { return k + " RET RET"; }, unchanged}),
    prompt_name);

}  // namespace
}  // namespace qx::editors
