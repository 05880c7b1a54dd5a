// The file name, directory pattern and file type editors, run through test
// scripts: the bytes each leaves in its field, what it refuses, and that no
// byte outside the field changes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/editor_script_run.h"

namespace qx::editors {
namespace {

using qx::testing::Bytes;
using qx::testing::EditorOutcome;
namespace label = userarea::label;
namespace pos = test_data::pos;
using namespace std::string_literals;
using namespace std::string_view_literals;

// The refusal shown for a bad line; after it the editor waits for a key, so the keys of a refused
// case need one more, here SPACE.
const std::string kNotValid = "Not a valid file name.";

// A typed line and the field it leaves (drive byte, name and type, or the
// pattern's name and type); an empty `field` means the field stays as it was.
struct TypedCase {
    // Becomes part of the test's name, so it may hold only letters and digits and must be unique
    // within its list.
    const char* name;
    const char* keys;
    // A string object and not a character pointer, because the drive byte is often 0 and would end
    // a C string at once; the s suffix on the literals keeps that zero.
    std::string field;
};

// Found by GoogleTest when it describes a parameter; a failure then shows the case's name and not
// its raw bytes.
void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.name; }
std::string case_name(const ::testing::TestParamInfo<TypedCase>& info) { return info.param.name; }

// Shared by the name, pattern and type tests. Each test starts from the default user area, and
// what a run stores stays in the image for the peeks and runs that follow in the same test.
class FileNames : public qx::testing::EditorScriptRun {
protected:
    // The whole 36 bytes of MSFILE, IXFILE and OVFILE: the field and both neighbours.
    Bytes around_msfile() { return peek(label::MSFILE - 1, 1 + 12 + 12); }
};

class FileNameEntry : public FileNames, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(FileNameEntry, StoresTheParsedNameWholeOrNothing) {
    const TypedCase& c = GetParam();
    const Bytes before = around_msfile();
    const EditorOutcome o = run(pos::case_edit_msfile, c.keys);
    ASSERT_TRUE(o.returned()) << o.screen;
    // The expected bytes are the old ones with the field laid over them. The copy starts at index
    // 1 because around_msfile() begins one byte before the field, so a change to a neighbour on
    // either side fails the comparison.
    Bytes expected = before;
    const std::string& field = c.field;
    if (!field.empty()) {
        // Guards the table: a case with a miscounted number of blanks stops here and is not
        // mistaken for an editor error.
        ASSERT_EQ(field.size(), 12u);
        std::copy(field.begin(), field.end(), expected.begin() + 1);
    }
    EXPECT_EQ(around_msfile(), expected);
    // The message must appear exactly when a line was typed and refused. A bare RETURN also leaves
    // the field alone, but silently.
    EXPECT_EQ(o.shows(kNotValid), field.empty() && std::string(c.keys) != "RET") << o.screen;
}

// The drive byte is 0 for none and otherwise the letter's number, so B is 2 and P, the last
// allowed, is 16. The name is padded to eight characters and the type to three; a star fills the
// rest of its part with question marks, and surplus characters are dropped. The literals are split
// after the drive byte because a hex escape would swallow a following A to F.
INSTANTIATE_TEST_SUITE_P(Typed, FileNameEntry,
                         ::testing::Values(TypedCase{"DriveNameAndType", R"("B:MYMSGS.OVR" RET)",
                                                     "\x02"
                                                     "MYMSGS  OVR"s},
                                           TypedCase{"NoTypeGivesABlankType", R"("MYMSGS" RET)",
                                                     "\x00"
                                                     "MYMSGS     "s},
                                           TypedCase{"LowerCaseIsCapitalised", R"("c:mine.ovr" RET)",
                                                     "\x03"
                                                     "MINE    OVR"s},
                                           TypedCase{"StarFillsWithQuestionMarks", R"("*.DOC" RET)",
                                                     "\x00"
                                                     "????????DOC"s},
                                           TypedCase{"QuestionMarksAndStarType", R"("AB?D.*" RET)",
                                                     "\x00"
                                                     "AB?D    ???"s},
                                           TypedCase{"NineCharacterNameKeepsEight", R"("ABCDEFGHI" RET)",
                                                     "\x00"
                                                     "ABCDEFGH   "s},
                                           TypedCase{"FourteenCharactersTheMost", R"("P:ABCDEFGH.TXT" RET)",
                                                     "\x10"
                                                     "ABCDEFGHTXT"s},
                                           TypedCase{"FourCharacterTypeKeepsThree", R"("A.TEXT" RET)",
                                                     "\x00"
                                                     "A       TEX"s},
                                           TypedCase{"PointAndNoType", R"("ABC." RET)",
                                                     "\x00"
                                                     "ABC        "s},
                                           TypedCase{"EmptyLineLeavesIt", "RET", ""},
                                           TypedCase{"ABlankIsRefused", R"("MY FILE" RET SPACE)", ""},
                                           TypedCase{"DriveBeyondPIsRefused", R"("Q:X" RET SPACE)", ""},
                                           TypedCase{"DriveAloneIsRefused", R"("A:" RET SPACE)", ""},
                                           TypedCase{"LeadingPointIsRefused", R"(".OVR" RET SPACE)", ""},
                                           TypedCase{"SecondColonIsRefused", R"("A:B:C" RET SPACE)", ""},
                                           TypedCase{"ControlCharacterIsRefused", R"("AB" ^A "C" RET SPACE)", ""},
                                           TypedCase{"ExtendedKeysAreNotTyped", R"("AB" UP F1 "C" RET)",
                                                     "\x00"
                                                     "ABC        "s}),
                         case_name);

// The 14-character line is cut there: the fifteenth key is refused.
TEST_F(FileNames, TheLineTakesAtMostFourteenCharacters) {
    // Two for the drive, eight for the name, the point and four for the type make fifteen
    // characters. The last X is not taken, and the line is still a valid name.
    ASSERT_TRUE(run(pos::case_edit_msfile, R"("P:ABCDEFGH.TXTX" RET)").returned());
    EXPECT_EQ(peek(label::MSFILE, 12), text("\x10"
                                            "ABCDEFGHTXT"sv));
}

TEST_F(FileNames, ShowsTheCurrentNameWithItsDrive) {
    EXPECT_TRUE(run(pos::case_edit_msfile, "RET").shows(":  QXMSGS.OVR"));
    // Drive 2 shows as B:, whereas the 0 of the default shows no drive at all. Blanks are left out
    // wherever they stand, so "MY MSGS " and "OV " read MYMSGS.OV.
    poke(label::MSFILE, text("\x02"
                             "MY MSGS OV "sv));
    EXPECT_TRUE(run(pos::case_edit_msfile, "RET").shows(":  B:MYMSGS.OV"));
}

TEST_F(FileNames, TheLastFileNameLeavesTheBytesBehindItAlone) {
    // Marks the two bytes behind the field, so that a write of more than twelve bytes would show.
    poke(label::UDFILE + 12, {0x5A, 0x5A});
    ASSERT_TRUE(run(pos::case_edit_udfile, R"("ZZZZZZZZ.ZZZ" RET)").returned());
    EXPECT_EQ(peek(label::UDFILE, 14), text("\x00"
                                            "ZZZZZZZZZZZ\x5A\x5A"sv));
    // Another name field, which must still hold its default after the edit.
    EXPECT_EQ(peek(label::QDFILE, 12), text("\x00"
                                            "QUIKDICTCMP"sv));
}

// The press-a-key wait after the message takes one key, an extended key
// whole; ^X there goes to the closing screen, ^C cancels.
TEST_F(FileNames, TheWaitAfterARefusalTakesOneKey) {
    // The blank in "A B" causes the refusal. UP is a character 0 with a scan code, and the wait
    // must take both; only then is G the next key the menu sees.
    const EditorOutcome extended = run(pos::case_edit_msfile, R"("A B" RET UP G)");
    EXPECT_TRUE(extended.shows("[menu key G]")) << extended.screen;
    const EditorOutcome closing = run(pos::case_edit_msfile, R"("A B" RET ^X)");
    EXPECT_TRUE(closing.shows("closing screen")) << closing.screen;
    EXPECT_TRUE(qx::testing::cancelled(run(pos::case_edit_msfile, R"("A B" RET ^C)")));
    // Checked once after three refused runs on the same image: the default name is still there,
    // whichever way the wait ended.
    EXPECT_EQ(peek(label::MSFILE, 12), text("\x00"
                                            "QXMSGS  OVR"sv));
}

TEST_F(FileNames, AFieldMustLieWhollyInTheImageBuffer) {
    // A name takes twelve bytes, so 0x0E74 is the last start that fits: it ends at 0x0E7F, the end
    // of the buffer. For the three bytes of a type that start is 0x0E7D. The scripts that place a
    // field too near the end are cancelled and store nothing the test has to look for.
    EXPECT_TRUE(run(pos::case_edit_name_at_last_fit, R"("B:LAST.ONE" RET)").returned());
    EXPECT_EQ(peek(0x0E74, 12), text("\x02"
                                     "LAST    ONE"sv));
    EXPECT_TRUE(qx::testing::cancelled(run(pos::case_edit_name_at_buffer_end, R"("B:LAST.ONE" RET)")));
    EXPECT_TRUE(run(pos::case_edit_type_at_last_fit, R"("xyz" RET)").returned());
    EXPECT_EQ(peek(0x0E7D, 3), text("XYZ"sv));
    EXPECT_TRUE(qx::testing::cancelled(run(pos::case_edit_type_at_buffer_end, R"("xyz" RET)")));
}

// --- the directory pattern ------------------------------------------------

class DirectoryPattern : public FileNames, public ::testing::WithParamInterface<TypedCase> {};

// The pattern field has eleven bytes, a name and a type. The same kind of line is typed as for a
// file name, but a drive in it is dropped: the byte before the field belongs to NOTYPE and must
// not change.
TEST_P(DirectoryPattern, StoresNameAndTypeAndNeverTheDriveByte) {
    const TypedCase& c = GetParam();
    // Both neighbours are set before the snapshot is taken, so the comparison covers them with
    // known values.
    at(label::DIRFIL - 1) = 0x00;  // NOTYPE's last byte, shown as the pattern's drive
    at(label::DIRFIL + 11) = 0x5A;
    const Bytes before = peek(label::DIRFIL - 1, 13);
    const EditorOutcome o = run(pos::case_edit_dirfil, c.keys);
    ASSERT_TRUE(o.returned()) << o.screen;
    Bytes expected = before;
    const std::string& field = c.field;
    // The field has no drive byte, so its eleven characters go to index 1 and up, between the two
    // neighbours.
    if (!field.empty()) std::copy(field.begin(), field.end(), expected.begin() + 1);
    EXPECT_EQ(peek(label::DIRFIL - 1, 13), expected);
}

INSTANTIATE_TEST_SUITE_P(Typed, DirectoryPattern,
                         ::testing::Values(TypedCase{"StarPointType", R"("*.DOC" RET)", "????????DOC"},
                                           TypedCase{"ATypedDriveIsDropped", R"("B:*.DOC" RET)", "????????DOC"},
                                           TypedCase{"NameWithoutType", R"("ch?p" RET)", "CH?P       "},
                                           TypedCase{"EmptyLineLeavesIt", "RET", ""},
                                           TypedCase{"RefusedPattern", R"("*.D C" RET SPACE)", ""}),
                         case_name);

// A plain test on the parameterised fixture: it runs once, outside the table, and must not call
// GetParam().
TEST_F(DirectoryPattern, ShowsThePatternWithoutADrive) {
    // Taken for a drive byte, 3 would show as C:, so the check that C: is absent proves that this
    // byte is not displayed.
    at(label::DIRFIL - 1) = 0x03;
    const EditorOutcome o = run(pos::case_edit_dirfil, "RET");
    EXPECT_TRUE(o.shows(":  ????????.???")) << o.screen;
    EXPECT_FALSE(o.shows("C:")) << o.screen;
}

// --- file types -------------------------------------------------------------

class FileType : public FileNames, public ::testing::WithParamInterface<TypedCase> {};

// The table's field is compared as it stands, so the case that changes nothing has to name the
// default $C$ and not an empty string.
TEST_P(FileType, StoresThreeCapitalisedCharacters) {
    const TypedCase& c = GetParam();
    const EditorOutcome o = run(pos::case_edit_blktyp, c.keys);
    ASSERT_TRUE(o.returned()) << o.screen;
    // BLKTYP and the unnamed zeros behind it.
    EXPECT_EQ(peek(label::BLKTYP, 4), text(std::string(c.field) + '\0'));
}

// A type is not checked like a file name: question mark, star, point and blank are stored as
// typed, so no case needs a key for a refusal. ^X is an ordinary character in this line, stored as
// 0x18, although at the wait after a refused file name it leads to the closing screen.
INSTANTIATE_TEST_SUITE_P(Typed, FileType,
                         ::testing::Values(TypedCase{"PaddedWithBlanks", R"("bk" RET)", "BK "},
                                           TypedCase{"FourthCharacterRefusedByTheLine", R"("abcd" RET)", "ABC"},
                                           TypedCase{"NoCharacterIsRefused", R"("?*." RET)", "?*."},
                                           TypedCase{"ABlankIsKept", R"(" a" RET)", " A "},
                                           TypedCase{"ControlXIsACharacterOfTheLine", R"(^X RET)", "\x18  "s},
                                           TypedCase{"EmptyLineLeavesIt", "RET", "$C$"}),
                         case_name);

TEST_F(FileType, ShowsTheCurrentType) { EXPECT_TRUE(run(pos::case_edit_blktyp, "RET").shows(":  $C$")); }

}  // namespace
}  // namespace qx::editors
