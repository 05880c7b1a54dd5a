// What the setting editors share: their fields in the image buffer, the
// press-a-key wait after a message, the typed file type, and printing stored
// bytes and on/off words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/console.h"
#include "script/machine.h"

namespace qx::editors {

// The image buffer, whose byte A + 0x200 holds user-area address A.
std::span<std::uint8_t> image_buffer(script::Machine& m);

// The `size` bytes of the field at the patch pointer. A field that the image
// buffer does not hold whole leaves the installation in doubt: the run is
// cancelled.
std::span<std::uint8_t> field_at_patch_pointer(script::Machine& m, std::size_t size);

// The `size` bytes of the field at user-area address `address`.
std::span<std::uint8_t> user_field(script::Machine& m, std::uint16_t address, std::size_t size);

// Prints the press-a-key prompt and waits for a key (^C and ^X act there; an
// extended key is taken whole).
void press_a_key(console::Console& console);

using FileType = std::array<std::uint8_t, 3>;

// Reads a file type: a line of at most 3 characters, capitalised and padded
// with blanks. None for an empty line.
std::optional<FileType> read_file_type(console::Console& console);

// Prints stored bytes as they are, one character each.
void print_bytes(console::Console& console, std::span<const std::uint8_t> bytes);

// "ON   " or "OFF  ".
void print_on_off(console::Console& console, bool on);

}  // namespace qx::editors
