// The find options editor, run through a test script: the screen it shows,
// the six bytes of INIFIN it leaves, and what it refuses.
#include <gtest/gtest.h>

#include <string>

#include "tests/editor_script_run.h"

namespace qx::editors {
namespace {

using qx::testing::EditorOutcome;
namespace label = userarea::label;
namespace pos = test_data::pos;

const std::string kNotInList = "An option not in the list was typed.";

struct OptionsCase {
    const char* name;
    const char* keys;     // the answer to the change question and what follows
    // All six characters, padded with blanks. "WU    " is the value before the run, so rows that
    // expect it show that nothing was stored.
    const char* options;  // INIFIN afterwards
    bool refused;
};

// Makes a failing case print its name instead of the raw bytes of the struct.
void PrintTo(const OptionsCase& c, std::ostream* out) { *out << c.name; }
// The name becomes part of the test's name, so it must be unique among the rows and hold only
// letters, digits and underscores.
std::string case_name(const ::testing::TestParamInfo<OptionsCase>& info) { return info.param.name; }

// Serves the parameterized test and the plain ones below. The plain ones have no parameter, so
// SetUp must not call GetParam.
class FindOptions : public qx::testing::EditorScriptRun, public ::testing::WithParamInterface<OptionsCase> {
protected:
    // A seventh stored letter, such as the N of "gwubarn", would overwrite this marker.
    void SetUp() override { at(label::INIFIN + 6) = 0x5A; }  // the byte behind, which stays
};

TEST_P(FindOptions, StoresSixCheckedCharactersOrNone) {
    const OptionsCase& c = GetParam();
    const EditorOutcome o = run(pos::case_edit_find_options, c.keys);
    // Stops here if the editor did not return, before the stored bytes are compared.
    ASSERT_TRUE(o.returned()) << o.screen;
    // Reads seven bytes: the six options and the marker from SetUp.
    EXPECT_EQ(peek(label::INIFIN, 7), text(std::string(c.options) + "\x5A"));
    EXPECT_EQ(o.shows(kNotInList), c.refused) << o.screen;
}

// An accepted line replaces all six bytes, with blanks behind the letters: "wg" over "WU" leaves
// "WG    ". A refused line stores nothing, not even its valid letters, so "WX" does not leave a W.
// The refused rows need one more key, the SPACE after RET.
INSTANTIATE_TEST_SUITE_P(
    Typed, FindOptions,
    ::testing::Values(OptionsCase{"LowerCaseLettersAreCapitalised", R"(y "wg" RET)", "WG    ", false},
                      OptionsCase{"AllSevenLettersSixAtMost", R"(Y "gwubarn" RET)", "GWUBAR", false},
                      OptionsCase{"BlanksBetweenLettersStay", R"(Y " b a" RET)", " B A  ", false},
                      OptionsCase{"ALetterNotInTheListIsRefused", R"(Y "WX" RET SPACE)", "WU    ", true},
                      OptionsCase{"ADigitIsRefused", R"(Y "1" RET SPACE)", "WU    ", true},
                      OptionsCase{"AControlCharacterIsRefused", R"(Y ^I RET SPACE)", "WU    ", true},
                      OptionsCase{"AnEmptyLineClearsThem", "Y RET", "      ", false},
                      OptionsCase{"NoLeavesThem", "N", "WU    ", false},
                      OptionsCase{"AnExtendedKeyAnswersNo", "UP", "WU    ", false}),
    case_name);

TEST_F(FindOptions, TheScreenShowsTheOptionsOrNone) {
    // Answering N keeps the options, so these runs only read the screen. Bytes poked between runs
    // are what the next run shows.
    const EditorOutcome defaults = run(pos::case_edit_find_options, "N");
    EXPECT_TRUE(defaults.shows("Find & Replace Options")) << defaults.screen;
    EXPECT_TRUE(defaults.shows("Current options:  WU")) << defaults.screen;
    poke(label::INIFIN, text("      "));
    EXPECT_TRUE(run(pos::case_edit_find_options, "N").shows("Current options:  None"));
    // A blank first shows as None, whatever follows it.
    poke(label::INIFIN, text(" W    "));
    EXPECT_TRUE(run(pos::case_edit_find_options, "N").shows("Current options:  None"));
}

TEST_F(FindOptions, AbortKeysAtTheQuestionLeaveTheOptions) {
    EXPECT_TRUE(run(pos::case_edit_find_options, "^X").shows("closing screen"));
    EXPECT_TRUE(qx::testing::cancelled(run(pos::case_edit_find_options, "^C")));
    // One check covers both runs, as they work on the same memory.
    EXPECT_EQ(peek(label::INIFIN, 6), text("WU    "));
}

}  // namespace
}  // namespace qx::editors
