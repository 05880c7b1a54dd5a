// The image buffer's two ways of naming a byte: a user-area address, as the
// menu script and the label table name settings, and an offset into the
// image buffer, as the patch pointer holds it. They are distinct types, so
// that one is never taken for the other; address A is offset A + 0x200.
#pragma once

#include <cstdint>
#include <span>

#include "userarea/stamps.h"

namespace qx::userarea {

// The image buffer: the program file's first 33 records of 128 bytes.
inline constexpr int kImageSize = 33 * 128;

struct UserAddress {
    std::uint16_t value = 0;
    constexpr bool operator==(const UserAddress&) const = default;
};

struct ImageOffset {
    std::uint16_t value = 0;
    constexpr bool operator==(const ImageOffset&) const = default;
};

// Both wrap at 65536, as the 16-bit registers that held them did.
constexpr ImageOffset image_offset(UserAddress address) {
    return {static_cast<std::uint16_t>(address.value + kImageOffset)};
}
constexpr UserAddress user_address(ImageOffset offset) {
    return {static_cast<std::uint16_t>(offset.value - kImageOffset)};
}

// The image buffer from user-area address `address` + `plus` on (the sum
// does not wrap); empty where the buffer does not hold that byte.
template <typename Byte>
constexpr std::span<Byte> image_from(std::span<Byte> image, UserAddress address, std::uint32_t plus = 0) {
    const std::uint32_t index = std::uint32_t{address.value} + plus + kImageOffset;
    if (index >= image.size()) return {};
    return image.subspan(index);
}

// The byte of user-area address `address` + `plus`, or 0 where the image
// buffer does not hold it.
constexpr std::uint8_t user_area_byte(std::span<const std::uint8_t> image, UserAddress address,
                                      std::uint32_t plus = 0) {
    const std::span<const std::uint8_t> at = image_from(image, address, plus);
    return at.empty() ? 0 : at[0];
}

}  // namespace qx::userarea
