// Reading the operands of coded items and the values of raw items.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/operand_kinds.h"
#include "tools/asm/data_model.h"
#include "tools/asm/item_tables.h"
#include "tools/asm/token_stream.h"

namespace qx::assembler {

// The user-area addresses the image buffer holds: 0x0000 to 0x0E7F.
using script::kUserAreaEnd;

// A named field of the user area: its address and its extent, the bytes up
// to the next entry of the label table.
struct UserAreaField {
    std::uint16_t address;
    std::uint16_t extent;
};

// Names that an address operand may give instead of a number (the user
// area's label table).
class UserAreaNames {
public:
    virtual ~UserAreaNames() = default;
    virtual std::optional<UserAreaField> field(std::string_view name) const = 0;
    // The `count` default bytes of the built-in copy from `address` on; none
    // when the copy does not hold all of them.
    virtual std::optional<std::vector<std::uint8_t>> default_bytes(std::uint32_t address,
                                                                   std::uint32_t count) const = 0;
};

struct OperandContext {
    const UserAreaNames* user_area_names = nullptr;  // none: addresses are numbers only
    Diagnostics& diagnostics;
};

// What an operand of a script kind must be, with its range where it has one:
// "a user-area address (0x0000 to 0x0E7F)".
std::string script_operand_needs(script::OperandKind kind);

// Takes the operand of kind `kind` that `item` needs from `tokens` and
// appends its bytes to `chunk`. A missing or unfitting operand is reported
// at the item's line and gives false.
bool read_operand(OperandKind kind, const Token& item, TokenStream& tokens, Chunk& chunk,
                  const OperandContext& context);

// Takes an address from `tokens`: a number, or a field name with an optional
// offset, NAME+N (within the field) or NAME-N. `needs` says what `item`
// needs, for the messages. The value is not checked against any range.
std::optional<std::uint32_t> read_address_value(const Token& item, TokenStream& tokens, const OperandContext& context,
                                                const std::string& needs);

}  // namespace qx::assembler
