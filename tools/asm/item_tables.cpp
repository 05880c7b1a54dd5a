#include "tools/asm/item_tables.h"

namespace qx::assembler {
namespace {

using enum OperandKind;

constexpr std::array<CharacterCode, 7> kCharacterCodes{{
    {"NEWLINE", 0x02},
    {"CLS", 0x1A},
    {"CR", 0x0D},
    {"LF", 0x0A},
    {"TAB", 0x09},
    {"BELL", 0x07},
    {"ESC", 0x1B},
}};

// The screen-text printer acts on these bytes; a text writes them only by name.
constexpr std::array<CodedItem, 15> kLayoutCodes{{
    {"PADTO", 0x01, {column}},
    {"HEXNUM", 0x03, {number16}},
    {"DOTSTO", 0x04, {column}},
    {"CHARVAL", 0x05, {user_address}},
    {"ONOFF", 0x06, {user_address}},
    {"BYTEVAL", 0x0B, {user_address}},
    {"WORDVAL", 0x0E, {user_address}},
    {"ONOFF90", 0x0F, {user_address}},
    {"ONOFF0C", 0x10, {user_address}},
    {"RESUME", 0x11, {}},
    {"FNAMEVAL", 0x12, {user_address}},
    {"SKIPIFKEY", 0x13, {}},
    {"FTYPEVAL", 0x14, {user_address}},
    {"BITVAL", 0x15, {byte_value, user_address}},
    {"ONOFF01", 0x16, {user_address}},
}};

}  // namespace

std::span<const CharacterCode> character_codes() { return kCharacterCodes; }
std::span<const CodedItem> layout_codes() { return kLayoutCodes; }

std::optional<std::uint8_t> find_character_code(std::string_view name) {
    for (const CharacterCode& code : kCharacterCodes)
        if (code.name == name) return code.byte;
    return std::nullopt;
}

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
