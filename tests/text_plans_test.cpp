// Texts printed by their plans: the screen, its attributes, the cursor and
// the output column are what printing the same text byte by byte gives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/text_plans.h"
#include "test_machine.h"

namespace qx::console {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A console over a data space of our own, with or without plans.
struct PlannedConsole {
    // Console is made last, in the body, because it takes data, which must be complete by then;
    // hence the pointer member rather than an initialiser. Bad keys throw out of the machine
    // member before anything else is set up.
    PlannedConsole(const Bytes& data_space, const WordTable& words, bool planned, const std::string& keys)
        : machine(keys) {
        data.words = words;
        data.data_space = data_space;
        data.image = image;
        // These are positions in data_space, so a caller has to begin its space with the two
        // words: "ON" padded to five characters and a zero fill bytes 0 to 5, and "OFF" starts at
        // 6.
        data.on_word = 0;
        data.off_word = 6;
        // With a null pointer the console has no plans to print from, which makes it the
        // byte-by-byte reference.
        data.plans = planned ? plans.get() : nullptr;
        console = std::make_unique<Console>(machine.pc, state, data);
    }

    // Character and attribute go in side by side, so two screens with the same letters in
    // different attributes still compare unequal.
    std::string screen() const {
        std::string text;
        for (int row = 0; row < platform::kScreenRows; ++row)
            for (int column = 0; column < platform::kScreenColumns; ++column) {
                text += static_cast<char>(machine.screen.cell(row, column).character);
                text += static_cast<char>(machine.screen.cell(row, column).attribute);
            }
        return text;
    }

    qx::testing::TestMachine machine;
    std::array<std::uint8_t, 4224> image{};
    // Each console has its own plans, so a plan made in one case cannot be met in another.
    std::unique_ptr<TextPlans> plans = std::make_unique<TextPlans>();
    ConsoleState state;
    ConsoleData data;
    std::unique_ptr<Console> console;
};

// One text with the state it is printed in; `what` labels the failures, and the defaults let most
// cases give only a label and bytes.
struct PlanCase {
    const char* what;
    Bytes text;
    std::uint8_t start_column;  // the output column before the text
    bool pause;
    std::string keys;

