// The user-area layout read from the .qxu sources: the label table in table
// order, each entry with the default bytes of the installer's built-in copy
// of the user area, and the copy itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/asm/operands.h"
#include "tools/common/diagnostics.h"

namespace qx::assembler {

// The copy holds the addresses 0x0100 to 0x0E49.
inline constexpr std::uint16_t kCopyFirst = 0x0100;
inline constexpr std::uint16_t kCopyEnd = 0x0E4A;
inline constexpr std::size_t kCopySize = kCopyEnd - kCopyFirst;

struct UserAreaEntry {
    enum class Kind : std::uint8_t {
        value,    // a byte value, not an address (CR, LF, ...)
        field,    // a named field at an address
        unnamed,  // a stretch without a name
    };
    Kind kind = Kind::field;
    std::string name;  // empty for an unnamed entry
    std::uint16_t value = 0;
    std::uint16_t extent = 0;  // a field's bytes up to the next higher entry, at most to 0x0E49
    tools::SourcePlace place;
};

class UserAreaLayout final : public UserAreaNames {
public:
    UserAreaLayout(std::vector<UserAreaEntry> entries, const std::array<std::uint8_t, kCopySize>& copy);

    const std::vector<UserAreaEntry>& entries() const { return entries_; }
    const std::array<std::uint8_t, kCopySize>& copy() const { return copy_; }

    // A named field (value entries are not fields).
    std::optional<UserAreaField> field(std::string_view name) const override;
    std::optional<std::vector<std::uint8_t>> default_bytes(std::uint32_t address, std::uint32_t count) const override;
    // How a listing names an address: NAME or NAME+N of the named field that
    // holds it; empty when none does.
    std::string name_of_address(std::uint32_t address) const;

private:
    std::vector<UserAreaEntry> entries_;
    std::array<std::uint8_t, kCopySize> copy_;
    std::map<std::string, std::size_t, std::less<>> by_name_;
};

struct UserAreaResult {
    std::optional<UserAreaLayout> layout;  // none when there were errors
    std::vector<std::string> errors;       // each "FILE:LINE: error: ..."
};

// Reads the .qxu files in order; together they are one label table.
UserAreaResult read_user_area(std::span<const tools::SourceFile> files);

}  // namespace qx::assembler
