// The screen-text printer and its layout codes.
#include "console/console.h"
#include "userarea/stamps.h"

namespace qx::console {
namespace {

enum LayoutCode : std::uint8_t {
    kPadTo = 0x01,
    kHexNumber = 0x03,
    kDotsTo = 0x04,
    kCharValue = 0x05,
    kOnOff = 0x06,
    kByteValue = 0x0B,
    kWordValue = 0x0E,
    kOnOff90 = 0x0F,
    kOnOff0C = 0x10,
    kResume = 0x11,
    kFileNameValue = 0x12,
    kSkipIfKey = 0x13,
    kFileTypeValue = 0x14,
    kBitValue = 0x15,
    kOnOff01 = 0x16,
};

// How many operand bytes follow each layout code; -1 for a plain byte.
constexpr int operand_bytes(std::uint8_t code) {
    switch (code) {
    case kPadTo:
    case kDotsTo:
        return 1;
    case kHexNumber:
    case kCharValue:
    case kOnOff:
    case kByteValue:
    case kWordValue:
    case kOnOff90:
    case kOnOff0C:
    case kFileNameValue:
    case kFileTypeValue:
    case kOnOff01:
        return 2;
    case kBitValue:
        return 3;
    case kResume:
    case kSkipIfKey:
        return 0;
    default:
        return -1;
    }
}

constexpr int kValueWidth = 5;
constexpr int kFileNameWidth = 14;
constexpr int kFcbNameLength = 12;

}  // namespace

void Console::print(std::uint16_t data_position) {
    const std::span<const std::uint8_t> space = data_.data_space;
    print_text(data_position < space.size() ? space.subspan(data_position) : std::span<const std::uint8_t>{});
}

std::uint8_t Console::image_byte(std::uint32_t address) const {
    // Bytes that the image buffer does not hold read as 0.
    const std::uint32_t index = address + userarea::kImageOffset;
    return index < data_.image.size() ? data_.image[index] : 0;
}

void Console::fill_to(std::uint8_t column, std::uint8_t fill) {
    while (state_.output_column < column) character_output(fill);
}

void Console::print_word_value(bool on) { print(on ? data_.on_word : data_.off_word); }

void Console::print_padded(int printed, int width) {
    for (; printed < width; ++printed) character_output(' ');
}

void Console::print_text(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && bytes[i] != 0) {
        const std::uint8_t code = bytes[i++];
        const int operands = operand_bytes(code);
        if (operands < 0) {
            character_output(code);
            continue;
        }
        if (bytes.size() - i < static_cast<std::size_t>(operands)) break;  // cut off: the text ends
        const std::uint8_t first = operands > 0 ? bytes[i] : 0;
        const std::uint16_t word =
            operands >= 2 ? static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8) : 0;
        i += static_cast<std::size_t>(operands);
        switch (code) {
        case kPadTo:
            fill_to(first, ' ');
            break;
        case kDotsTo:
            fill_to(first, '.');
            break;
        case kHexNumber:
            hex_byte(static_cast<std::uint8_t>(word >> 8));
            hex_byte(static_cast<std::uint8_t>(word));
            character_output(' ');
            break;
        case kCharValue: {
            const std::uint8_t b = image_byte(word);
            if (b < 0x20) {
                character_output('^');
                character_output(static_cast<std::uint8_t>(b + 0x40));
                character_output(' ');
            } else if (b < 0x7F) {
                character_output('"');
                character_output(b);
                character_output('"');
            } else {
                hex_byte(b);
                character_output(' ');
            }
            break;
        }
        case kOnOff:
            print_word_value(image_byte(word) != 0x00);
            break;
        case kOnOff90:
            print_word_value(image_byte(word) != 0x90);
            break;
        case kOnOff0C:
            print_word_value(image_byte(word) != 0x0C);
            break;
        case kOnOff01:
            print_word_value(image_byte(word) != 0x01);
            break;
        case kBitValue: {
            const std::uint16_t address = static_cast<std::uint16_t>(bytes[i - 2] | bytes[i - 1] << 8);
            print_word_value((image_byte(address) & first) != 0);
            break;
        }
        case kByteValue:
            print_padded(decimal(image_byte(word)), kValueWidth);
            break;
        case kWordValue:
            print_padded(decimal(static_cast<std::uint16_t>(image_byte(word) | image_byte(word + 1u) << 8)),
                         kValueWidth);
            break;
        case kFileNameValue: {
            int printed = 0;
            const std::uint8_t drive = image_byte(word);
            if (drive != 0) {
                character_output(static_cast<std::uint8_t>(drive + 0x40));
                character_output(':');
                printed += 2;
            }
            for (std::uint32_t k = 1; k <= 8; ++k) {
                const std::uint8_t c = image_byte(word + k);
                if (c == ' ') continue;
                character_output(c);
                ++printed;
            }
            if (image_byte(word + 9u) != ' ') {
                character_output('.');
                ++printed;
                for (std::uint32_t k = 9; k < kFcbNameLength; ++k) {
                    const std::uint8_t c = image_byte(word + k);
                    if (c == ' ') continue;
                    character_output(c);
                    ++printed;
                }
            }
            print_padded(printed, kFileNameWidth);
            break;
        }
        case kFileTypeValue:
            for (std::uint32_t k = 0; k < 3; ++k) character_output(image_byte(word + k));
            character_output(' ');
            character_output(' ');
            break;
        case kSkipIfKey:
            state_.output_suppressed = key_waiting();
            break;
        case kResume:
            state_.output_suppressed = false;
            break;
        default:
            break;
        }
    }
    state_.output_suppressed = false;
}

}  // namespace qx::console
