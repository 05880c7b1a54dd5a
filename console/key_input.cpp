// Single-key reads, with the two abort keys.
#include "console/abort_keys.h"
#include "console/console.h"
#include "console/text_utils.h"

namespace qx::console {

std::uint8_t Console::read_key() {
    // A key that key_waiting has taken from DOS is handed out first and cleared, so that it is
    // neither lost nor returned twice.
    if (state_.type_ahead != 0) {
        const std::uint8_t key = state_.type_ahead;
        state_.type_ahead = 0;
        return key;
    }
    return pc_.keyboard.dos_read_char();
}

std::uint8_t Console::read_command_key() {
    const std::uint8_t key = read_key();
    if (key == kCancelKey) throw CancelRequested{};
    if (key == kClosingKey) throw ClosingRequested{};
    return key;
}

bool Console::key_waiting() {
    // Polls only when no key is held, as a second poll would overwrite the first key. No key
    // becomes 0, the empty mark.
    if (state_.type_ahead == 0) state_.type_ahead = pc_.keyboard.dos_poll_char().value_or(0);
    return state_.type_ahead != 0;
}

std::uint8_t Console::read_menu_key() {
    const std::uint8_t key = capitalise(read_command_key());
    if (key >= 0x20 && key <= 0x7E) character_output(key);
    return key;
}

bool Console::yes_no() {
    const std::uint8_t key = capitalise(read_command_key());
    drop_scan_code(key);
    const std::span<const std::uint8_t> space = data_.data_space;
    const std::uint8_t yes = data_.answer_letters < space.size() ? space[data_.answer_letters] : 'Y';
    const std::uint8_t no = data_.answer_letters + 1u < space.size() ? space[data_.answer_letters + 1u] : 'N';
    // Any key but the yes letter answers no, and the echo shows the answer, not the key: Q echoes
    // the no letter.
    const bool answer = key == yes;
    character_output(answer ? yes : no);
    return answer;
}

void Console::drop_scan_code(std::uint8_t key) {
    // Uses read_key, not read_command_key: a scan code may equal an abort key's value and must not
    // throw.
    if (key == 0) read_key();
}

}  // namespace qx::console
