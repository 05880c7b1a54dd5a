// Keys typed after ESC for the keys a terminal cannot send: what each
// sequence gives, and ESC alone once its second has passed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "terminal/terminal_key_prefix.h"

namespace qx::platform {
namespace {

using namespace std::chrono_literals;

// Feeds typed key codes with made-up times into EscapePrefix and compares the codes it hands on.
// feed() may hold keys back while a sequence could still be completed, and settle() releases them
// once the window has passed; both append to the caller's vector. A code has the scan code in its
// high byte and the character in its low byte, so Esc is 0x01 and 0x1B. No real clock is read,
// which keeps the tests exact and fast.
constexpr KeyCode kEsc = 0x011B;
// The cast to unsigned char keeps a character above 0x7F from spreading its sign into the scan
// code. key('a', 0x1E) is 0x1E61.
constexpr KeyCode key(char c, unsigned scan) { return static_cast<KeyCode>(scan << 8 | static_cast<unsigned char>(c)); }
// Keys without a character have a zero low byte: F1 is 0x3B00.
constexpr KeyCode extended(unsigned scan) { return static_cast<KeyCode>(scan << 8); }

struct PrefixCase {
    const char* name;
    std::vector<KeyCode> typed;  // all within the window
    std::vector<KeyCode> keys;   // what the program gets, the window passed at the end
};
void PrintTo(const PrefixCase& c, std::ostream* os) { *os << c.name; }

class EscapePrefixCases : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(EscapePrefixCases, GiveTheKeys) {
    // The keys arrive at one moment and settle() comes exactly one window later, so the window
    // counts as passed at its full length, not only beyond it. Nothing may be held after that.
    EscapePrefix prefix;
    std::vector<KeyCode> keys;
    const EscapePrefix::Clock::time_point start{};
    for (const KeyCode typed : GetParam().typed) prefix.feed(typed, start + 100ms, keys);
    prefix.settle(start + 100ms + EscapePrefix::kWindow, keys);
    EXPECT_EQ(keys, GetParam().keys);
    EXPECT_FALSE(prefix.holding());
}

// Digits count from F1 with 0 as the tenth: 0x3B + 9 = 0x44. After s, c or a the count starts at
// 0x54, 0x5E or 0x68, so a and 5 give 0x68 + 4 = 0x6C; a capital C works like c. In
// EscLetterEscStartsAnew the first two keys are released as typed, and the second Esc opens a new
// sequence.
INSTANTIATE_TEST_SUITE_P(
    Sequences, EscapePrefixCases,
    ::testing::Values(
        PrefixCase{"PlainKeysPass", {key('a', 0x1E), extended(0x3B)}, {key('a', 0x1E), extended(0x3B)}},
        PrefixCase{"EscAloneIsEscOnceTheWindowHasPassed", {kEsc}, {kEsc}},
        PrefixCase{"EscEscIsOneEsc", {kEsc, kEsc, key('x', 0x2D)}, {kEsc, key('x', 0x2D)}},
        PrefixCase{
            "EscDigitIsAFunctionKey", {kEsc, key('1', 0x02), kEsc, key('0', 0x0B)}, {extended(0x3B), extended(0x44)}},
        PrefixCase{
            "EscFunctionKeyIsAlt", {kEsc, extended(0x3B), kEsc, extended(0x44)}, {extended(0x68), extended(0x71)}},
        PrefixCase{"EscLetterDigitTakesTheModifier",
                   {kEsc, key('s', 0x1F), key('1', 0x02), kEsc, key('C', 0x2E), key('0', 0x0B), kEsc, key('a', 0x1E),
                    key('5', 0x06)},
                   {extended(0x54), extended(0x67), extended(0x6C)}},
        PrefixCase{"EscLetterFunctionKeyTakesTheModifier", {kEsc, key('c', 0x2E), extended(0x3B)}, {extended(0x5E)}},
        PrefixCase{"EscCtrlCursorKey",
                   {kEsc, key('c', 0x2E), extended(0x4B), kEsc, key('c', 0x2E), extended(0x49)},
                   {extended(0x73), extended(0x84)}},
        PrefixCase{"ShiftCursorKeyIsNoKeyOfThePc",
                   {kEsc, key('s', 0x1F), extended(0x4B)},
                   {kEsc, key('s', 0x1F), extended(0x4B)}},
        PrefixCase{"EscOtherKeyIsBothAsTyped", {kEsc, key('x', 0x2D)}, {kEsc, key('x', 0x2D)}},
        PrefixCase{"EscLetterAloneIsBothAsTyped", {kEsc, key('c', 0x2E)}, {kEsc, key('c', 0x2E)}},
        PrefixCase{"EscLetterEscStartsAnew",
                   {kEsc, key('c', 0x2E), kEsc, key('2', 0x03)},
                   {kEsc, key('c', 0x2E), extended(0x3C)}}),
    [](const ::testing::TestParamInfo<PrefixCase>& prefix_case) { return std::string(prefix_case.param.name); });

TEST(EscapePrefix, HoldsEscUntilItsWindowHasPassed) {
    EscapePrefix prefix;
    std::vector<KeyCode> keys;
    const EscapePrefix::Clock::time_point start{};
    prefix.feed(kEsc, start, keys);
    // One millisecond short of the window, Esc must still be held and nothing delivered.
    prefix.settle(start + EscapePrefix::kWindow - 1ms, keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(prefix.holding());
    // The time is the same as in the settle() above, which shows that settling too early does not
    // spoil the sequence: Esc and 3 still become F3.
    prefix.feed(key('3', 0x04), start + EscapePrefix::kWindow - 1ms, keys);
    EXPECT_EQ(keys, std::vector<KeyCode>{extended(0x3D)}) << "a key within the window completes it";
}

}  // namespace
}  // namespace qx::platform
