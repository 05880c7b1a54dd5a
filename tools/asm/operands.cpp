#include "tools/asm/operands.h"

#include <string>

#include "tools/asm/text_escapes.h"

namespace qx::assembler {
namespace {

std::string_view what_is_needed(OperandKind kind) {
    switch (kind) {
        case OperandKind::column: return "a column (0 to 255)";
        case OperandKind::byte_value: return "a byte (0 to 255)";
        case OperandKind::number16: return "a number (0 to 65535)";
        case OperandKind::user_address: return "a user-area address (0x0000 to 0x0E7F)";
        case OperandKind::position: return "a label or a number (0 to 65535)";
        case OperandKind::none: break;
    }
    return "nothing";
}

bool takes_a_name(OperandKind kind) { return kind == OperandKind::user_address || kind == OperandKind::position; }

std::uint32_t limit_of(OperandKind kind) {
    switch (kind) {
        case OperandKind::column:
        case OperandKind::byte_value: return 0x100;
        case OperandKind::user_address: return kUserAreaEnd;
        case OperandKind::number16:
        case OperandKind::position:
        case OperandKind::none: break;
    }
    return 0x10000;
}

void append_value(OperandKind kind, std::uint32_t value, Chunk& chunk) {
    if (kind == OperandKind::column || kind == OperandKind::byte_value)
        chunk.append_byte(static_cast<std::uint8_t>(value));
    else
        chunk.append_word(static_cast<std::uint16_t>(value));
}

}  // namespace

bool read_operand(OperandKind kind, const Token& item, TokenStream& tokens, Chunk& chunk,
                  const OperandContext& context) {
    const std::string needs = item.text + " needs " + std::string(what_is_needed(kind));
    if (tokens.at_end()) {
        context.diagnostics.error(item.place, needs);
        return false;
    }
    const Token& operand = tokens.take();
    if (operand.kind == Token::Kind::number) {
        if (operand.number >= limit_of(kind)) {
            context.diagnostics.error(operand.place, needs + "; " + operand.text + " is out of range");
            return false;
        }
        append_value(kind, operand.number, chunk);
        return true;
    }
    if (operand.kind == Token::Kind::name && takes_a_name(kind)) {
        if (kind == OperandKind::position) {
            chunk.append_reference({operand.text, operand.place});
            return true;
        }
        const std::optional<std::uint16_t> address =
            context.user_area_names ? context.user_area_names->address_of(operand.text) : std::nullopt;
        if (!address) {
            context.diagnostics.error(operand.place, needs + "; " + operand.text + " is no user-area label");
            return false;
        }
        if (*address >= kUserAreaEnd) {
            context.diagnostics.error(operand.place, needs + "; " + operand.text + " is " + hex(*address, 4) +
                                                         ", past the image buffer");
            return false;
        }
        chunk.append_word(*address);
        return true;
    }
    context.diagnostics.error(operand.place, needs + ", not " + describe(operand));
    return false;
}

}  // namespace qx::assembler
