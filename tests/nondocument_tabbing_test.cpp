// The non-document tabbing editor, run through a test script: the table it
// shows, the entries it leaves in EDCOND, and its refusals.
#include <gtest/gtest.h>

#include <string>

#include "tests/editor_script_run.h"

namespace qx::editors {
namespace {

using qx::testing::Bytes;
using qx::testing::EditorOutcome;
namespace label = userarea::label;
namespace pos = test_data::pos;

// Scripted keys drive the tabbing editor, and the tests compare its screen and the list it leaves
// at EDCOND. An entry takes five bytes: three for the file type, padded with blanks, one for
// tabbing and one for auto-indent. The tabbing byte is the width less one, plus 0x80 for variable
// tabbing. Three zeros in place of a type mark the entry for the other files, which ends the list.
// Eight types and that entry fill the 45 bytes.
constexpr std::size_t kListSize = 45;
const std::string kWidthRefused = "Tabs may only be binary multiples: 1, 2, 4, 8, 16 etc.";

class NondocumentTabbing : public qx::testing::EditorScriptRun {
protected:
    EditorOutcome edit(const std::string& keys) { return run(pos::case_edit_nondocument_tabbing, keys); }
    Bytes list() { return peek(label::EDCOND, kListSize); }
};

TEST_F(NondocumentTabbing, ShowsTheDefaultTable) {
    const EditorOutcome o = edit("N");
    ASSERT_TRUE(o.returned()) << o.screen;
    EXPECT_TRUE(o.shows("Non-Document Tabbing by File Type")) << o.screen;
    EXPECT_TRUE(
        o.shows("Current settings:\n\n"
                "        Vari-   Tab     Auto\n"
                "Type    able    Char    Indent\n"
                "PAS     OFF     2       ON\n"
                "PLI     OFF     4       ON\n"
                "C       OFF     4       ON\n"
                "H       OFF     4       ON\n"
                "Others  OFF     8       OFF\n"))
        << o.screen;
}

TEST_F(NondocumentTabbing, AnEmptyListShowsNoneAndNotTheOthers) {
    // The end mark comes first, so no type is listed. Its own settings, variable tabbing at 16 and
    // indent on, must stay off the screen.
    poke(label::EDCOND, {0, 0, 0, 0x8F, 0xFF});
    const EditorOutcome o = edit("N");
    EXPECT_TRUE(o.shows("Indent\nNone\n")) << o.screen;
    EXPECT_FALSE(o.shows("Others")) << o.screen;
}

TEST_F(NondocumentTabbing, AnyNonZeroIndentByteShowsOn) {
    // 0x3F is 63, shown as a width of 64, and its clear top bit shows as OFF. The entry questions
    // store 0xFF for indent on, but 0x01 must show as ON too.
    poke(label::EDCOND, {'P', 'A', 'S', 0x3F, 0x01});
    EXPECT_TRUE(edit("N").shows("PAS     OFF     64      ON\n"));
}

struct EntryCase {
    const char* name;
    std::string keys;  // after the Y; the N at the end answers the question asked again
    Bytes stored;      // from EDCOND on; the bytes behind stay as they were
};

// GoogleTest finds this through the namespace of EntryCase, so it has to stay beside the type.
// Without it a failure would print the raw bytes of the case.
void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }
std::string case_name(const ::testing::TestParamInfo<EntryCase>& info) { return info.param.name; }

class NondocumentEntry : public NondocumentTabbing, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(NondocumentEntry, StoresTheListEnteredWithItsOthersEntry) {
    const EntryCase& c = GetParam();
    const Bytes before = list();
    // The byte just behind the list shows whether a full list of eight types writes too far.
    const std::uint8_t after_list = at(label::EDCOND + kListSize);
    const EditorOutcome o = edit(std::string("Y ") + c.keys + " N");
    ASSERT_TRUE(o.returned()) << o.screen;
    // The stored bytes are laid over the old list, so the comparison also proves that a shorter
    // new list leaves the old bytes behind it alone.
    Bytes expected = before;
    std::copy(c.stored.begin(), c.stored.end(), expected.begin());
    EXPECT_EQ(list(), expected);
    EXPECT_EQ(at(label::EDCOND + kListSize), after_list);
}

// One entry's settings: variable tabbing, the width line, auto-indent.
std::string settings(bool variable, const std::string& width, bool indent) {
    // An empty width gives a bare RET, which takes the default of 8. For example, settings(true,
    // "16", false) is Y "16" RET N.
    return std::string(variable ? "Y " : "N ") + (width.empty() ? "" : std::string("\"") + width + "\" ") + "RET " +
           (indent ? "Y" : "N");
}

std::string eight_entries() {
    std::string keys;
    // No bare RET follows the eighth type: the list is full, so the questions go straight on to
    // the settings for the others.
    for (char c = 'A'; c < 'A' + 8; ++c) keys += std::string("\"") + c + "\" RET " + settings(false, "1", true) + " ";
    return keys;
}

Bytes eight_entries_stored() {
    Bytes bytes;
    for (std::uint8_t c = 'A'; c < 'A' + 8; ++c) bytes.insert(bytes.end(), {c, ' ', ' ', 0x00, 0xFF});
    // 0x80 | 0x1F is variable tabbing at width 32, matching the settings typed after the eight
    // types.
    bytes.insert(bytes.end(), {0, 0, 0, 0x80 | 0x1F, 0x00});
    return bytes;
}

// A bare RET at the type question ends the types and leads to the others' settings. Typed types
// are stored as capitals. Width 16 with variable tabbing is 0x80 + 15 = 0x8F, and 64 is 0x80 + 63
// = 0xBF. In the refusal case a blank before the 4 is accepted and gives 0x83, while the blank
// after the 8 is refused.
INSTANTIATE_TEST_SUITE_P(
    Typed, NondocumentEntry,
    ::testing::Values(
        EntryCase{"SixteenWithVariableTabbing",
                  std::string(R"("pas" RET )") + settings(true, "16", false) + " RET " + settings(false, "", false),
                  {'P', 'A', 'S', 0x8F, 0x00, 0, 0, 0, 0x07, 0x00}},
        EntryCase{"WidthOneWithoutVariableTabbing",
                  std::string(R"("c" RET )") + settings(false, "1", true) + " RET " + settings(false, "", false),
                  {'C', ' ', ' ', 0x00, 0xFF, 0, 0, 0, 0x07, 0x00}},
        EntryCase{"YesThenReturnLeavesOnlyTheOthers",
                  std::string("RET ") + settings(true, "64", true),
                  {0, 0, 0, 0xBF, 0xFF}},
        // The width is asked again; variable tabbing is not.
        EntryCase{"WidthsThatAreNoPowerOfTwoAreRefused",
                  R"(RET Y "0" RET "3" RET "12" RET "8 " RET "-1" RET "x" RET "99" RET " 4" RET N)",
                  {0, 0, 0, 0x83, 0x00}},
        EntryCase{"EightEntriesThenTheOthersAtOnce", eight_entries() + settings(true, "32", false),
                  eight_entries_stored()}),
    case_name);

// Each refused width shows the message and asks for the width again; the
// keys then run out there.
class RefusedWidth : public NondocumentTabbing, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedWidth, IsReportedAndAskedAgain) {
    const Bytes before = list();
    const EditorOutcome o = edit(std::string("Y RET Y \"") + GetParam() + "\" RET");
    // Status 3 means the script ran out at a wait, here at the repeated width question.
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(occurrences(o.screen, kWidthRefused), 1) << o.screen;
    const std::size_t message = o.screen.find(kWidthRefused);
    // The search starts at the message, so the prompt that was there before the refusal does not
    // count.
    EXPECT_NE(o.screen.find("RETURN for 8:", message), std::string::npos) << o.screen;
    EXPECT_EQ(occurrences(o.screen, "Use variable tabbing?"), 1) << o.screen;
    EXPECT_EQ(list(), before);
}

