/*
 * Gives the setting editors writable views of their fields and the small console exchanges they
 * share. The views own no bytes: what an editor writes through one changes the machine's image
 * directly.
 */
#include "natives/editors/editor_support.h"

#include "console/text_utils.h"
#include "data/data_space.h"
#include "userarea/image.h"

namespace qx::editors {

std::span<std::uint8_t> image_buffer(script::Machine& m) { return m.image(); }

std::span<std::uint8_t> field_at_patch_pointer(script::Machine& m, std::size_t size) {
    const std::span<std::uint8_t> image = image_buffer(m);
    const std::size_t start = m.patch_pointer().value;
    // A field that ends exactly at the end of the image passes. The test must come first, since
    // subspan requires a range inside the image.
    if (start + size > image.size()) m.cancel();
    return image.subspan(start, size);
}

std::span<std::uint8_t> user_field(script::Machine& m, std::uint16_t address, std::size_t size) {
    // The image must hold at least `size` bytes from `address` on, as first() requires.
    return m.image_from(userarea::UserAddress{address}).first(size);
}

void press_a_key(console::Console& console) {
    console.print(data::pos::editor_press_a_key);
    const std::uint8_t key = console.read_command_key();
    console.drop_scan_code(key);
}

std::optional<FileType> read_file_type(console::Console& console) {
    const int length = console.line_input(3);
    if (length == 0) return std::nullopt;
    // Starting from blanks pads a short type: "c" becomes "C" and two blanks.
    FileType type{' ', ' ', ' '};
    const std::span<const std::uint8_t> typed = console.line().typed();
    for (std::size_t i = 0; i < typed.size() && i < type.size(); ++i) type[i] = console::capitalise(typed[i]);
    return type;
}

void print_bytes(console::Console& console, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t c : bytes) console.character_output(c);
}

void print_on_off(console::Console& console, bool on) { console.print(on ? data::pos::on_word : data::pos::off_word); }

}  // namespace qx::editors
