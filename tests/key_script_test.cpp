#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/key_script_input.h"
#include "host/scripted_front_end.h"
#include "platform/key_buffer.h"
#include "platform/termination.h"
#include "platform/text_screen.h"

namespace qx::platform {
namespace {

KeyScript parse_or_fail(const std::string& text) {
    Result<KeyScript> script = parse_key_script(text);
    EXPECT_TRUE(script) << text << ": " << script.error().message;
    return script ? std::move(*script) : KeyScript{};
}

// What is wrong with a script that does not parse; nullopt when it parses.
std::optional<std::string> parse_error(const std::string& text) {
    const Result<KeyScript> script = parse_key_script(text);
    if (script) return std::nullopt;
    return script.error().message;
}

std::vector<KeyCode> as_vector(std::span<const KeyCode> keys) { return {keys.begin(), keys.end()}; }

// A script's input that gives its text from `start` on, `block` characters a
// read, and counts what it has given; with `fails`, the read after the text
// fails as a disk that cannot be read.
class BlockInput final : public KeyScriptInput {
public:
    BlockInput(std::string text, std::size_t block, std::size_t start = 0, bool fails = false)
        : text_(std::move(text)), block_(block), start_(start), next_(start), fails_(fails) {}

    std::optional<std::span<const char>> read() override {
        if (next_ == text_.size() && fails_) return std::nullopt;
        const std::size_t count = std::min(block_, text_.size() - next_);
        const std::span<const char> given(text_.data() + next_, count);
        next_ += count;
        return given;
    }
    bool rewind() override {
        next_ = start_;
        return true;
    }