// "8 " is Width8Blank, "-1" WidthMinus1.
std::string width_name(const ::testing::TestParamInfo<const char*>& info) {
    // Blanks and minus signs are spelled out because GoogleTest allows no such characters in the
    // names of parameterized tests.
    std::string name = "Width";
    for (const char c : std::string(info.param)) {
        if (c == ' ')
            name += "Blank";
        else if (c == '-')
            name += "Minus";
        else
            name += c;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Widths, RefusedWidth, ::testing::Values("0", "3", "12", "8 ", "-1", "x", "99", "65"),
                         width_name);

TEST_F(NondocumentTabbing, AfterTheOthersTheNewTableIsShownAndAskedAgain) {
    const EditorOutcome o = edit(std::string("Y RET ") + settings(false, "", false) + " N");
    ASSERT_TRUE(o.returned()) << o.screen;
    EXPECT_TRUE(o.shows("Indent\nNone\n")) << o.screen;
    EXPECT_TRUE(o.shows("Do you want to change this? N")) << o.screen;
}

// A run left at a question of the entry keeps the old list whole.
TEST_F(NondocumentTabbing, AbortKeysDuringTheEntryLeaveTheOldList) {
    const Bytes before = list();
    // ^X comes at the indent question, after a type and a width are already entered, and ^C below
    // at the variable tabbing question. Neither may leave part of the new entry in the list.
    const EditorOutcome closing = edit(R"(Y "xyz" RET N "2" RET ^X)");
    EXPECT_TRUE(closing.shows("closing screen")) << closing.screen;
    EXPECT_EQ(list(), before);
    EXPECT_TRUE(qx::testing::cancelled(edit(R"(Y "xyz" RET ^C)")));
    EXPECT_EQ(list(), before);
}

TEST_F(NondocumentTabbing, AnExtendedKeyAtAQuestionIsTakenWhole) {
    // UP answers the variable question no; its scan code is not typed into
    // the width line, which then takes "2".
    const EditorOutcome o = edit(R"(Y RET UP "2" RET N N)");
    ASSERT_TRUE(o.returned()) << o.screen;
    // UP is the key code 0x4800. If its 0x48 reached the width line, it would be an H before the 2
    // and the width would be refused. The stored 0x01 is width 2 without variable tabbing.
    EXPECT_EQ(peek(label::EDCOND, 5), (Bytes{0, 0, 0, 0x01, 0x00}));
}

}  // namespace
}  // namespace qx::editors
