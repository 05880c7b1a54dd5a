#include "natives/filetools/settings_text.h"

#include <algorithm>
#include <string_view>

#include "data/user_area_data.h"
#include "userarea/image.h"
#include "userarea/label_table.h"

namespace qx::filetools {
namespace {

// The first entry that whole-area mode writes: LGLDRV, the 17th.
constexpr std::size_t kFirstSavedEntry = 16;
constexpr std::uint16_t kColorTableLength = 24;

// The image buffer seen by user-area address; every read is checked.
class ImageReader {
public:
    explicit ImageReader(std::span<const std::uint8_t> image) : image_(image) {}

    static std::size_t position(std::uint16_t address) {
        return userarea::image_offset(userarea::UserAddress{address}).value;
    }
    bool holds(std::uint16_t address, std::size_t length) const { return position(address) + length <= image_.size(); }
    // The bytes from `address` on; empty when they are not all held.
    std::span<const std::uint8_t> bytes(std::uint16_t address, std::size_t length) const {
        if (!holds(address, length)) return {};
        return image_.subspan(position(address), length);
    }
    std::uint8_t at(std::uint16_t address) const { return image_[position(address)]; }

private:
    std::span<const std::uint8_t> image_;
};

SaveStatus status_of(const PatchTextWriter& writer) {
    return writer.failed() ? SaveStatus::write_failed : SaveStatus::written;
}

// The walk of the function-key table. Each step reads at least one byte, so
// a chain of links that comes round again is cut off once it has read as
// many bytes as the buffer holds.
SaveStatus write_key_table(PatchTextWriter& writer, const ImageReader& image, std::size_t image_size) {
    std::uint16_t address = userarea::label::FUNTBL;
    std::size_t walked = 0;
    bool first_line = true;
    bool line_open = false;  // a link's address line waits for its bytes
    // One line: the first begins "FUNTBL=", later ones are continuations.
    const auto write_line = [&](std::span<const std::uint8_t> bytes) {
        if (!line_open) writer.line_start(first_line ? std::string_view("FUNTBL") : std::string_view{});
        first_line = false;
        line_open = false;
        writer.bytes(bytes);
        writer.line_end();
        walked += bytes.size();
    };
    for (;;) {
        if (writer.failed()) return SaveStatus::write_failed;
        if (walked > image_size || !image.holds(address, 1)) return SaveStatus::outside_image;
        if (image.at(address) == 0) {
            // The end of a part: 00 and the link to the next, on one line.
            const std::span<const std::uint8_t> end = image.bytes(address, 3);
            if (end.empty()) return SaveStatus::outside_image;
            write_line(end);
            const auto link = static_cast<std::uint16_t>(end[1] | end[2] << 8);
            if (link == 0) return status_of(writer);
            writer.address_line_start(link);
            line_open = true;
            address = link;
            continue;
        }
        // An entry: the key sequence and its translation, each a counted
        // string on a line of its own.
        for (int part = 0; part < 2; ++part) {
            if (!image.holds(address, 1)) return SaveStatus::outside_image;
            const std::span<const std::uint8_t> counted = image.bytes(address, 1u + image.at(address));
            if (counted.empty()) return SaveStatus::outside_image;
            write_line(counted);
            address = static_cast<std::uint16_t>(address + counted.size());
        }
    }
}

// The label count with its addresses on one line, then each label line up
// to and with its terminating 0, 32 bytes a line.
SaveStatus write_key_labels(PatchTextWriter& writer, const ImageReader& image) {
    const std::uint16_t labels = userarea::label::FUNLAB;
    const std::uint8_t count = image.at(labels);
    const std::span<const std::uint8_t> list = image.bytes(labels, 1u + 2u * count);
    if (list.empty()) return SaveStatus::outside_image;
    writer.line_start(std::string_view("FUNLAB"));
    writer.bytes(list);
    writer.line_end();
    for (std::size_t i = 0; i < count; ++i) {
        const auto address = static_cast<std::uint16_t>(list[1 + 2 * i] | list[2 + 2 * i] << 8);
        std::size_t length = 0;
        for (;;) {
            if (!image.holds(address, length + 1)) return SaveStatus::outside_image;
            if (image.at(static_cast<std::uint16_t>(address + length++)) == 0) break;
        }
        writer.address_line_start(address);
        writer.broken_bytes(image.bytes(address, length));
        if (writer.failed()) return SaveStatus::write_failed;
    }
    return status_of(writer);
}

}  // namespace

SaveStatus write_function_keys(PatchTextWriter& writer, std::span<const std::uint8_t> image) {
    const ImageReader reader(image);
    writer.line_start(std::string_view("FUNDLY"));
    writer.byte(reader.at(userarea::label::FUNDLY));
    writer.line_end();
    const SaveStatus table = write_key_table(writer, reader, image.size());
    if (table != SaveStatus::written) return table;
    return write_key_labels(writer, reader);
}

SaveStatus write_colors(PatchTextWriter& writer, std::span<const std::uint8_t> image) {
    writer.line_start(std::string_view("VCOLOR"));
    writer.bytes(ImageReader(image).bytes(userarea::label::VCOLOR, kColorTableLength));
    writer.line_end();
    return status_of(writer);
}

SaveStatus write_item(PatchTextWriter& writer, std::span<const std::uint8_t> name, std::uint16_t address,
                      std::span<const std::uint8_t> image) {
    if (address >= userarea::kCopyEnd) return SaveStatus::past_user_area;
    const std::span<const std::uint8_t> bytes = ImageReader(image).bytes(address, userarea::item_extent(address));
    if (bytes.empty()) return SaveStatus::outside_image;
    writer.line_start(name);
    writer.broken_bytes(bytes);
    return status_of(writer);
}

namespace {

// Whether the item at `address` holds the built-in copy's bytes.
bool holds_default(std::uint16_t address, std::span<const std::uint8_t> image) {
    if (address < userarea::kCopyFirst || address >= userarea::kCopyEnd) return false;
    const std::uint16_t extent = userarea::item_extent(address);
    const std::span<const std::uint8_t> bytes = ImageReader(image).bytes(address, extent);
    if (bytes.size() != extent) return false;
    const auto copy = std::span<const std::uint8_t>(userarea::kDefaultCopy).subspan(address - userarea::kCopyFirst);
    return copy.size() >= extent && std::equal(bytes.begin(), bytes.end(), copy.begin());
}

SaveStatus write_entries(PatchTextWriter& writer, std::span<const std::uint8_t> image, bool changed_only) {
    for (std::size_t i = kFirstSavedEntry; i < userarea::kLabelTable.size(); ++i) {
        const userarea::LabelEntry& entry = userarea::kLabelTable[i];
        if (entry.name.empty()) continue;  // unnamed: its bytes are not written
        if (changed_only && holds_default(entry.value, image)) continue;
        const std::span<const std::uint8_t> name(reinterpret_cast<const std::uint8_t*>(entry.name.data()),
                                                 entry.name.size());
        const SaveStatus status = write_item(writer, name, entry.value, image);
        if (status != SaveStatus::written) return status;
    }
    return SaveStatus::written;
}

}  // namespace

SaveStatus write_whole_area(PatchTextWriter& writer, std::span<const std::uint8_t> image) {
    return write_entries(writer, image, false);
}

SaveStatus write_changed_items(PatchTextWriter& writer, std::span<const std::uint8_t> image) {
    return write_entries(writer, image, true);
}

}  // namespace qx::filetools
