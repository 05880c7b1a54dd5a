#include "tools/sample/program_file.h"

#include <algorithm>

#include "data/user_area_data.h"

namespace qx::sample {
namespace {

constexpr std::size_t kPageSize = 512;
constexpr std::size_t kParagraphSize = 16;
constexpr std::uint16_t kStackParagraphs = 0x0100;  // the minimum allocation: room for the stack
constexpr std::uint16_t kStackPointer = kStackParagraphs * kParagraphSize;
constexpr std::uint16_t kMostParagraphs = 0xFFFF;
constexpr std::uint16_t kEntryOffset = 0x0100;
constexpr std::uint16_t kRelocationTableOffset = 0x001C;

void put_word(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFFu);
    bytes[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFFu);
}

// A fixed byte for every offset of the code image (a hash of the offset):
// varied like code, never all zeros, and the same in every file.
std::uint8_t filler_byte(std::size_t offset) {
    auto x = static_cast<std::uint32_t>(offset) * 0x9E3779B1u + 0x7F4A7C15u;
    x ^= x >> 15;
    x *= 0x85EBCA77u;
    x ^= x >> 13;
    return static_cast<std::uint8_t>(x >> 24);
}

// The user area as the installer's built-in copy has it: the default
// settings from UDATE (0x0117) to 0x0E49, stamps included. The program's
// entry slots below UDATE keep the filler, as the installer never writes them.
void lay_out_user_area(std::span<std::uint8_t> image) {
    const auto defaults = std::span(userarea::kDefaultCopy).subspan(userarea::label::UDATE - userarea::kCopyFirst);
    std::copy(defaults.begin(), defaults.end(), image.begin() + userarea::label::UDATE);
}

}  // namespace

void write_mz_header(std::span<std::uint8_t, kHeaderSize> header, std::size_t file_size) {
    file_size = std::min(file_size, kLargestLoadModule);
    const std::size_t image_paragraphs = (file_size - kHeaderSize + kParagraphSize - 1) / kParagraphSize;
    std::fill(header.begin(), header.end(), std::uint8_t{0});
    header[0] = 'M';
    header[1] = 'Z';
    put_word(header, 0x02, file_size % kPageSize);                    // bytes in the last page (0: a whole page)
    put_word(header, 0x04, (file_size + kPageSize - 1) / kPageSize);  // pages in the file
    put_word(header, 0x06, 0);                                        // relocations
    put_word(header, 0x08, kHeaderSize / kParagraphSize);             // header size in paragraphs
    put_word(header, 0x0A, kStackParagraphs);                         // minimum extra paragraphs
    put_word(header, 0x0C, kMostParagraphs);                          // maximum extra paragraphs
    put_word(header, 0x0E, image_paragraphs);                         // SS, after the image
    put_word(header, 0x10, kStackPointer);                            // SP
    put_word(header, 0x12, 0);                                        // checksum
    put_word(header, 0x14, kEntryOffset);                             // IP
    put_word(header, 0x16, 0);                                        // CS
    put_word(header, 0x18, kRelocationTableOffset);                   // relocation table
    put_word(header, 0x1A, 0);                                        // overlay number
}

void lay_out_code_image(std::span<std::uint8_t> image) {
    for (std::size_t offset = 0; offset < image.size(); ++offset) image[offset] = filler_byte(offset);
    lay_out_user_area(image);
}

std::vector<std::uint8_t> make_program_file(std::size_t file_size) {
    std::vector<std::uint8_t> file(file_size);
    write_mz_header(std::span(file).first<kHeaderSize>(), file_size);
    lay_out_code_image(std::span(file).subspan(kHeaderSize));
    return file;
}

}  // namespace qx::sample
