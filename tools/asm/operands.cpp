/*
 * Reads an operand from a token stream, checks it against its kind and appends its bytes to a
 * chunk. read_operand picks the path: a name given for a position becomes a label reference, and
 * anything else accepted goes through read_address_value, which works out a number from a literal
 * or from a user-area field with an offset. The range is checked only afterwards, against the
 * table of kinds. A failure is reported where it is found and comes back as false or as no value,
 * so callers just pass it on.
 */
#include "tools/asm/operands.h"

#include <array>
#include <string>

#include "tools/asm/text_escapes.h"

namespace qx::assembler {
namespace {

// What each kind of layout-code operand takes: its size, the first value
// past its range, what a message says it needs, and whether a user-area
// field's name may stand for the number. A user-area address is the script's.
struct ItemOperandInfo {
    OperandKind kind;
    std::uint8_t size;
    // Exclusive, and 32 bits wide because 0x10000 does not fit in 16.
    std::uint32_t limit;
    std::string_view needs;  // empty: the script operand's
    bool takes_a_field_name;
};

constexpr std::array<ItemOperandInfo, 5> kItemOperands{{
    {OperandKind::column, 1, 0x100, "a column (0 to 255)", false},
    {OperandKind::byte_value, 1, 0x100, "a byte (0 to 255)", false},
    {OperandKind::number16, 2, 0x10000, "a number (0 to 65535) or a user-area field", true},
    {OperandKind::user_address, 2, kUserAreaEnd, "", true},
    {OperandKind::position, 2, 0x10000, "a label or a number (0 to 65535)", false},
}};

// Stands for a kind without a row above. Its limit of 0 makes read_operand refuse any value.
constexpr ItemOperandInfo kNoOperand{OperandKind::none, 0, 0, "nothing", false};

constexpr const ItemOperandInfo& item_operand(OperandKind kind) {
    for (const ItemOperandInfo& info : kItemOperands)
        if (info.kind == kind) return info;
    return kNoOperand;
}

std::string needs_of(OperandKind kind) {
    const std::string_view needs = item_operand(kind).needs;
    return needs.empty() ? script_operand_needs(script::OperandKind::address) : std::string(needs);
}

// The casts lose nothing only because read_operand has checked the limit first; unchecked, 0x100
// for a column would become 0.
void append_value(OperandKind kind, std::uint32_t value, Chunk& chunk) {
    if (item_operand(kind).size == 1)
        chunk.append_byte(static_cast<std::uint8_t>(value));
    else
        chunk.append_word(static_cast<std::uint16_t>(value));
}

}  // namespace

std::string script_operand_needs(script::OperandKind kind) {
    const script::OperandKindInfo& info = script::operand_kind(kind);
    std::string needs(info.needs);
    switch (info.range_form) {
    case script::RangeForm::none: break;
    case script::RangeForm::decimal:
        needs += " (" + std::to_string(info.first) + " to " + std::to_string(info.last) + ")";
        break;
    case script::RangeForm::hex: needs += " (" + hex(info.first, 4) + " to " + hex(info.last, 4) + ")"; break;
    }
    return needs;
}

std::optional<std::uint32_t> read_address_value(const Token& item, TokenStream& tokens, const OperandContext& context,
                                                const std::string& needs) {
    if (tokens.at_end()) {
        context.diagnostics.error(item.place, needs);
        return std::nullopt;
    }
    const Token& operand = tokens.take();
    // An offset belongs to names only: a sign after a plain number stays in the stream for the
    // caller.
    if (operand.kind == Token::Kind::number) return operand.number;
    if (operand.kind != Token::Kind::name) {
        context.diagnostics.error(operand.place, needs + ", not " + describe(operand));
        return std::nullopt;
    }
    // Without a name table, any name ends in the error below.
    const std::optional<UserAreaField> field =
        context.user_area_names ? context.user_area_names->field(operand.text) : std::nullopt;
    if (!field) {
        context.diagnostics.error(operand.place, needs + "; " + operand.text + " is no user-area field");
        return std::nullopt;
    }
    // Only a sign starts an offset. A bare number after the name is left alone, which lets
    // `defaults FIELD N` read N as its count.
    if (tokens.at_end() || !(is_sign(tokens.peek(), '+') || is_sign(tokens.peek(), '-'))) return field->address;

    const Token& sign = tokens.take();
    if (tokens.at_end() || tokens.peek().kind != Token::Kind::number) {
        context.diagnostics.error(sign.place, operand.text + sign.text + " needs a number after the sign");
        return std::nullopt;
    }
    const Token& offset = tokens.take();
    const std::string written = operand.text + sign.text + offset.text;
    if (sign.text == "+") {
        // The offset must fall inside the field: with an extent of 4, NAME+3 is the last byte and
        // NAME+4 is refused.
        if (offset.number >= field->extent) {
            context.diagnostics.error(offset.place, written + " lies past the end of " + operand.text + " (" +
                                                        std::to_string(field->extent) + " bytes)");
            return std::nullopt;
        }
        return field->address + offset.number;
    }
    // Going down, only address 0 is the bound, so NAME-N may reach into earlier fields. The check
    // also keeps the unsigned subtraction from wrapping: from 0x10, -0x10 gives 0 and -0x11 is
    // refused.
    if (offset.number > field->address) {
        context.diagnostics.error(offset.place, written + " lies below address 0");
        return std::nullopt;
    }
    return field->address - offset.number;
}

bool read_operand(OperandKind kind, const Token& item, TokenStream& tokens, Chunk& chunk,
                  const OperandContext& context) {
    const std::string needs = item.text + " needs " + needs_of(kind);
    if (tokens.at_end()) {
        context.diagnostics.error(item.place, needs);
        return false;
    }
    // Only peeked at, since read_address_value takes it itself. The reference is used again after
    // that call, so taking tokens must not invalidate it.
    const Token& operand = tokens.peek();
    // The label is not looked up here, so an undefined one gives no error at this point.
    if (operand.kind == Token::Kind::name && kind == OperandKind::position) {
        chunk.append_reference({operand.text, operand.place, ReferenceKind::any, item.text});
        tokens.take();
        return true;
    }
    // Must come before read_address_value, which would accept a field name for a column or byte
    // too.
    if (operand.kind != Token::Kind::number &&
        !(operand.kind == Token::Kind::name && item_operand(kind).takes_a_field_name)) {
        context.diagnostics.error(operand.place, needs + ", not " + describe(operand));
        return false;
    }
    const std::optional<std::uint32_t> value = read_address_value(item, tokens, context, needs);
    if (!value) return false;
    // Judges the final value, after any offset has been applied.
    if (*value >= item_operand(kind).limit) {
        const std::string shown =
            operand.kind == Token::Kind::number ? operand.text : operand.text + " (" + hex(*value, 4) + ")";
        context.diagnostics.error(operand.place, needs + "; " + shown + " is out of range");
        return false;
    }
    append_value(kind, *value, chunk);
    return true;
}

}  // namespace qx::assembler
