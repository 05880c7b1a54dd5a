// The suppressed-types editor, run through a test script: the list it leaves
// in NOTYPE, how it shows it, and its end at twelve types.
#include <gtest/gtest.h>

#include <string>

#include "tests/editor_script_run.h"

namespace qx::editors {
namespace {

using qx::testing::Bytes;
using qx::testing::EditorOutcome;
namespace label = userarea::label;
namespace pos = test_data::pos;

// Runs the editor with scripted keys and compares its screen text and the bytes it leaves at
// NOTYPE with what is expected. edit() does the run and list() takes a snapshot, so a test that
// wants the old bytes has to call list() first. Memory set between two runs of one test is seen by
// the second run. The size is twelve types of three characters and a closing zero: 12 * 3 + 1 =
// 37.
constexpr std::size_t kListSize = 37;

class SuppressedTypes : public qx::testing::EditorScriptRun {
protected:
    EditorOutcome edit(const std::string& keys) { return run(pos::case_edit_suppressed_types, keys); }
    Bytes list() { return peek(label::NOTYPE, kListSize); }
};

TEST_F(SuppressedTypes, ShowsTheDefaultsAndNoneForAnEmptyList) {
    EXPECT_TRUE(edit("N").shows("Suppressed file types:  COM, EXE, OVR, $?$, CMD, CMP\n"));
    // A zero in the first byte is enough to empty the list, whatever lies behind it; this spoils
    // the defaults, so they are checked first.
    at(label::NOTYPE) = 0;
    EXPECT_TRUE(edit("N").shows("Suppressed file types:  None\n"));
}

struct TypesCase {
    const char* name;
    std::string keys;
    std::string stored;  // the types and their zero byte; the bytes behind stay
};

void PrintTo(const TypesCase& c, std::ostream* out) { *out << c.name; }
std::string case_name(const ::testing::TestParamInfo<TypesCase>& info) { return info.param.name; }

class SuppressedTypesEntry : public SuppressedTypes, public ::testing::WithParamInterface<TypesCase> {};

TEST_P(SuppressedTypesEntry, StoresTheTypesEnteredAndTheirEnd) {
    const TypesCase& c = GetParam();
    const Bytes before = list();
    const EditorOutcome o = edit(c.keys);
    ASSERT_TRUE(o.returned()) << o.screen;
    // Starting from the old bytes makes a stray write show: for "c", 'C', two blanks and the zero
    // replace four bytes, and the other 33 must be unchanged.
    Bytes expected = before;
    std::copy(c.stored.begin(), c.stored.end(), expected.begin());
    EXPECT_EQ(list(), expected);
}

std::string twelve_types() {
    std::string keys;
    // The leading std::string makes each + append a character instead of adding numbers; the
    // result runs from "AAA" RET to "LLL" RET.
    for (char c = 'A'; c < 'A' + 12; ++c) keys += std::string("\"") + c + c + c + "\" RET ";
    return keys;
}

// A RET on an empty line ends a shorter list, hence the doubled RET. The zero is appended as a
// character because a literal converted to std::string would stop before it.
INSTANTIATE_TEST_SUITE_P(
    Typed, SuppressedTypesEntry,
    ::testing::Values(TypesCase{"ALowerCaseTypeIsCapitalisedAndPadded", R"(Y "c" RET RET)", std::string("C  ") + '\0'},
                      TypesCase{"SignsAreKept", R"(Y "$?$" RET "b?k" RET RET)", std::string("$?$B?K") + '\0'},
                      TypesCase{"YesThenReturnEmptiesTheList", "Y RET", std::string(1, '\0')},
                      TypesCase{"NoLeavesIt", "N", ""},
                      TypesCase{"AFourthCharacterIsRefusedByTheLine", R"(Y "docx" RET RET)", std::string("DOC") + '\0'},
                      // The twelfth type closes the list: the G after it reaches the menu.
                      TypesCase{"TwelveTypesFillTheField", std::string("Y ") + twelve_types() + "G",
                                "AAABBBCCCDDDEEEFFFGGGHHHIIIJJJKKKLLL" + std::string(1, '\0')}),
    case_name);

// The byte before DIRFIL must be the closing zero and the eleven question marks from DIRFIL on
// must survive, so a write past the field is noticed.
TEST_F(SuppressedTypes, TheTwelfthTypeEndsTheEntryAndThePatternStaysWhole) {
    const EditorOutcome o = edit(std::string("Y ") + twelve_types() + "G");
    EXPECT_TRUE(o.shows("[menu key G]")) << o.screen;
    EXPECT_EQ(at(label::DIRFIL - 1), 0);
    EXPECT_EQ(peek(label::DIRFIL, 11), text("???????????"));
}

TEST_F(SuppressedTypes, AbortKeysLeaveTheOldList) {
    const Bytes before = list();
    EXPECT_TRUE(edit("^X").shows("closing screen"));
    // A type is already entered when ^C comes, so the comparison below shows that entered types
    // are not stored before the entry ends.
    EXPECT_EQ(edit(R"(Y "ab" RET ^C)").status, 0);
    EXPECT_EQ(list(), before);
}

}  // namespace
}  // namespace qx::editors
