// The disk drive editor: shows the drive list LGLDRV, the fixed drives and
// the removable ones with an asterisk on the default drive, and lets the user
// enter a new list drive by drive. The list stays well formed after every
// drive entered, so that ^X during the entry leaves the drives entered so far.
#include <cstdint>
#include <optional>
#include <span>

#include "data/data_space.h"
#include "data/user_area_data.h"
#include "natives/native_routines.h"
#include "userarea/image.h"

namespace qx::editors {
namespace {

constexpr int kMaxDrives = 16;
constexpr std::uint8_t kFixedBit = 0x80;
constexpr std::uint8_t kLetterBits = 0x7F;
constexpr std::uint8_t kFirstLetter = 'A';
constexpr std::uint8_t kLastLetter = 'P';
constexpr std::uint8_t kReturn = 0x0D;
constexpr std::uint8_t kBlank = ' ';
constexpr std::uint8_t kDefaultMark = '*';

constexpr bool ends_list(std::uint8_t drive) { return (drive & kLetterBits) == 0; }
constexpr bool is_drive_letter(std::uint8_t key) { return key >= kFirstLetter && key <= kLastLetter; }

class DiskDrives {
public:
    explicit DiskDrives(script::Machine& machine)
        : console_(machine.console()),
          // The 16 drives and the zero byte that ends a full list.
          list_(machine.image_from(userarea::UserAddress{userarea::label::LGLDRV}).first(kMaxDrives + 1)) {}

    void run() {
        for (;;) {
            show();
            console_.print(data::pos::drives_change_question);
            if (!console_.yes_no()) return;
            enter_list();
        }
    }

private:
    // The drives of the list, at most 16 whatever the bytes hold.
    int length() const {
        int count = 0;
        while (count < kMaxDrives && !ends_list(list_[static_cast<std::size_t>(count)])) ++count;
        return count;
    }

    void show() {
        console_.print(data::pos::drives_title);
        console_.print(data::pos::drives_fixed_label);
        show_drives(true);
        console_.print(data::pos::drives_removable_label);
        show_drives(false);
    }

    void show_drives(bool fixed) {
        const int count = length();
        for (int i = 0; i < count; ++i) {
            const std::uint8_t drive = list_[static_cast<std::size_t>(i)];
            if (((drive & kFixedBit) != 0) != fixed) continue;
            const std::uint8_t letter = drive & kLetterBits;
            // A list from a damaged program file may hold codes that are no
            // letters; they must not act as layout codes.
            console_.character_output(letter >= 0x20 && letter <= 0x7E ? letter : '?');
            if (i == 0) console_.character_output(kDefaultMark);
            console_.character_output(kBlank);
        }
    }

    bool listed(std::uint8_t letter) const {
        const int count = length();
        for (int i = 0; i < count; ++i)
            if ((list_[static_cast<std::size_t>(i)] & kLetterBits) == letter) return true;
        return false;
    }

    void enter_list() {
        list_[0] = 0;
        console_.print(data::pos::drives_instructions);
        int count = 0;
        while (count < kMaxDrives) {
            const std::optional<std::uint8_t> letter = next_letter();
            if (!letter) break;
            console_.print(data::pos::drives_removable_question);
            const bool removable = console_.yes_no();
            list_[static_cast<std::size_t>(count)] =
                removable ? *letter : static_cast<std::uint8_t>(*letter | kFixedBit);
            ++count;
            list_[static_cast<std::size_t>(count)] = 0;
        }
        if (count == 0) {
            list_[0] = kFirstLetter;
            list_[1] = 0;
        }
    }

    // A drive letter that is not in the list yet, or nothing for RETURN.
    std::optional<std::uint8_t> next_letter() {
        for (;;) {
            console_.print(data::pos::drives_letter_prompt);
            const std::uint8_t key = console_.read_menu_key();
            console_.drop_scan_code(key);
            if (key == kReturn) return std::nullopt;
            if (!is_drive_letter(key)) continue;
            if (!listed(key)) return key;
            console_.print(data::pos::drives_already_specified);
        }
    }

    console::Console& console_;
    std::span<std::uint8_t> list_;
};

}  // namespace

void disk_drives(script::Machine& m) { DiskDrives(m).run(); }

}  // namespace qx::editors
