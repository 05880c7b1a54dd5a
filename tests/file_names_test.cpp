// Typed file names into FCB file names, and back into text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/file_names.h"

namespace qx::run {
namespace {

// Builds the line as input leaves it: the count in the second byte, the text, then a carriage
// return that the count does not include. The count is one byte, and the text must leave room in
// the buffer for the return.
console::LineBuffer typed_line(const std::string& text) {
    console::LineBuffer line;
    line.bytes[1] = static_cast<std::uint8_t>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) line.text()[i] = static_cast<std::uint8_t>(text[i]);
    line.text()[text.size()] = 0x0D;
    return line;
}

// The FCB name as "d:NNNNNNNN.TTT" with its blanks kept, drive as a digit.
std::string fcb_text(const platform::FcbFileName& name) {
    std::string text = std::to_string(name.drive) + ":";
    text.append(name.name.begin(), name.name.end());
    text += '.';
    text.append(name.type.begin(), name.type.end());
    return text;
}

// Drive 0 means that none was typed, and A to P are 1 to 16, so Q fails. A star fills the rest of
// its field with question marks: QX* becomes QX and six of them. Characters beyond the eighth of a
// name are dropped, and an empty name fails even when a type follows.
struct ParseCase {
    const char* typed;
    const char* parsed;  // nullptr: the parse fails
};

TEST(FileNameParse, Table) {
    const std::vector<ParseCase> cases = {
        {"qx.exe", "0:QX      .EXE"},
        {"QX", "0:QX      .   "},
        {"QX.", "0:QX      .   "},
        {"b:qx.com", "2:QX      .COM"},
        {"P:A", "16:A       .   "},
        {"*.*", "0:????????.???"},
        {"QX*.E*", "0:QX??????.E??"},
        {"ABCDEFGHIJK", "0:ABCDEFGH.   "},
        {"ABCDEFGHIJK.TXT", "0:ABCDEFGH.TXT"},
        {"ABCDEFGHI+", "0:ABCDEFGH.   "},  // the line's last character is not tested
        {"A*B+C.TXT", nullptr},            // skipped characters must still be valid
        {"A*BC", "0:A???????.   "},
        {"NAME.TEXT", "0:NAME    .TEX"},  // past the third type character nothing is tested
        {"NAME.TE+T", nullptr},
        {"NAME.TEX+", "0:NAME    .TEX"},
        {"$#&@!%()", "0:$#&@!%().   "},
        {"-{}'`_.?", "0:-{}'`_  .?  "},
        {"", nullptr},
        {"A:", nullptr},
        {"Q:QX", nullptr},
        {"1:QX", nullptr},
        {"QX EXE", nullptr},
        {".EXE", nullptr},
        {"QX.E E", nullptr},
        {"QX+.EXE", nullptr},
        {":", nullptr},
        {"A:.X", nullptr},
    };
    for (const ParseCase& c : cases) {
        console::LineBuffer line = typed_line(c.typed);
        platform::FcbFileName name;
        const bool ok = file_name_parse(line, name);
        if (c.parsed == nullptr) {
            EXPECT_FALSE(ok) << c.typed;
        } else {
            ASSERT_TRUE(ok) << c.typed;
            EXPECT_EQ(fcb_text(name), c.parsed) << c.typed;
        }
    }
}

// The count of 8 covers the drive letter and colon as well, and these are changed to upper case
// along with the name.
TEST(FileNameParse, UpperCasesTheLineInPlace) {
    console::LineBuffer line = typed_line("b:qx.exe");
    platform::FcbFileName name;
    ASSERT_TRUE(file_name_parse(line, name));
    EXPECT_EQ(std::string(line.text(), line.text() + line.count()), "B:QX.EXE");
}

// Parsing leaves a missing type blank, with or without the dot; EXE is filled in only by the
// separate call. A type that is already there, such as COM, is kept.
TEST(FileNameParse, DefaultTypeIsExe) {
    for (const char* typed : {"QX", "QX."}) {
        console::LineBuffer line = typed_line(typed);
        platform::FcbFileName name;
        ASSERT_TRUE(file_name_parse(line, name));
        apply_default_type(name);
        EXPECT_EQ(fcb_text(name), "0:QX      .EXE") << typed;
    }
    platform::FcbFileName typed_type;
    typed_type.type = {'C', 'O', 'M'};
    apply_default_type(typed_type);
    EXPECT_EQ(typed_type.type[0], 'C');
}

// Blanks are left out wherever they stand, so "A B" gives AB. A type that starts with a blank
// counts as none, and its dot goes too: " EX" gives just QX. Drive 0 has no letter to show, so
// both forms are then the same.
struct FormatCase {
    std::uint8_t drive;
    const char* name8;
    const char* type3;
    const char* with_drive;
    const char* without_drive;
};

TEST(FileNameFormat, BothForms) {
    const std::vector<FormatCase> cases = {
        {0, "QX      ", "EXE", "QX.EXE", "QX.EXE"},
        {2, "UPDICT  ", "CMP", "B:UPDICT.CMP", "UPDICT.CMP"},
        {16, "ABCDEFGH", "TXT", "P:ABCDEFGH.TXT", "ABCDEFGH.TXT"},
        {0, "QX      ", "   ", "QX", "QX"},
        {3, "A B     ", "C D", "C:AB.CD", "AB.CD"},
        {0, "QX      ", " EX", "QX", "QX"},
        {0, "????????", "???", "????????.???", "????????.???"},
    };
    for (const FormatCase& c : cases) {
        platform::FcbFileName name;
        name.drive = c.drive;
        // The FCB fields have a fixed width and no terminator, so the literals in the table must
        // be padded to exactly 8 and 3 characters.
        std::copy_n(c.name8, 8, name.name.begin());
        std::copy_n(c.type3, 3, name.type.begin());
        console::LineBuffer line;
        file_name_format(name, DrivePart::with, line);
        EXPECT_STREQ(reinterpret_cast<const char*>(line.text()), c.with_drive);
        // The same buffer is used again. The text must end in its own zero byte, or the shorter
        // UPDICT.CMP would run on into what is left of B:UPDICT.CMP.
        file_name_format(name, DrivePart::without, line);
        EXPECT_STREQ(reinterpret_cast<const char*>(line.text()), c.without_drive);
    }
}

}  // namespace
}  // namespace qx::run
