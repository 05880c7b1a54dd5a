// A synthetic program file of the word processor: a 512-byte MZ header,
// then the code image, where user-area address A lies at file offset
// A + 0x200. The image holds the installer's own user-area content at its
// addresses and a fixed filler everywhere else, so equal sizes give equal files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qx::sample {

inline constexpr std::size_t kHeaderSize = 0x200;
// The records that the installer reads: the header and the user area up to 0x0E7F.
inline constexpr std::size_t kSmallestProgramFile = 4224;
inline constexpr std::size_t kLargestProgramFile = 0x40000000;  // 1 GiB
// The part that DOS loads (the header and the code image); bytes past it are
// overlay data that the program reads itself, as in a large program file.
inline constexpr std::size_t kLargestLoadModule = kHeaderSize + 0xF000;
inline constexpr std::size_t kDefaultProgramFile = 24576;

// The MZ header of a file of `file_size` bytes with no relocations, entered
// at 0000:0100, its stack placed after the code image. A file larger than
// kLargestLoadModule carries the rest as overlay data after the load module.
void write_mz_header(std::span<std::uint8_t, kHeaderSize> header, std::size_t file_size);

// Fills the code image: the filler, then the user-area content at its addresses.
void lay_out_code_image(std::span<std::uint8_t> image);

// The whole file; `file_size` from kSmallestProgramFile to kLargestProgramFile.
std::vector<std::uint8_t> make_program_file(std::size_t file_size);

}  // namespace qx::sample
