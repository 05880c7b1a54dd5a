// The screen-text printer and its layout codes.
#include <functional>

#include "console/console.h"
#include "console/screen_text_codes.h"
#include "platform/fcb.h"
#include "userarea/image.h"

namespace qx::console {
namespace {

// 65535, the largest word, takes five places; a drive letter, colon, eight-character name, dot and
// three-character type take 14.
constexpr int kValueWidth = 5;
constexpr int kFileNameWidth = 14;

}  // namespace

// A position outside the data space prints as an empty text.
void Console::print(std::uint16_t data_position) {
    const std::span<const std::uint8_t> space = data_.data_space;
    print_text(data_position < space.size() ? space.subspan(data_position) : std::span<const std::uint8_t>{});
}

std::span<const std::uint8_t> Console::plan_of(std::span<const std::uint8_t> text) const {
    // A text of the data space runs to the data space's end.
    const std::span<const std::uint8_t> space = data_.data_space;
    // std::less gives a defined order even for pointers into different buffers, which a plain <
    // does not.
    if (data_.plans == nullptr || text.empty() || text.data() + text.size() != space.data() + space.size() ||
        std::less<>{}(text.data(), space.data()))
        return {};
    const auto position = static_cast<std::size_t>(text.data() - space.data());
    // Plans are looked up by a 16-bit position; a larger one would be cut down to that of another
    // text.
    if (position > 0xFFFF) return {};
    return data_.plans->plan(space, data_.words, static_cast<std::uint16_t>(position));
}

// The kind of a step fixes how far to advance: a glyph step with count 5 has two bytes of header
// and 10 of cells, and moves on by 12. The loop ends at a step of no listed kind or at a cut-off
// code, not at the span's size, so a plan needs its end step.
void Console::print_plan(std::span<const std::uint8_t> plan, std::span<const std::uint8_t> text) {
    const std::uint8_t* step = plan.data();
    bool going = true;
    while (going) {
        switch (step[0]) {
        case plan_step::kGlyphs:
            glyph_cells(std::span(step + 2, std::size_t{step[1]} * 2));
            step += 2 + std::size_t{step[1]} * 2;
            break;
        case plan_step::kNewLine:
            newline();
            ++step;
            break;
        case plan_step::kPad:
            fill_to(step[1], step[2]);
            step += 3;
            break;
        case plan_step::kCode:
            // The step holds the code's position in the text, low byte first: 0x34 0x12 is 0x1234.
            // The position returned is only tested for presence, as the plan itself says what
            // comes next.
            going = print_code(text, static_cast<std::size_t>(step[1] | step[2] << 8)).has_value();
            step += 3;
            break;
        default: going = false; break;
        }
    }
    state_.output_suppressed = false;
}

std::uint8_t Console::image_byte(std::uint16_t address, std::uint32_t plus) const {
    // Bytes that the image buffer does not hold read as 0.
    return userarea::user_area_byte(data_.image, userarea::UserAddress{address}, plus);
}

void Console::fill_to(std::uint8_t column, std::uint8_t fill) {
    if (state_.output_column < column) repeated_character(fill, column - state_.output_column);
}

// Both words are screen texts of their own, so print also clears output_suppressed after either of
// them.
void Console::print_word_value(bool on) { print(on ? data_.on_word : data_.off_word); }

void Console::print_padded(int printed, int width) {
    if (printed < width) repeated_character(' ', width - printed);
}

void Console::print_text(std::span<const std::uint8_t> bytes) {
    if (const std::span<const std::uint8_t> plan = plan_of(bytes); !plan.empty()) {
        print_plan(plan, bytes);
        return;
    }
    std::size_t i = 0;
    while (i < bytes.size() && bytes[i] != 0) {
        if (is_plain_character(bytes[i])) {
            std::size_t end = i + 1;
            while (end < bytes.size() && is_plain_character(bytes[end])) ++end;
            plain_characters(bytes.subspan(i, end - i));
            i = end;
            continue;
        }
        const std::optional<std::size_t> next = print_code(bytes, i);
        if (!next) break;
        i = *next;
    }
    state_.output_suppressed = false;
}

// Returns the position after the code and its operands, where print_text goes on. A negative entry
// in the operand table marks a byte that is no layout code, and character_output takes it.
std::optional<std::size_t> Console::print_code(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::size_t i = at;
    const std::uint8_t code = bytes[i++];
    const int operands = kLayoutOperandBytes[code];
    if (operands < 0) {
        character_output(code);
        return i;
    }
    if (bytes.size() - i < static_cast<std::size_t>(operands)) return std::nullopt;  // cut off: the text ends
    const std::uint8_t first = operands > 0 ? bytes[i] : 0;
    const std::uint16_t word = operands >= 2 ? static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8) : 0;
    i += static_cast<std::size_t>(operands);
    switch (code) {
    case layout::PADTO: fill_to(first, ' '); break;
    case layout::DOTSTO: fill_to(first, '.'); break;
    // Prints the operand itself, not a value from the image: the bytes 0x34 0x12 give "1234" and a
    // blank.
    case layout::HEXNUM:
        hex_byte(static_cast<std::uint8_t>(word >> 8));
        hex_byte(static_cast<std::uint8_t>(word));
        character_output(' ');
        break;
    // Each form takes three places: 0x03 prints ^C and a blank, 0x41 prints an A in quotes, 0x7F
    // prints 7F and a blank.
    case layout::CHARVAL: {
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
    // Each of these four codes has one byte value that counts as off; the other values print the
    // ON word.
    case layout::ONOFF: print_word_value(image_byte(word) != 0x00); break;
    case layout::ONOFF90: print_word_value(image_byte(word) != 0x90); break;
    case layout::ONOFF0C: print_word_value(image_byte(word) != 0x0C); break;
    case layout::ONOFF01: print_word_value(image_byte(word) != 0x01); break;
    case layout::BITVAL: {
        // The first operand is the bit mask and the last two are the address, so `word` does not
        // serve here. Mask 0x04 on a byte of 0x06 prints the ON word.
        const std::uint16_t address = static_cast<std::uint16_t>(bytes[i - 2] | bytes[i - 1] << 8);
        print_word_value((image_byte(address) & first) != 0);
        break;
    }
    case layout::BYTEVAL: print_padded(decimal(image_byte(word)), kValueWidth); break;
    case layout::WORDVAL:
        print_padded(decimal(static_cast<std::uint16_t>(image_byte(word) | image_byte(word, 1u) << 8)), kValueWidth);
        break;
    case layout::FNAMEVAL: {
        platform::FcbFileName name;
        // The name lies in the image as in an FCB: drive at offset 0, name from 1, type from 9.
        name.drive = image_byte(word);
        for (std::uint32_t k = 0; k < name.name.size(); ++k) name.name[k] = image_byte(word, 1 + k);
        for (std::uint32_t k = 0; k < name.type.size(); ++k) name.type[k] = image_byte(word, 9 + k);
        const int printed = platform::show_file_name(name, true, [this](std::uint8_t c) { character_output(c); });
        print_padded(printed, kFileNameWidth);
        break;
    }
    case layout::FTYPEVAL:
        for (std::uint32_t k = 0; k < 3; ++k) character_output(image_byte(word, k));
        character_output(' ');
        character_output(' ');
        break;
    // Suppression lasts until RESUME, an ON or OFF value, or the end of the text; the column goes
    // on counting meanwhile.
    case layout::SKIPIFKEY: state_.output_suppressed = key_waiting(); break;
    case layout::RESUME: state_.output_suppressed = false; break;
    default: break;
    }
    return i;
}

}  // namespace qx::console
