/*
 * Holds two constant tables and the linear searches over them by name or by byte. The layout codes
 * are converted at compile time from the console's table, so their names, bytes and operands
 * follow it without a second list to maintain. A failed lookup gives nullopt or nullptr, which the
 * caller must test.
 */
#include "tools/asm/item_tables.h"

#include "console/screen_text_codes.h"

namespace qx::assembler {
namespace {

using enum OperandKind;

constexpr std::array<CharacterCode, 7> kCharacterCodes{{
    {"NEWLINE", console::kNewlineCode},
    {"CLS", console::kClearScreenCode},
    {"CR", 0x0D},
    {"LF", 0x0A},
    {"TAB", console::kTabCode},
    {"BELL", 0x07},
    {"ESC", 0x1B},
}};

constexpr OperandKind operand_kind(console::LayoutOperand operand) {
    switch (operand) {
    case console::LayoutOperand::column: return column;
    case console::LayoutOperand::mask: return byte_value;
    case console::LayoutOperand::number: return number16;
    case console::LayoutOperand::address: return user_address;
    }
    // A value outside the cases becomes none, which ends the operand list at that slot.
    return none;
}

// The screen-text printer acts on these bytes; a text writes them only by name.
constexpr std::array<CodedItem, console::kLayoutCodes.size()> make_layout_codes() {
    std::array<CodedItem, console::kLayoutCodes.size()> items{};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const console::LayoutCodeInfo& info = console::kLayoutCodes[i];
        items[i].name = info.name;
        items[i].code = info.code;
        // Slots past operand_count keep their zero value, none: an item with one operand has none
        // in slots 1 to 3.
        for (std::size_t k = 0; k < info.operand_count; ++k) items[i].operands[k] = operand_kind(info.operands[k]);
    }
    return items;
}

constexpr std::array<CodedItem, console::kLayoutCodes.size()> kLayoutCodes = make_layout_codes();

}  // namespace

std::span<const CharacterCode> character_codes() { return kCharacterCodes; }
std::span<const CodedItem> layout_codes() { return kLayoutCodes; }

std::optional<std::uint8_t> find_character_code(std::string_view name) {
    for (const CharacterCode& code : kCharacterCodes)
        if (code.name == name) return code.byte;
    return std::nullopt;
}

// The result points into the table's own storage, so it is valid only as long as that table.
const CodedItem* find_coded_item(std::span<const CodedItem> table, std::string_view name) {
    for (const CodedItem& item : table)
        if (item.name == name) return &item;
    return nullptr;
}

const CodedItem* layout_code_of_byte(std::uint8_t byte) {
    for (const CodedItem& item : kLayoutCodes)
        if (item.code == byte) return &item;
    return nullptr;
}

}  // namespace qx::assembler
