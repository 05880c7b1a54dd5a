// Address equations over the line buffer: blanks and case, label names before
// hexadecimal numbers, strict left-to-right operators, empty terms, the
// settled division cases, and the in-place compaction a caller reads later.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/address_equation.h"

namespace qx::console {
namespace {

LineBuffer typed_line(const std::string& text) {
    LineBuffer line;
    line.maximum() = kLineMaximum + 1;
    line.bytes[1] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), line.text());
    line.text()[text.size()] = 0x0D;
    return line;
}

struct EquationCase {
    const char* typed;
    bool valid;
    std::uint16_t value;
};

TEST(AddressEquation, EvaluatesTermsStrictlyFromLeftToRight) {
    const std::vector<EquationCase> cases = {
        // labels, in any case and with blanks anywhere
        {"hite", true, 0x01E6},
        {"HI TE", true, 0x01E6},
        {"\tHite\x01", true, 0x01E6},
        {"FUNTBL+10", true, 0x0148},  // the offset is hexadecimal
        {"CLEAD1+2", true, 0x0216},
        {"INIDOC+9", true, 0x0816},
        {"CR", true, 0x000D},  // a value, not an address
        {"ESC+LF", true, 0x0025},
        {"FALSE-TRUE", true, 0xFF01},
        // a label wins over the hexadecimal reading of the same term
        {"FUNTBLX", false, 0},  // longer than any name and no number either
        // hexadecimal numbers
        {"1E6", true, 0x01E6},
        {"1e6h", true, 0x01E6},
        {"H", true, 0x0000},
        {"0H+H", true, 0x0000},
        {"12345", true, 0x2345},  // the last four digits count
        {"ABCDEF0123", true, 0x0123},
        {"12G", false, 0},
        {"1H2", false, 0},
        {"1HH", false, 0},
        {"HG", false, 0},
        {"", false, 0},
        {"   \t ", false, 0},
        // operators without precedence, modulo 65536
        {"2*3+1", true, 0x0007},
        {"1+2*3", true, 0x0009},
        {"FFFF+1", true, 0x0000},
        {"100*100", true, 0x0000},
        {"1234*10", true, 0x2340},
        {"-1", true, 0xFFFF},
        // an empty term is skipped with the operator before it
        {"5+-2", true, 0x0003},
        {"5-+2", true, 0x0007},
        {"5*-2", true, 0x0003},
        {"7/-2", true, 0x0005},
        {"5-", true, 0x0005},
        {"+", true, 0x0000},  // only empty terms: the value it starts at
        {"-*/", true, 0x0000},
        {"++3", true, 0x0003},
        // division: unsigned running value, signed term, toward zero
        {"10/3", true, 0x0005},
        {"FFFF/2", true, 0x7FFF},
        {"7/FFFE", true, 0xFFFD},     // 7 / -2 = -3
        {"FFFF/FFFE", true, 0x8001},  // 65535 / -2 = -32767
        {"8000/FFFF", true, 0x8000},  // 32768 / -1 = -32768
        {"0/5", true, 0x0000},
        {"10/0", false, 0},
        {"10/H", false, 0},
        {"8000/1", false, 0},  // 32768 does not fit a signed quotient
        {"FFFF/1", false, 0},
        {"1+12G+3", false, 0},
    };
    for (const EquationCase& c : cases) {
        LineBuffer line = typed_line(c.typed);
        const AddressResult result = address_equation(line);
        EXPECT_EQ(result.valid, c.valid) << '"' << c.typed << '"';
        EXPECT_EQ(result.value, c.value) << '"' << c.typed << '"';
        if (c.valid) {
            EXPECT_EQ(result.position, static_cast<std::uint16_t>(c.value + 0x200)) << '"' << c.typed << '"';
        }
    }
}

TEST(AddressEquation, ThePositionIsTheValuePlus200WrappingAt65536) {
    LineBuffer header = typed_line("FE00");
    EXPECT_EQ(address_equation(header).position, 0x0000);
    LineBuffer last = typed_line("FFFF");
    EXPECT_EQ(address_equation(last).position, 0x01FF);
    LineBuffer item = typed_line("INIDOC+9");
    EXPECT_EQ(address_equation(item).position, 0x0A16);
}

TEST(AddressEquation, LeavesTheCompactedCapitalisedEquationInTheTextArea) {
    LineBuffer line = typed_line(" h i ");
    address_equation(line);
    EXPECT_EQ(line.count(), 5);  // the typed length stays
    EXPECT_EQ(line.text()[0], 'H');
    EXPECT_EQ(line.text()[1], 'I');
    EXPECT_EQ(line.text()[2], 0x00);

    LineBuffer label = typed_line("  inidoc + 9");
    address_equation(label);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(label.text())), "INIDOC+9");

    LineBuffer blank = typed_line("   ");
    EXPECT_FALSE(address_equation(blank).valid);
    EXPECT_EQ(blank.text()[0], 0x00);
}

TEST(AddressEquation, OnlyTheLettersAToZChangeCase) {
    // Bytes above 0x7E are kept as they are and make a term that is no number.
    LineBuffer line = typed_line("1\xE1");
    EXPECT_FALSE(address_equation(line).valid);
    EXPECT_EQ(line.text()[1], 0xE1);
}

TEST(AddressEquation, AFullLineAndABogusCountStayInsideTheTextArea) {
    LineBuffer full = typed_line(std::string(kLineMaximum, 'a'));
    const AddressResult long_term = address_equation(full);
    EXPECT_TRUE(long_term.valid);
    EXPECT_EQ(long_term.value, 0xAAAA);
    EXPECT_EQ(full.text()[kLineMaximum], 0x00);

    // A count byte beyond the text area, as a file tool might leave it.
    LineBuffer bogus;
    std::fill(bogus.bytes.begin(), bogus.bytes.end(), static_cast<std::uint8_t>('1'));
    bogus.bytes[1] = 0xFF;
    const AddressResult bounded = address_equation(bogus);
    EXPECT_TRUE(bounded.valid);
    EXPECT_EQ(bounded.value, 0x1111);
    EXPECT_EQ(bogus.text()[kLineMaximum], 0x00);
}

}  // namespace
}  // namespace qx::console
