// The function key editor: the 40 key fields with the defined ones
// highlighted, the remaining room of the table's second part, and the label
// lines. RETURN shows a key's definition and lets the user type a new one;
// with labels on, the key's label is edited next. Every change goes into the
// image buffer at once.
#include <array>
#include <cstdint>
#include <optional>

#include "data/data_space.h"
#include "data/user_area_data.h"
#include "natives/ibmpc/bios_console.h"
#include "natives/ibmpc/function_key_table.h"
#include "natives/ibmpc/key_fields.h"
#include "natives/ibmpc/label_list.h"
#include "natives/native_routines.h"

namespace qx::ibmpc {
namespace {

namespace pos = data::pos;

// The most characters a definition typed here can have, even when the table has more room.
constexpr int kDefinitionSize = 30;
// An undefined key needs room for its entry and at least one byte.
constexpr int kLeastRoomForANewKey = kEntryOverhead + 1;
// One less than kSlotWidth, so the last column of a slot is never typed into and keeps
// neighbouring labels apart.
constexpr int kLabelLength = 7;
constexpr int kSlotWidth = 8;
constexpr int kFirstLabelRow = 23;
constexpr int kLabelErasedRow = 20;
constexpr int kLabelErasedWidth = 79;

class FunctionKeyEditor {
public:
    // part_ and labels_ work on the image itself, not on a copy, so there is nothing to save on
    // leaving and no way to take a change back.
    FunctionKeyEditor(script::Machine& m, platform::Pc& pc)
        : machine_(m),
          console_(pc, data::kDataSpace),
          part_(m.image_from(userarea::UserAddress{userarea::label::MORPAT}).first<kSecondPartRoom>()),
          labels_(m.image()) {}

    void run() {
        console_.clear_screen();
        // Counted from the table once, before the first drawing shows it; after that
        // show_and_change keeps it up to date by adding and subtracting.
        remaining_ = part_.remaining_space();
        draw_main_screen();
        for (;;) {
            const KeyCode key = console_.read_key();
            if (const Move move = move_of(key); move != Move::none) {
                // ^X counts as a move down here; leaving takes the plain letter X.
                move_field(move);
                continue;
            }
            switch (command_of(key)) {
            case kReturn:
                show_and_change();
                // The dialogue has written over parts of the screen, and the key's highlight and
                // the remaining room may have changed, so everything is drawn again.
                draw_main_screen();
                break;
            case 'X': console_.clear_screen(); return;
            case 'L':
                // Any count other than 0 is switched to 0, not only kLabelsOn.
                labels_.set_count(labels_.count() == 0 ? kLabelsOn : 0);
                draw_main_screen();
                break;
            // Definitions and labels changed before this stay changed in the image.
            case kCtrlC: console_.clear_screen(); machine_.cancel();
            default: break;
            }
        }
    }

private:
    void move_field(Move move) {
        // The fields are numbered key by key, kKindsOfKey to a key, so up and down keep the kind
        // and change the key. Left and right run on from one key to the next; a step below 0 or
        // past the last field is ignored.
        int next = current_;
        if (move == Move::up) next -= kKindsOfKey;
        if (move == Move::down) next += kKindsOfKey;
        if (move == Move::left) next -= 1;
        if (move == Move::right) next += 1;
        if (next < 0 || next >= kKeyFields) return;
        current_ = next;
        place_cursor();
    }

    void place_cursor() {
        const KeyField field = key_field(current_);
        console_.move_to(field.row, field.column);
    }

    bool defined(int index) const { return part_.find(key_field(index).scan).has_value(); }

    void put_key_name(int index) {
        // Looks the key up in the table at each drawing, so the highlight follows a definition
        // just added or removed.
        console_.set_attribute(defined(index) ? kHighlighted : kNormalVideo);
        console_.put_name(static_cast<std::uint16_t>(pos::fk_key_names + index * kKeyNameLength), kKeyNameLength);
        console_.set_attribute(kNormalVideo);
    }

    void draw_main_screen() {
        console_.clear_screen();
        console_.set_attribute(kNormalVideo);
        console_.put_text(pos::fk_instructions);
        for (int i = 0; i < kKeyFields; ++i) {
            const KeyField field = key_field(i);
            console_.move_to(field.row, field.column);
            put_key_name(i);
        }
        if (labels_.count() != 0) draw_label_lines();
        console_.put_text(pos::fk_remaining);
        console_.put_decimal(static_cast<std::uint8_t>(remaining_));
        place_cursor();
    }

