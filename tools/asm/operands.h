// Reading the operands of coded items and the values of raw items.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "tools/asm/data_model.h"
#include "tools/asm/item_tables.h"
#include "tools/asm/token_stream.h"

namespace qx::assembler {

// The user-area addresses the image buffer holds: 0x0000 to 0x0E7F.
inline constexpr std::uint32_t kUserAreaEnd = 0x0E80;

// Names that an address operand may give instead of a number (the user
// area's label table).
class UserAreaNames {
public:
    virtual ~UserAreaNames() = default;
    virtual std::optional<std::uint16_t> address_of(std::string_view name) const = 0;
};

struct OperandContext {
    const UserAreaNames* user_area_names = nullptr;  // none: addresses are numbers only
    Diagnostics& diagnostics;
};

// Takes the operand of kind `kind` that `item` needs from `tokens` and
// appends its bytes to `chunk`. A missing or unfitting operand is reported
// at the item's line and gives false.
bool read_operand(OperandKind kind, const Token& item, TokenStream& tokens, Chunk& chunk,
                  const OperandContext& context);

}  // namespace qx::assembler
