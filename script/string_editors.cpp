// The string items of the user area: INPUTSTR and EDITSTR store a typed line
// in one of the four string modes, PRINTCNT shows a counted string.
#include <algorithm>
#include <array>

#include "script/field_access.h"
#include "script/field_values.h"
#include "script/handlers.h"
#include "script/opcodes.h"

namespace qx::script {
namespace {

using userarea::kCountAndText;
using userarea::kCountTextAndNul;
using userarea::kTextCrLfNul;
static_assert(kTextCrLfNul == operand_kind(OperandKind::string_mode).last);

constexpr std::uint8_t kCountIsReference = 0xFF;
// A chain of references longer than this is taken for one that loops.
constexpr int kMaxReferences = 16;

struct StringOperands {
    userarea::UserAddress address;
    std::uint8_t maximum;
    std::uint8_t mode;
};

// The operands of INPUTSTR and EDITSTR. A mode the storage forms do not know
// is a fault of the script: the installation is in doubt.
template <Opcode opcode>
StringOperands string_operands(Machine& m) {
    const StringOperands operands{m.operand<opcode, 0>(), m.operand<opcode, 1>(), m.operand<opcode, 2>()};
    if (!in_range(OperandKind::string_mode, operands.mode)) m.cancel();
    return operands;
}

// Reads a line and stores it in the item's mode, whole or not at all; the
// bytes after the stored form are left alone.
void input_string(Machine& m, const StringOperands& item) {
    console::Console& console = m.console();
    const int length = console.line_input(item.maximum);
    const std::span<const std::uint8_t> typed = console.line().typed().first(static_cast<std::size_t>(length));

    std::array<std::uint8_t, kLongestStoredText> stored{};
    const std::size_t size = stored_text(item.mode, typed, stored);
    store_item(m, item.address, std::span<const std::uint8_t>(stored).first(size));
}

// Prints the item's text; returns whether there was one ("None" otherwise).
bool show_string(Machine& m, const StringOperands& item) {
    console::Console& console = m.console();
    const std::span<const std::uint8_t> bytes = m.image_from(item.address);
    const std::uint8_t first = item_byte(m, item.address);
    if (first == 0) {
        console.print(m.texts().field_none);
        return false;
    }
    if (item.mode == kCountAndText || item.mode == kCountTextAndNul) {
        const std::span<const std::uint8_t> text = bytes.subspan(1, std::min<std::size_t>(first, bytes.size() - 1));
        for (const std::uint8_t c : text) console.character_output(c);
    } else {
        console.print_text(bytes);
    }
    return true;
}

}  // namespace

void op_inputstr(Machine& m) { input_string(m, string_operands<Opcode::INPUTSTR>(m)); }

void op_editstr(Machine& m) {
    const StringOperands item = string_operands<Opcode::EDITSTR>(m);
    console::Console& console = m.console();
    console.print(m.texts().field_currently);
    const bool shown = show_string(m, item);
    // A text of mode 3 ends its own line with CR and LF.
    if (!(shown && item.mode == kTextCrLfNul)) console.newline();
    console.print(m.texts().field_change_question);
    if (console.yes_no()) {
        console.print(m.texts().field_short_new_value);
        input_string(m, item);
    }
}

void op_printcnt(Machine& m) {
    userarea::UserAddress address = m.operand<Opcode::PRINTCNT, 0>();
    for (int references = 0;; ++references) {
        const std::uint8_t count = item_byte(m, address);
        if (count == 0) break;
        if (count == kCountIsReference) {
            if (references == kMaxReferences) break;
            address = userarea::UserAddress{item_word(m, address, 1)};
            continue;
        }
        const std::span<const std::uint8_t> bytes = m.image_from(address, 1);
        for (const std::uint8_t c : bytes.first(std::min<std::size_t>(count, bytes.size())))
            m.console().character_output(c);
        break;
    }
}

}  // namespace qx::script