    PlanCase(const char* what_, Bytes text_, std::uint8_t start_column_ = 0, bool pause_ = false,
             std::string keys_ = "")
        : what(what_), text(std::move(text_)), start_column(start_column_), pause(pause_), keys(std::move(keys_)) {}
};

TEST(TextPlans, APlannedTextPrintsAsItsBytesDo) {
    // 300 is also more than eight bits can count, so the pads added below start from a column that
    // has already gone past that limit.
    const Bytes long_line(300, 'w');  // past a row, and the column past 255
    Bytes long_text(long_line);
    long_text.insert(long_text.end(), {0x01, 20, 'e', 0x02, 0x04, 40, '!'});
    // In these texts 0x02 is a new line, 0x01 n pads with blanks to column n, 0x04 n pads with
    // dots, and bytes from 0x80 up are tokens looked up in the word table. The closing zero is
    // added when a text is copied into the data space.
    const std::vector<PlanCase> cases = {
        {"plain characters and new lines", {'a', 'b', 0x02, 'c', 0x02, 0x02, 'd'}},
        {"tokens, nested and self-printing", {'<', 0x80, '|', 0x81, '|', 0xC4, '>'}},
        {"tokens that refer to each other in a circle", {0x90, '|', 0x91}},
        {"a token whose fragment holds a code", {'a', 0x92, 'b'}},
        {"pads after a new line", {0x02, 'A', 0x04, 10, 'x', 0x01, 20, 'y', 0x01, 5, 'z'}},
        {"pads where the column is not known", {'A', 0x04, 10, 'x', 0x01, 20, 'y'}, 7},
        {"pads past a value", {0x1A, 0x0B, 0xE6, 0x01, 0x04, 12, 'x', 0x06, 0xE6, 0x01, 0x01, 30, 'y'}},
        {"pads after a clear screen and a carriage return", {'x', 0x1A, 'a', 0x04, 8, 0x0D, 0x01, 4, 'b'}, 50},
        {"a tab, then a pad", {0x1A, 'a', 0x09, 'b', 0x04, 20, 'c'}},
        {"a bell keeps the column", {0x1A, 'a', 0x07, 0x04, 8, 'b'}},
        {"a long line wraps and the column past 255", long_text},
        {"output skipped while a key waits", {0x1A, 'a', 0x13, 'b', 0x04, 9, 'c', 0x11, 0x04, 20, 'd'}, 0, false, "x"},
        {"output shown while no key waits", {0x1A, 'a', 0x13, 'b', 0x04, 9, 'c', 0x11, 0x04, 20, 'd'}},
        {"values of every kind", {0x1A, 0x03, 0x34, 0x12, 0x05, 0xE6, 0x01, 0x0E, 0xE6, 0x01,
                                  0x15, 0x02, 0xE6, 0x01, 0x12, 0xE6, 0x01, 0x14, 0xE6, 0x01}},
        {"a code cut off at the end", {'a', 0x80, 0x0E, 0xE6}},
        {"the pause option", {0x1A, 'a', 0x80, 0x04, 12, 'b', 0x02, 'c'}, 0, true, "[RET ^S] k"},
        {"an empty text", {}},
    };
    WordTable words;
    Bytes space{'O', 'N', ' ', ' ', ' ', 0, 'O', 'F', 'F', ' ', ' ', 0, 0};
    // Position 12 is the lone zero after "OFF", so a token without a fragment of its own spells
    // nothing.
    words.slots.fill(12);
    // The slot takes the size before the insert, which is where the fragment will begin. Fragments
    // may name tokens added later, since slots hold positions: 0x81 spells "reinstalled" through
    // 0x80, while 0x90 and 0x91 name each other.
    const auto add_fragment = [&](std::uint8_t token, const Bytes& bytes) {
        words.slots[token - 0x80u] = static_cast<std::uint16_t>(space.size());
        space.insert(space.end(), bytes.begin(), bytes.end());
        space.push_back(0);
    };
    add_fragment(0x80, {'i', 'n', 's', 't', 'a', 'l', 'l'});
    add_fragment(0x81, {'r', 'e', 0x80, 'e', 'd'});
    add_fragment(0xC4, {0xC4});
    add_fragment(0x90, {'x', 0x91});
    add_fragment(0x91, {'y', 0x90});
    add_fragment(0x92, {'p', 0x02, 'q'});
    std::vector<std::uint16_t> positions;
    for (const PlanCase& c : cases) {
        positions.push_back(static_cast<std::uint16_t>(space.size()));
        space.insert(space.end(), c.text.begin(), c.text.end());
        space.push_back(0);
    }
    // Set only after the last text is in, because the space grows, and may move, with every
    // insert.
    words.space = space;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const PlanCase& c = cases[k];
        // Both consoles are new for each case and differ only in the planned flag, so any
        // difference below comes from the plan.
        PlannedConsole by_bytes(space, words, false, c.keys);
        PlannedConsole by_plan(space, words, true, c.keys);
        for (PlannedConsole* run : {&by_bytes, &by_plan}) {
            // The texts name this value by the bytes E6 01, low byte first, which is address
            // 0x01E6; the image holds it 0x200 further on. The two bytes make the word 0x012A, or
            // 298.
            run->image[0x01E6 + 0x200] = 0x2A;
            run->image[0x01E7 + 0x200] = 0x01;
            run->machine.screen.write_char_attribute(' ', 0x1E, platform::kScreenCells);
            // Only the counted column is set; the cursor stays where it is. A plan cannot know
            // this number, so pads before the first new line or clear screen have to be worked out
            // while printing.
            run->state.output_column = c.start_column;
            run->state.pause_option = c.pause;
            if (c.pause) run->console->read_key();
            // Twice: the plan made, then the plan kept.
            run->console->print(positions[k]);
            // Nothing is reset in between, so the kept plan runs from the column and cursor the
            // first print left, often not those it was made at.
            run->console->print(positions[k]);
        }
        EXPECT_EQ(by_plan.screen(), by_bytes.screen()) << c.what;
        EXPECT_EQ(by_plan.machine.screen.cursor().row, by_bytes.machine.screen.cursor().row) << c.what;
        EXPECT_EQ(by_plan.machine.screen.cursor().column, by_bytes.machine.screen.cursor().column) << c.what;
        // The column is compared apart from the cursor because a wrong count may leave the screen
        // right and only spoil a later pad.
        EXPECT_EQ(by_plan.state.output_column, by_bytes.state.output_column) << c.what;
        EXPECT_EQ(by_plan.state.type_ahead, by_bytes.state.type_ahead) << c.what;
        EXPECT_EQ(by_plan.state.output_suppressed, by_bytes.state.output_suppressed) << c.what;
    }
}

// A plan is the text read once: pads where the column is known are glyphs
// of the run, tokens spelt out, each glyph laid out as a cell, and only the
// codes that show values stay.
TEST(TextPlans, APlanHoldsRunsOfGlyphsAndTheCodesOfValues) {
    WordTable words;
    const Bytes space{'a', 'b', 0};
    words.space = space;
    words.slots.fill(0);  // every token spells "ab"
    std::array<std::uint8_t, 64> out{};
    // 0x1A makes the column known as 0; 'x' and "ab" bring it to 3, so the pad to 6 becomes three
    // dots in the same run. After the value shown by 0x06 the column depends on the value's
    // length, so the pad to 9 has to stay a step.
    const Bytes text{0x1A, 'x', 0x80, 0x04, 6, 0x02, 0x06, 0xE6, 0x01, 0x01, 9, 'y', 0};
    const std::size_t size = make_text_plan(text, words, out);
    // The byte after kCode is the code's offset in the text: 0 for the 0x1A, 6 for the 0x06. The
    // byte after kGlyphs counts cells, not bytes: 6 cells take 12 bytes, each character followed
    // by a zero.
    const Bytes expected{plan_step::kCode,
                         0,
                         0,
                         plan_step::kGlyphs,
                         6,
                         'x',
                         0,
                         'a',
                         0,
                         'b',
                         0,
                         '.',
                         0,
                         '.',
                         0,
                         '.',
                         0,
                         plan_step::kNewLine,
                         plan_step::kCode,
                         6,
                         0,
                         plan_step::kPad,
                         9,
                         ' ',
                         plan_step::kGlyphs,
                         1,
                         'y',
                         0,
                         plan_step::kEnd};
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size)), expected);
    // The whole plan takes 29 bytes; given room for 10, the result is 0 rather than the size of a
    // shortened plan.
    EXPECT_EQ(make_text_plan(text, words, std::span(out).first(10)), 0u) << "a plan that does not fit";
}

}  // namespace
}  // namespace qx::console