    // How far into the text the reader has been given characters.
    std::size_t given() const { return next_; }

private:
    std::string text_;
    std::size_t block_;
    std::size_t start_;
    std::size_t next_;
    bool fails_;
};

// The keys of a script that holds single keys only.
std::vector<KeyCode> single_keys(const std::string& text) {
    const KeyScript script = parse_or_fail(text);
    std::vector<KeyCode> keys;
    for (const ScriptStep& step : script.steps) {
        EXPECT_FALSE(step.burst) << text;
        EXPECT_EQ(step.keys().size(), 1u) << text;
        keys.insert(keys.end(), step.keys().begin(), step.keys().end());
    }
    return keys;
}

struct TokenCase {
    const char* text;
    std::vector<KeyCode> keys;
};

TEST(KeyScriptTokens, EachTokenGivesItsKeyCode) {
    const std::vector<TokenCase> cases = {
        // Plain characters carry the scan code of their key.
        {"a", {0x1E61}},
        {"A", {0x1E41}},
        {"z Z q", {0x2C7A, 0x2C5A, 0x1071}},
        {"1 0 ! ) ~ `", {0x0231, 0x0B30, 0x0221, 0x0B29, 0x297E, 0x2960}},
        {"- _ = + { } | \\", {0x0C2D, 0x0C5F, 0x0D3D, 0x0D2B, 0x1A7B, 0x1B7D, 0x2B7C, 0x2B5C}},
        {"; : ' , < . > / ?", {0x273B, 0x273A, 0x2827, 0x332C, 0x333C, 0x342E, 0x343E, 0x352F, 0x353F}},
        {"@ $ % ^ & * (", {0x0340, 0x0524, 0x0625, 0x075E, 0x0826, 0x092A, 0x0A28}},
        // Named keys.
        {"SPACE RET ESC TAB BS", {0x3920, 0x1C0D, 0x011B, 0x0F09, 0x0E08}},
        {"UP DOWN LEFT RIGHT HOME END PGUP PGDN INS DEL",
         {0x4800, 0x5000, 0x4B00, 0x4D00, 0x4700, 0x4F00, 0x4900, 0x5100, 0x5200, 0x5300}},
        // Control keys: the letter's scan code; ^@ is the code 0.
        {"^A ^C ^H ^M ^Q ^S ^X ^Z", {0x1E01, 0x2E03, 0x2308, 0x320D, 0x1011, 0x1F13, 0x2D18, 0x2C1A}},
        {"^@ ^[ ^\\ ^] ^^ ^_", {0x0000, 0x1A1B, 0x2B1C, 0x1B1D, 0x071E, 0x0C1F}},
        // Function keys alone and with Shift, Ctrl and Alt.
        {"F1 F10 S-F1 S-F10 C-F1 C-F10 A-F1 A-F10", {0x3B00, 0x4400, 0x5400, 0x5D00, 0x5E00, 0x6700, 0x6800, 0x7100}},
        // Raw codes, either case of hex digit, short forms too.
        {"0x1C0A 0x0e7f 0xFFFF 0x0 0x1b", {0x1C0A, 0x0E7F, 0xFFFF, 0x0000, 0x001B}},
        // A string: each character one key, escapes for " and \ only.
        {"\"Ab 1\"", {0x1E41, 0x3062, 0x3920, 0x0231}},
        {R"("say \"hi\"")", {0x1F73, 0x1E61, 0x1579, 0x3920, 0x2822, 0x2368, 0x1769, 0x2822}},
        {R"("a\\b")", {0x1E61, 0x2B5C, 0x3062}},
        {R"("C:\QX")", {0x2E43, 0x273A, 0x2B5C, 0x1051, 0x2D58}},
        {"\"[#]\"", {0x1A5B, 0x0423, 0x1B5D}},
        {"\"\t\"", {0x0F09}},
        {"\"\" a", {0x1E61}},
        // Beyond ASCII: the code page 437 byte, as typed with Alt and the keypad.
        {"\"\xC3\xA9\xE2\x96\x91\"", {0x0082, 0x00B0}},
    };
    for (const TokenCase& c : cases) EXPECT_EQ(single_keys(c.text), c.keys) << c.text;
}

TEST(KeyScriptTokens, CommentsAndWhiteSpaceSeparateTokens) {
    EXPECT_EQ(single_keys("# a whole line\n a # the rest: b c\r\n\tb\f\v\n#"), (std::vector<KeyCode>{0x1E61, 0x3062}));
    EXPECT_TRUE(parse_or_fail("  # nothing\n\n").steps.empty());
}

TEST(KeyScriptBursts, BurstIsOneStepOfAllItsKeys) {
    const KeyScript script = parse_or_fail("[ a \"bc\" ] d [ ^C\n  RET ] [ e ]\n\"fg\"");
    ASSERT_EQ(script.steps.size(), 6u);
    EXPECT_EQ(as_vector(script.steps[0].keys()), (std::vector<KeyCode>{0x1E61, 0x3062, 0x2E63}));
    EXPECT_TRUE(script.steps[0].burst);
    EXPECT_EQ(as_vector(script.steps[1].keys()), (std::vector<KeyCode>{0x2064}));
    EXPECT_FALSE(script.steps[1].burst);
    EXPECT_EQ(as_vector(script.steps[2].keys()), (std::vector<KeyCode>{0x2E03, 0x1C0D}));
    EXPECT_TRUE(script.steps[2].burst);
    // A burst of one key is still a burst: typed ahead when it comes first.
    EXPECT_EQ(as_vector(script.steps[3].keys()), (std::vector<KeyCode>{0x1265}));
    EXPECT_TRUE(script.steps[3].burst);
    // A string outside a burst is one step per character.
    EXPECT_EQ(as_vector(script.steps[4].keys()), (std::vector<KeyCode>{0x2166}));
    EXPECT_EQ(as_vector(script.steps[5].keys()), (std::vector<KeyCode>{0x2267}));
}

TEST(KeyScriptBursts, BracketsNeedNoWhiteSpaceAroundThem) {
    const std::vector<std::pair<const char*, std::vector<std::vector<KeyCode>>>> cases = {
        {"[k]", {{0x256B}}},
        {"[a b]c", {{0x1E61, 0x3062}, {0x2E63}}},
        {"[^C RET][ESC]", {{0x2E03, 0x1C0D}, {0x011B}}},
        {"[\"ab\"]", {{0x1E61, 0x3062}}},
        {"[^[ ^]]", {{0x1A1B, 0x1B1D}}},
        {"[^]]", {{0x1B1D}}},
        {"[a]#comment\n[b]", {{0x1E61}, {0x3062}}},
    };
    for (const auto& [text, bursts] : cases) {
        const KeyScript script = parse_or_fail(text);
        std::vector<std::vector<KeyCode>> keys;
        for (const ScriptStep& step : script.steps) keys.push_back(as_vector(step.keys()));
        EXPECT_EQ(keys, bursts) << text;
    }
}

TEST(KeyScriptBursts, BurstHoldsAsManyKeysAsTheKeyboard) {
    std::string keys;
    for (std::size_t i = 0; i < KeyBuffer::kCapacity; ++i) keys += "x ";
    EXPECT_EQ(parse_or_fail("[ " + keys + "]").steps.at(0).keys().size(), KeyBuffer::kCapacity);

    const std::optional<std::string> error = parse_error("\n[ " + keys + "\"x\" ]");
    EXPECT_TRUE(error);
    EXPECT_NE(error.value_or("").find("line 2:"), std::string::npos) << error.value_or("");
}

struct ErrorCase {
    const char* text;
    int line;
};

TEST(KeyScriptErrors, EachErrorNamesItsLine) {
    const std::vector<ErrorCase> cases = {
        {"a\nb\nFOO", 3},
        {"ret", 1},  // names are upper case
        {"^a", 1},   // so are control letters
        {"a\n\n  ^1 b", 3},
        {"F0", 1},
        {"F01", 1},
        {"F11", 1},
        {"S-F11", 1},
        {"X-F1", 1},
        {"0x", 1},
        {"0x12345", 1},
        {"0xG1", 1},
        {"0X1C", 1},
        {"ab", 1},
        {"\x01", 1},
        {"\xC3\xA9", 1},         // beyond ASCII only inside a string
        {"\"ab\"c", 1},          // a string must end its token
        {"a\n\"abc\ndef\"", 2},  // a string ends on its own line
        {"\"abc", 1},
        {"\"ab\\\"", 1},          // the closing quote is escaped
        {"\"\xFF\"", 1},          // not UTF-8
        {"\"\xC3\"", 1},          // UTF-8 cut short
        {"\"\xE2\x82\xAC\"", 1},  // the euro sign has no code page 437 byte
        {"[a\n^]", 1},            // ^] is a control key, so this burst is open
        {"[ab]", 1},
        {"[\"a\"b]", 1},
        {"a\n]", 2},
        {"[ a\n[ b ] ]", 2},  // no nesting
        {"a\n[ ]", 2},        // an empty burst
        {"a\n[ \"\" ]", 2},
        {"x\n[ a\nb\n", 2},  // not closed: the line that opened it
    };
    for (const ErrorCase& c : cases) {
        const std::optional<std::string> error = parse_error(c.text);
        EXPECT_TRUE(error) << c.text;
        EXPECT_NE(error.value_or("").find("line " + std::to_string(c.line) + ":"), std::string::npos)
            << c.text << " -> " << error.value_or("");
    }
}

TEST(KeyScriptErrors, UnknownTokenIsQuotedInTheMessage) {
    EXPECT_EQ(parse_error("RET\nPAGEUP"), "line 2: unknown token \"PAGEUP\"");
}

// --- The reader: a script read a step at a time. ---

using Outcome = KeyScriptReader::Outcome;

// The steps a reader gives until its end or its error, and which it was.
struct ReadSteps {
    std::vector<std::vector<KeyCode>> keys;
    std::vector<bool> bursts;
    Outcome last = Outcome::step;
};

ReadSteps read_all(KeyScriptReader& reader) {
    ReadSteps read;
    ScriptStep step;
    while ((read.last = reader.next(step)) == Outcome::step) {
        read.keys.push_back(as_vector(step.keys()));
        read.bursts.push_back(step.burst);
    }
    return read;
}

TEST(KeyScriptReading, StepsComeOneAtATimeAndTheEndStays) {
    KeyScriptReader reader = KeyScriptReader::over_text("a [ b \"c\" ] \"de\"\n[ f ]");
    const ReadSteps read = read_all(reader);
    EXPECT_EQ(read.last, Outcome::end);
    EXPECT_EQ(read.keys, (std::vector<std::vector<KeyCode>>{{0x1E61}, {0x3062, 0x2E63}, {0x2064}, {0x1265}, {0x2166}}));
    EXPECT_EQ(read.bursts, (std::vector<bool>{false, true, false, false, true}));
    ScriptStep step;
    EXPECT_EQ(reader.next(step), Outcome::end);
}

TEST(KeyScriptReading, StepsBeforeAnErrorComeOutAndTheErrorStays) {
    KeyScriptReader reader = KeyScriptReader::over_text("a \"bc\nd", "key script k.txt");
    const ReadSteps read = read_all(reader);
    EXPECT_EQ(read.last, Outcome::error);
    EXPECT_EQ(read.keys, (std::vector<std::vector<KeyCode>>{{0x1E61}, {0x3062}, {0x2E63}}));
    EXPECT_EQ(reader.error(), "line 1: a string without its closing quote");
    EXPECT_EQ(reader.message(), "key script k.txt, line 1: a string without its closing quote");
    ScriptStep step;
    EXPECT_EQ(reader.next(step), Outcome::error) << "the d after the error is never read";
}

TEST(KeyScriptReading, RewindStartsAgainWhereTheReaderStarted) {
    // The input starts after a header line, and gives two characters a read.
    const std::string header = "header\n";
    KeyScriptReader reader(std::make_unique<BlockInput>(header + "\"ab\"\n[ c\nd", 2, header.size()), "key script");
    ScriptStep step;
    ASSERT_EQ(reader.next(step), Outcome::step);  // inside the string
    ASSERT_TRUE(reader.rewind());
    const ReadSteps first = read_all(reader);
    EXPECT_EQ(first.keys, (std::vector<std::vector<KeyCode>>{{0x1E61}, {0x3062}}));
    EXPECT_EQ(reader.error(), "line 2: the burst opened here is not closed by \"]\"") << "lines count from the start";

    // After an error too: the line, the open burst and the error start afresh.
    ASSERT_TRUE(reader.rewind());
    const ReadSteps again = read_all(reader);
    EXPECT_EQ(again.keys, first.keys);
    EXPECT_EQ(reader.error(), "line 2: the burst opened here is not closed by \"]\"");
}

TEST(KeyScriptReading, AnOverLongWordIsReadNoFurtherThanItsMessageShowsIt) {
    // A word longer than any token is unknown whatever follows: an endless
    // one (a stream of NUL bytes) must end the reading at once.
    std::string shown_nul_bytes;
    for (int i = 0; i < 40; ++i) shown_nul_bytes += "\\x00";
    struct Case {
        std::string text;
        std::size_t steps_before;  // the steps given before the error
        std::string error;
    };
    const std::vector<Case> cases = {
        {std::string(100'000, '\0'), 0, "line 1: unknown token \"" + shown_nul_bytes + "...\""},
        {"a\n" + std::string(100'000, 'F'), 1, "line 2: unknown token \"" + std::string(40, 'F') + "...\""},
        {"\"a\"" + std::string(100'000, 'b'), 1,
         "line 1: a string must be followed by a blank or a bracket, not \"" + std::string(40, 'b') + "...\""},
    };
    for (const Case& c : cases) {
        auto input = std::make_unique<BlockInput>(c.text, 1);
        const BlockInput& seen = *input;
        KeyScriptReader reader(std::move(input), "key script");
        const ReadSteps read = read_all(reader);
        EXPECT_EQ(read.last, Outcome::error) << c.error;
        EXPECT_EQ(read.keys.size(), c.steps_before) << c.error;
        EXPECT_EQ(reader.error(), c.error);
        EXPECT_LT(seen.given(), 50u) << c.error;
    }
}

TEST(KeyScriptReading, BlocksOfAnySizeGiveTheSameSteps) {
    // Tokens, strings, bursts, comments and UTF-8 characters cut anywhere by
    // the ends of the input's blocks.
    const std::string text =
        "a F10 ^C # a comment\n\"x\\\"y\" [ RET \"\xC3\xA9z\" ^] ] 0x1234 [^[]\n \"\xE2\x96\x91\" ESC";
    KeyScriptReader whole = KeyScriptReader::over_text(text);
    const ReadSteps expected = read_all(whole);
    ASSERT_EQ(expected.last, Outcome::end) << whole.error();
    ASSERT_EQ(expected.keys.size(), 11u);
    for (std::size_t block = 1; block <= 8; ++block) {
        KeyScriptReader reader(std::make_unique<BlockInput>(text, block), "key script");
        const ReadSteps read = read_all(reader);
        EXPECT_EQ(read.last, Outcome::end) << block << ": " << reader.error();
        EXPECT_EQ(read.keys, expected.keys) << block;
        EXPECT_EQ(read.bursts, expected.bursts) << block;
    }
}

TEST(KeyScriptReading, FailedReadIsAnErrorAndCutsNoTokenShort) {
    // The F1 before the failure may be the start of F10: it is not given.
    for (const std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{100}}) {
        KeyScriptReader reader(std::make_unique<BlockInput>("a\nb F1", block, 0, true), "key script k.txt");
        const ReadSteps read = read_all(reader);
        EXPECT_EQ(read.last, Outcome::error) << block;
        EXPECT_EQ(read.keys, (std::vector<std::vector<KeyCode>>{{0x1E61}, {0x3062}})) << block;
        EXPECT_EQ(reader.message(), "key script k.txt: cannot be read past line 2") << block;
    }
}

TEST(KeyScriptReading, ParseGivesTheSameStepsAsTheReader) {
    const char* text = "x [ ^C RET ] \"yz\" [\"a\"b ]";
    const std::optional<std::string> error = parse_error(text);
    EXPECT_TRUE(error);
    KeyScriptReader reader = KeyScriptReader::over_text(text);
    read_all(reader);
    EXPECT_EQ(error.value_or(""), reader.error());

    const char* good = "x [ ^C RET ] \"yz\"";
    const KeyScript script = parse_or_fail(good);
    KeyScriptReader good_reader = KeyScriptReader::over_text(good);
    const ReadSteps read = read_all(good_reader);
    ASSERT_EQ(script.steps.size(), read.keys.size());
    for (std::size_t i = 0; i < read.keys.size(); ++i) {
        EXPECT_EQ(as_vector(script.steps[i].keys()), read.keys[i]);
        EXPECT_EQ(script.steps[i].burst, read.bursts[i]);
    }
}

// --- Delivery: how the script's steps reach the keyboard. ---

class ScriptedDelivery : public ::testing::Test {
protected:
    void start(const std::string& text) {
        parse_or_fail(text);
        front_end_ = *make_scripted_front_end(text, {});  // without snapshot files it never fails
    }

    std::vector<KeyCode> drain() {
        std::vector<KeyCode> keys;
        while (const std::optional<KeyCode> key = keyboard_.pop()) keys.push_back(*key);
        return keys;
    }

    // A wait with an empty keyboard, then what it put there.
    std::vector<KeyCode> wait_for_keys() {
        front_end_->wait(keyboard_, screen_);
        return drain();
    }

    int status_of_wait() {
        try {
            front_end_->wait(keyboard_, screen_);
        } catch (const ProgramTermination& termination) {
            return termination.status;
        }
        return -1;
    }

    TextScreen screen_;
    KeyBuffer keyboard_;
    std::unique_ptr<ScriptedFrontEnd> front_end_;
};

TEST_F(ScriptedDelivery, BurstThatOpensTheScriptIsThereAtTheFirstPoll) {
    start("[ a b ] c");
    front_end_->poll(keyboard_);
    EXPECT_EQ(drain(), (std::vector<KeyCode>{0x1E61, 0x3062}));
    front_end_->poll(keyboard_);
    EXPECT_TRUE(keyboard_.empty()) << "a poll never takes the next step";
    EXPECT_EQ(wait_for_keys(), (std::vector<KeyCode>{0x2E63}));
}

TEST_F(ScriptedDelivery, BurstOfOneKeyThatOpensTheScriptIsTypedAhead) {
    start("[ a ]");
    front_end_->poll(keyboard_);
    EXPECT_EQ(drain(), (std::vector<KeyCode>{0x1E61}));
}

TEST_F(ScriptedDelivery, OpeningBurstReachesAWaitThatComesFirst) {
    start("[ a b ] c");
    EXPECT_EQ(wait_for_keys(), (std::vector<KeyCode>{0x1E61, 0x3062}));
    EXPECT_EQ(wait_for_keys(), (std::vector<KeyCode>{0x2E63}));
}

TEST_F(ScriptedDelivery, SingleKeyThatOpensTheScriptWaitsForTheFirstWait) {
    start("a [ b c ] d");
    front_end_->poll(keyboard_);
    front_end_->poll(keyboard_);
    EXPECT_TRUE(keyboard_.empty());
    EXPECT_EQ(wait_for_keys(), (std::vector<KeyCode>{0x1E61}));
    front_end_->poll(keyboard_);
    EXPECT_TRUE(keyboard_.empty());
    EXPECT_EQ(wait_for_keys(), (std::vector<KeyCode>{0x3062, 0x2E63})) << "a later burst comes whole";
    EXPECT_EQ(wait_for_keys(), (std::vector<KeyCode>{0x2064}));
}

TEST_F(ScriptedDelivery, UsedUpScriptEndsTheRunWithStatusThree) {
    start("a");
    EXPECT_EQ(wait_for_keys(), (std::vector<KeyCode>{0x1E61}));
    EXPECT_EQ(status_of_wait(), 3);
}

TEST_F(ScriptedDelivery, EmptyScriptEndsAtTheFirstWait) {
    start("# no keys");
    front_end_->poll(keyboard_);
    EXPECT_TRUE(keyboard_.empty());
    EXPECT_EQ(status_of_wait(), 3);
}

TEST_F(ScriptedDelivery, BusyWaitTakesNothing) {
    start("a");
    front_end_->busy_wait(65536, screen_);
    EXPECT_TRUE(keyboard_.empty());
    EXPECT_EQ(wait_for_keys(), (std::vector<KeyCode>{0x1E61}));
}

TEST_F(ScriptedDelivery, ScriptReadAsTheWaitsTakeItsSteps) {
    std::string text = "a b";
    for (int i = 0; i < 1000; ++i) text += " c";
    auto input = std::make_unique<BlockInput>(text, 1);
    const BlockInput& seen = *input;
    front_end_ = *make_scripted_front_end(KeyScriptReader(std::move(input), "key script"), {});
    EXPECT_EQ(wait_for_keys(), (std::vector<KeyCode>{0x1E61}));
    EXPECT_EQ(wait_for_keys(), (std::vector<KeyCode>{0x3062}));
    EXPECT_LT(seen.given(), 10u) << "nothing is read beyond the step given";
}

TEST_F(ScriptedDelivery, ScriptThatTurnsOutBadEndsTheRunWithStatusTwo) {
    // The script is read as the run goes: a bad token is found at the wait
    // that reaches it, after the steps before it have been given.
    front_end_ = *make_scripted_front_end(std::string("a\nFOO b"), {});
    EXPECT_EQ(wait_for_keys(), (std::vector<KeyCode>{0x1E61}));
    EXPECT_EQ(status_of_wait(), 2);

    front_end_ = *make_scripted_front_end(std::string("FOO"), {});
    front_end_->poll(keyboard_);  // reads the first step early, but a poll never ends the run
    EXPECT_TRUE(keyboard_.empty());
    EXPECT_EQ(status_of_wait(), 2);
}

}  // namespace
}  // namespace qx::platform