    // Each line on its row from column 0, with the attributes its 0x01 and
    // 0x02 bytes switch to; normal video again after it.
    void draw_label_lines() {
        const int count = labels_.count();
        for (int i = 0; i < count; ++i) {
            const int row = LabelList::row_of(i, count);
            // A negative row means that the line has no place on the screen.
            if (row < 0) continue;
            const std::optional<std::span<std::uint8_t>> line = labels_.line(i);
            if (!line) continue;
            console_.move_to(row, 0);
            for (const std::uint8_t byte : *line) {
                // The two switching bytes print nothing and take no column, so a byte's offset in
                // the line can be greater than its column.
                if (byte == kToNormalVideo)
                    console_.set_attribute(kNormalVideo);
                else if (byte == kToReverseVideo)
                    console_.set_attribute(kReverseVideo);
                else
                    console_.put_char(byte);
            }
            console_.set_attribute(kNormalVideo);
        }
    }

    void show_and_change() {
        const KeyField field = key_field(current_);
        const std::optional<int> entry = part_.find(field.scan);
        console_.put_text(pos::fk_function_key);
        put_key_name(current_);
        console_.put_text(pos::fk_characters);
        int old_length = 0;
        if (!entry) {
            console_.put_text(pos::fk_none);
        } else {
            const std::span<const std::uint8_t> translation = part_.translation(*entry);
            old_length = static_cast<int>(translation.size());
            // The length shown counts stored bytes; a control character is one of them, though it
            // is displayed as two characters.
            console_.put_decimal(static_cast<std::uint8_t>(old_length));
            console_.put_text(pos::fk_definition);
            for (const std::uint8_t byte : translation) console_.put_key_char(byte);
        }
        console_.put_text(pos::fk_change_it);
        if (command_of(console_.read_key()) != 'Y') return;
        console_.put_text(pos::fk_yes);

        // A part that runs out of its room takes no change.
        if (!part_.end_marker() || (!entry && remaining_ < kLeastRoomForANewKey)) {
            console_.put_text(pos::fk_no_room);
            // Holds the message until a key is pressed, since the caller clears the screen next.
            console_.read_key();
            return;
        }
        // Replacing a key gives back its old bytes and reuses its overhead; a new key has to pay
        // for the overhead first. With 20 bytes remaining, a key with 6 old characters may get 26,
        // and a new key 20 - kEntryOverhead.
        const int room = entry ? remaining_ + old_length : remaining_ - kEntryOverhead;
        console_.put_text(pos::fk_keystrokes);
        const std::span<const std::uint8_t> definition = take_definition(room);

        // The old entry goes only after the new text is typed, but before the new one is appended:
        // find() returns the first match, so an old entry left in place would hide the new one.
        if (entry) {
            part_.remove(*entry);
            remaining_ += kEntryOverhead + old_length;
        }
        // An empty definition just leaves the key undefined. remaining_ is charged only when
        // append() succeeds.
        if (!definition.empty() && part_.append(field.scan, definition))
            remaining_ -= kEntryOverhead + static_cast<int>(definition.size());
        // Reached after an empty definition as well. With a count other than kLabelsOn the lines
        // are drawn but not edited.
        if (labels_.count() == kLabelsOn) edit_label(field);
    }

    // Keys up to End into the definition buffer, at most `room` bytes.
    std::span<const std::uint8_t> take_definition(int room) {
        int typed = 0;
        for (;;) {
            const KeyCode key = console_.read_key();
            // End is the only way out: RETURN, ESC, backspace and ^C are stored as part of the
            // definition.
            if (key == kEndKey)
                return std::span<const std::uint8_t>(definition_).first(static_cast<std::size_t>(typed));
            if (key == kDelKey) {
                // A control character was shown as "^" and a letter, so two columns have to go.
                // Del is handled before the test for a full buffer, so a full definition can still
                // be shortened.
                if (typed > 0) erase_behind(definition_[static_cast<std::size_t>(--typed)] < 0x20 ? 2 : 1);
                continue;
            }
            if (typed == kDefinitionSize || typed >= room) {
                // The message moves the cursor, which must return to the end of the typed text for
                // further echo or Del.
                const int row = console_.row();
                const int column = console_.column();
                console_.put_text(pos::fk_full);
                console_.move_to(row, column);
                continue;
            }
            if (is_extended(key)) continue;
            const std::uint8_t byte = character_of(key);
            definition_[static_cast<std::size_t>(typed++)] = byte;
            console_.put_key_char(byte);
        }
    }

