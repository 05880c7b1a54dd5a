// The field editors of numbers, characters and flags: EDITBYTE, EDITWORD,
// EDITCHAR, TOGGLE and TOGGLEBIT. Each shows the item, asks, and stores the
// new value whole or leaves the item as it was.
#include <array>

#include "script/field_access.h"
#include "script/field_values.h"
#include "script/handlers.h"
#include "script/opcodes.h"

namespace qx::script {
namespace {

constexpr std::uint8_t kCharValueCode = 0x05;

// Lets edit_number serve both EDITBYTE and EDITWORD. The callers fill it by position, so the order
// of the fields matters.
struct NumberField {
    userarea::UserAddress address;
    std::uint16_t minimum;
    std::uint16_t maximum;
    int line_length;
    bool is_word;
};

std::uint16_t current_number(Machine& m, const NumberField& field) {
    return field.is_word ? item_word(m, field.address) : item_byte(m, field.address);
}

// Shows the value and asks until the line is empty or holds a number within
// the limits, which is then stored.
void edit_number(Machine& m, const NumberField& field) {
    console::Console& console = m.console();
    for (;;) {
        console.print(m.texts().field_currently);
        console.decimal(current_number(m, field));
        console.print(m.texts().field_new_value);
        // An empty line is the way out that leaves the item unchanged; both error branches below
        // ask again.
        if (console.line_input(field.line_length) == 0) return;
        const console::DecimalResult number = console.decimal_number();
        if (number.status == console::DecimalStatus::not_a_number) {
            console.print(m.texts().field_not_a_number);
            continue;
        }
        // A status that is neither a number nor not_a_number fails here too, and so gets the range
        // message.
        if (!number_fits(number, field.minimum, field.maximum, field.is_word)) {
            console.print(m.texts().field_out_of_range);
            console.decimal(field.minimum);
            console.character_output('-');
            console.decimal(field.maximum);
            continue;
        }
        // Low byte first, as item_word reads it: 300 is 0x012C and becomes 2C 01. For a byte item
        // number_fits has kept the value to 255, so leaving out the second byte loses nothing.
        const std::array<std::uint8_t, 2> bytes{static_cast<std::uint8_t>(number.value),
                                                static_cast<std::uint8_t>(number.value >> 8)};
        store_item(m, field.address, std::span<const std::uint8_t>(bytes).first(field.is_word ? 2 : 1));
        return;
    }
}

// Asks the question that fits the flag's state; returns whether to change it.
bool confirm_change(Machine& m, bool on) {
    m.console().print(on ? m.texts().field_on_to_off : m.texts().field_off_to_on);
    return m.console().yes_no();
}

}  // namespace

// Four characters let 1000 be typed whole, so that it gets the range message.
void op_editbyte(Machine& m) {
    edit_number(m, {m.operand<Opcode::EDITBYTE, 0>(), m.operand<Opcode::EDITBYTE, 1>(),
                    m.operand<Opcode::EDITBYTE, 2>(), kByteLine, false});
}

void op_editword(Machine& m) {
    edit_number(m, {m.operand<Opcode::EDITWORD, 0>(), m.operand<Opcode::EDITWORD, 1>(),
                    m.operand<Opcode::EDITWORD, 2>(), kWordLine, true});
}

void op_editchar(Machine& m) {
    const userarea::UserAddress address = m.operand<Opcode::EDITCHAR, 0>();
    console::Console& console = m.console();
    console.print(m.texts().field_currently);
    // print_text gets the item's address, not its character: for address 0x0248 the bytes after
    // the code are 48 02, then 0.
    const std::array<std::uint8_t, 4> char_value{kCharValueCode, static_cast<std::uint8_t>(address.value),
                                                 static_cast<std::uint8_t>(address.value >> 8), 0};
    console.print_text(char_value);
    console.print(m.texts().field_new_value);
    // The count is tested first because first(1) needs at least one typed byte.
    if (console.line_input(1) != 0) store_item(m, address, console.line().typed().first(1));
}

void op_toggle(Machine& m) {
    const userarea::UserAddress address = m.operand<Opcode::TOGGLE, 0>();
    // Any byte but 0 counts as on: 0x01 is switched to 0x00, and switching again gives 0xFF, not
    // 0x01.
    const bool on = item_byte(m, address) != kFlagOff;
    if (confirm_change(m, on)) {
        const std::uint8_t value = switched_flag(on);
        store_item(m, address, std::span<const std::uint8_t>(&value, 1));
    }
}

void op_togglebit(Machine& m) {
    const userarea::UserAddress address = m.operand<Opcode::TOGGLEBIT, 0>();
    const std::uint8_t mask = m.operand<Opcode::TOGGLEBIT, 1>();
    // Read once, before the question, so that the state asked about is the one switched. With mask
    // 0x40, 0x41 counts as on and becomes 0x01; bits outside the mask keep their values.
    const std::uint8_t current = item_byte(m, address);
    if (confirm_change(m, (current & mask) != 0)) {
        const std::uint8_t value = switched_bits(current, mask);
        store_item(m, address, std::span<const std::uint8_t>(&value, 1));
    }
}

}  // namespace qx::script
