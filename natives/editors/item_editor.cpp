// The item editor: the image buffer from the patch pointer on, in rows of 16
// bytes shown as hex values and as characters, with new values typed under
// the hex values. Every change goes into the image buffer at once.
#include <array>
#include <cstdint>
#include <optional>

#include "console/text_utils.h"
#include "data/data_space.h"
#include "natives/native_routines.h"
#include "platform/hex_digit.h"
#include "userarea/image.h"

namespace qx::editors {
namespace {

constexpr int kRowLength = 16;

constexpr std::uint8_t kReturn = 0x0D;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kDelete = 0x7F;
constexpr std::uint8_t kQuote = '\'';
constexpr std::uint8_t kBlank = ' ';

constexpr bool is_erase(std::uint8_t key) { return key == kBackspace || key == kDelete; }
constexpr bool is_printable(std::uint8_t c) { return c >= 0x20 && c <= 0x7E; }

// What one byte entry asks the row to do.
enum class EntryKind : std::uint8_t { new_value, keep, back, leave, restart };

struct Entry {
    EntryKind kind;
    std::uint8_t value = 0;
};

// How a row ended.
enum class RowEnd : std::uint8_t { completed, leave, restart };

class ItemEditor {
public:
    explicit ItemEditor(script::Machine& machine)
        : machine_(machine), console_(machine.console()), image_(machine.image()) {}

    void run() {
        for (;;) {
            console_.print(data::pos::item_editor_header);
            RowEnd end = RowEnd::completed;
            for (std::uint16_t row = machine_.patch_pointer().value; end == RowEnd::completed;
                 row = static_cast<std::uint16_t>(row + kRowLength)) {
                // A row must lie wholly inside the image buffer.
                if (row + std::size_t{kRowLength} > image_.size()) machine_.cancel();
                end = edit_row(row);
            }
            if (end == RowEnd::leave) return;
        }
    }

private:
    RowEnd edit_row(std::uint16_t row) {
        std::array<std::uint8_t, kRowLength> row_copy{};
        for (int i = 0; i < kRowLength; ++i) row_copy[i] = image_[row + i];
        print_row_line(row);
        for (int i = 0; i < 5; ++i) console_.character_output(kBlank);

        int index = 0;
        while (index < kRowLength) {
            std::uint8_t& byte = image_[row + index];
            const Entry entry = take_entry();
            switch (entry.kind) {
            case EntryKind::new_value:
                byte = entry.value;
                console_.character_output(kBlank);
                ++index;
                break;
            case EntryKind::keep:
                console_.hex_byte(byte);
                console_.character_output(kBlank);
                ++index;
                break;
            case EntryKind::back:
                // Never back into the previous row.
                if (index == 0) break;
                for (int column = 0; column < 3; ++column) erase_one();
                --index;
                image_[row + index] = row_copy[index];
                break;
            case EntryKind::leave: return RowEnd::leave;
            case EntryKind::restart: return RowEnd::restart;
            }
        }
        print_characters(row);
        console_.newline();
        console_.newline();
        return RowEnd::completed;
    }

    // The user-area address of the row, its 16 bytes in hex, and the same
    // bytes as characters.
    void print_row_line(std::uint16_t row) {
        const userarea::UserAddress address = userarea::user_address(userarea::ImageOffset{row});
        console_.hex_byte(static_cast<std::uint8_t>(address.value >> 8));
        console_.hex_byte(static_cast<std::uint8_t>(address.value));
        for (int i = 0; i < kRowLength; ++i) {
            console_.character_output(kBlank);
            console_.hex_byte(image_[row + i]);
        }
        console_.character_output(kBlank);
        print_characters(row);
        console_.newline();
    }

    void print_characters(std::uint16_t row) {
        for (int i = 0; i < kRowLength; ++i) {
            const std::uint8_t c = image_[row + i];
            console_.character_output(is_printable(c) ? c : '.');
        }
    }

    void erase_one() {
        console_.character_output(kBackspace);
        console_.character_output(kBlank);
        console_.character_output(kBackspace);
    }

    // One byte entry, from the start state. Keys come through the abort-key
    // reader one byte at a time: an extended key is 0, an invalid character,
    // and its scan code is the next key, the one that answers the press-a-key
    // prompt.
    Entry take_entry() {
        for (;;) {
            const std::uint8_t key = console_.read_command_key();
            const std::uint8_t upper = console::capitalise(key);
            if (upper == 'X') return {EntryKind::leave};
            if (key == '.') return {EntryKind::restart};
            if (key == kReturn) return {EntryKind::keep};
            if (is_erase(key)) return {EntryKind::back};
            std::optional<Entry> entry;
            if (key == kQuote) {
                console_.character_output(kQuote);
                entry = quoted_character();
            } else if (const std::optional<std::uint8_t> digit = platform::hex_digit_value(upper)) {
                console_.character_output(upper);
                entry = second_digit(*digit);
            } else {
                return invalid_character();
            }
            // No entry: the echo was erased, and the entry starts again.
            if (entry) return *entry;
        }
    }

    std::optional<Entry> second_digit(std::uint8_t first) {
        const std::uint8_t key = console_.read_command_key();
        if (is_erase(key)) {
            erase_one();
            return std::nullopt;
        }
        const std::uint8_t upper = console::capitalise(key);
        const std::optional<std::uint8_t> digit = platform::hex_digit_value(upper);
        if (!digit) return invalid_character();
        console_.character_output(upper);
        return Entry{EntryKind::new_value, static_cast<std::uint8_t>(first << 4 | *digit)};
    }

    std::optional<Entry> quoted_character() {
        const std::uint8_t key = console_.read_command_key();
        if (is_erase(key)) {
            erase_one();
            return std::nullopt;
        }
        if (!is_printable(key)) {
            console_.print(data::pos::item_no_control_after_quote);
            return press_a_key();
        }
        console_.character_output(key);
        return Entry{EntryKind::new_value, key};
    }

    Entry invalid_character() {
        console_.print(data::pos::item_not_valid_character);
        return press_a_key();
    }

    // Back to the menu, once a key is pressed.
    Entry press_a_key() {
        console_.print(data::pos::item_press_a_key);
        console_.read_command_key();
        return {EntryKind::leave};
    }

    script::Machine& machine_;
    console::Console& console_;
    std::span<std::uint8_t> image_;
};

}  // namespace

void item_editor(script::Machine& m) { ItemEditor(m).run(); }

}  // namespace qx::editors
