// The colour editor: the kinds of text with their character and background
// colours and an example in their attribute. It works on a copy of the
// colour table, which only X writes back into VCOLOR; ESC leaves VCOLOR
// as it was.
#include <cstdint>

#include "data/data_space.h"
#include "data/user_area_data.h"
#include "natives/ibmpc/bios_console.h"
#include "natives/ibmpc/colour_table.h"
#include "natives/native_routines.h"

namespace qx::ibmpc {
namespace {

namespace pos = data::pos;

constexpr int kFirstRow = 14;
constexpr int kCharacterColumn = 18;
constexpr int kBackgroundColumn = 37;
constexpr int kExampleColumn = 56;
// The character field takes columns 18 to 35 and the background field 37 to 54, which leaves one
// column free before the next field.
constexpr int kFieldWidth = 18;
constexpr int kColourNameLength = 8;

class ColourEditor {
public:
    // table_ is a view of VCOLOR in the image itself, while pairs_ is a copy taken from it. pairs_
    // is initialised from table_, so table_ must stay declared before it.
    ColourEditor(script::Machine& m, platform::Pc& pc)
        : machine_(m),
          console_(pc, data::kDataSpace),
          table_(m.image_from(userarea::UserAddress{userarea::label::VCOLOR}).first<kColourTableSize>()),
          pairs_(ColourPairs::from_table(table_)) {}

    void run() {
        console_.clear_screen();
        console_.set_attribute(kNormalVideo);
        console_.put_text(pos::ce_screen);
        draw_samples();
        for (;;) {
            const KeyCode key = console_.read_key();
            // Moves are tested before commands: ^X is a move down, and only the plain letter X
            // gets as far as the switch that saves.
            if (const Move move = move_of(key); move != Move::none) {
                move_field(move);
                continue;
            }
            if (key >= kF1 && key <= kF8 && is_extended(key)) {
                // The scan code is in the high byte and F1 to F8 follow one another, so the
                // distance from F1 is the colour: F3 gives 0x0200 >> 8 = 2.
                pairs_.choose(row_, background_, static_cast<std::uint8_t>((key - kF1) >> 8));
                draw_samples();
                continue;
            }
            if (key == kF9 || key == kF10) {
                // Bold and blink are taken only in the character column; in the background column
                // both keys are ignored.
                if (background_) continue;
                pairs_.toggle(row_, key == kF9 ? kBoldBit : kBlinkBit);
                draw_samples();
                continue;
            }
            switch (command_of(key)) {
            case kEscape: console_.clear_screen(); return;
            case 'X':
                pairs_.to_table(table_);
                console_.clear_screen();
                return;
            case kCtrlC: console_.clear_screen(); machine_.cancel();
            default: break;
            }
        }
    }

private:
    void move_field(Move move) {
        switch (move) {
        case Move::up:
            if (row_ > 0) --row_;
            break;
        case Move::down:
            if (row_ < kShownKinds - 1) ++row_;
            break;
        case Move::left:
            // Left and right run through the fields as one chain: left from a character field goes
            // to the background field of the row above, and right from a background field to the
            // character field of the row below. Both ends of the chain hold.
            if (background_)
                background_ = false;
            else if (row_ > 0)
                --row_, background_ = true;
            break;
        case Move::right:
            if (!background_)
                background_ = true;
            else if (row_ < kShownKinds - 1)
                ++row_, background_ = false;
            break;
        case Move::none: break;
        }
        place_cursor();
    }

    void place_cursor() { console_.move_to(kFirstRow + row_, background_ ? kBackgroundColumn : kCharacterColumn); }

    void put_colour_name(int colour) {
        console_.put_name(static_cast<std::uint16_t>(pos::ce_colour_names + colour * kColourNameLength),
                          kColourNameLength);
    }

    void pad_to(int column) {
        // Blanks out what a longer name or a bold or blink mark left there at the last drawing.
        // Nothing is written when the text already reaches the column.
        if (console_.column() < column) console_.put_blanks(column - console_.column());
    }

    void draw_samples() {
        for (int row = 0; row < kShownKinds; ++row) {
            const std::uint8_t attribute = pairs_.attribute(row);
            // The row before left its example's attribute set, and the names must not be drawn in
            // it.
            console_.set_attribute(kNormalVideo);
            console_.move_to(kFirstRow + row, kCharacterColumn);
            put_colour_name(attribute & 0x07);
            if ((attribute & kBoldBit) != 0) console_.put_text(pos::ce_bold);
            if ((attribute & kBlinkBit) != 0) console_.put_text(pos::ce_blink);
            pad_to(kCharacterColumn + kFieldWidth);
            console_.move_to(kFirstRow + row, kBackgroundColumn);
            // The shift comes before the mask, which drops the blink bit: 0x9E >> 4 is 9, and 9 &
            // 7 is colour 1.
            put_colour_name(attribute >> 4 & 0x07);
            pad_to(kBackgroundColumn + kFieldWidth);
            console_.move_to(kFirstRow + row, kExampleColumn);
            console_.set_attribute(attribute);
            console_.put_text(pos::ce_example);
        }
        console_.set_attribute(kNormalVideo);
        // Drawing leaves the cursor behind the last example, so it has to go back to the current
        // field.
        place_cursor();
    }

    script::Machine& machine_;
    BiosConsole console_;
    std::span<std::uint8_t, kColourTableSize> table_;
    ColourPairs pairs_;
    int row_ = 0;
    bool background_ = false;
};

}  // namespace

void colour_editor(script::Machine& m, platform::Pc& pc) { ColourEditor(m, pc).run(); }

}  // namespace qx::ibmpc