    void erase_behind(int columns) {
        const int column = console_.column() - columns;
        console_.move_to(console_.row(), column);
        console_.put_blanks(columns);
        // put_blanks moves the cursor past the blanks, so it is set back a second time.
        console_.move_to(console_.row(), column);
    }

    // Label editing from the key's slot; every move starts a new position
    // with a fresh allowance of seven characters.
    void edit_label(const KeyField& field) {
        console_.move_to(kLabelErasedRow, 0);
        console_.put_blanks(kLabelErasedWidth);
        console_.put_text(pos::fk_label_instructions);
        // Typed characters and erased ones both appear in reverse video until the loop below ends.
        console_.set_attribute(kReverseVideo);
        int line_number = field.label_line;
        int column = field.label_column;
        // Each call handles one slot and, on a move, changes line_number and column for the next
        // call.
        while (edit_label_position(line_number, column)) {}
        console_.set_attribute(kNormalVideo);
    }

    // One position; false when the label editing ends.
    bool edit_label_position(int& line_number, int& column) {
        const std::optional<std::span<std::uint8_t>> line = labels_.line(line_number);
        if (!line) return false;
        // Editing needs the byte offset and not the column, as the line may hold switching bytes
        // before this slot. Without such a byte the label editing ends.
        const std::optional<std::size_t> first = byte_at_column(*line, column);
        if (!first) return false;
        const int row = kFirstLabelRow + line_number;
        console_.move_to(row, column);
        std::size_t at = *first;
        int typed = 0;
        for (;;) {
            const KeyCode key = console_.read_key();
            switch (move_of(key)) {
            case Move::up:
                // The continue statements in this switch go on with the key loop: a move that
                // leads nowhere keeps the position and the count of typed characters.
                if (line_number == 0) continue;
                line_number = 0;
                return true;
            case Move::down:
                if (line_number == 1) continue;
                line_number = 1;
                return true;
            case Move::left:
                if (column < kSlotWidth) continue;
                column -= kSlotWidth;
                return true;
            case Move::right:
                // With 80 columns a slot that starts at column 72 or later has none to its right.
                if (column + kSlotWidth >= platform::kScreenColumns) continue;
                column += kSlotWidth;
                return true;
            case Move::none: break;
            }
            if (key == kEndKey) return false;
            const std::uint8_t c = character_of(key);
            if (c == kBackspace || key == kDelKey) {
                // Erasing goes back only over characters typed since this position was entered.
                // Typing never skips a control byte, so those characters lie side by side and the
                // byte before `at` is one of them. It becomes a blank; the character that stood
                // there earlier does not return.
                if (typed == 0) continue;
                --typed;
                (*line)[--at] = ' ';
                console_.move_to(row, column + typed);
                console_.put_char(' ');
                // put_char has moved the cursor on, and the next character belongs in the blanked
                // cell.
                console_.move_to(row, column + typed);
                continue;
            }
            if (c == kCtrlC) {
                console_.clear_screen();
                machine_.cancel();
            }
            // Typing overwrites only bytes that take a column: never a
            // control byte of the line, never its ending 0.
            if (c < 0x20 || typed == kLabelLength || at >= line->size() || (*line)[at] < 0x20) continue;
            (*line)[at++] = c;
            console_.move_to(row, column + typed);
            console_.put_char(c);
            // typed counts columns from the slot's start while `at` counts bytes in the line; both
            // must advance together.
            ++typed;
            console_.move_to(row, column + typed);
        }
    }

    script::Machine& machine_;
    BiosConsole console_;
    SecondPart part_;
    LabelList labels_;
    // Bytes free behind the end marker; 0 also when the table has no end marker within its room.
    int remaining_ = 0;
    int current_ = 0;
    // take_definition returns a view of this buffer, valid until the next definition is typed.
    std::array<std::uint8_t, kDefinitionSize> definition_{};
};

}  // namespace

void function_key_editor(script::Machine& m, platform::Pc& pc) { FunctionKeyEditor(m, pc).run(); }

}  // namespace qx::ibmpc
