// What the settings file writer writes: the function keys, the colours, an
// item, and the whole user area, as patch-file text. The image buffer is
// only read, and never outside its bounds.
#pragma once

#include <cstdint>
#include <span>

#include "natives/filetools/patch_writer.h"

namespace qx::filetools {

enum class SaveStatus : std::uint8_t {
    written,
    write_failed,    // a record could not be written
    outside_image,   // a link or label-line address leads outside the image buffer, or the table never ends
    past_user_area,  // an item at or past 0x0E4A, the end of the user area
};

// FUNDLY, the function-key table walked part by part along its links, the
// FUNLAB count and addresses, and each label line.
SaveStatus write_function_keys(PatchTextWriter& writer, std::span<const std::uint8_t> image);

// VCOLOR's 24 bytes on one line.
SaveStatus write_colors(PatchTextWriter& writer, std::span<const std::uint8_t> image);

// `name` "=" and the item's bytes, from `address` to the next higher value
// of the label table or 0x0E4A, 32 a line.
SaveStatus write_item(PatchTextWriter& writer, std::span<const std::uint8_t> name, std::uint16_t address,
                      std::span<const std::uint8_t> image);

// Every named entry of the label table from LGLDRV on, in table order.
SaveStatus write_whole_area(PatchTextWriter& writer, std::span<const std::uint8_t> image);

// The entries of write_whole_area whose bytes differ from the installer's
// built-in copy of the user area: applied to a program file with the default
// settings, the text gives this image's bytes in every item it writes.
SaveStatus write_changed_items(PatchTextWriter& writer, std::span<const std::uint8_t> image);

}  // namespace qx::filetools
