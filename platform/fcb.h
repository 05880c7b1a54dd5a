// The DOS file control block, as the FCB file services see it.
#pragma once

#include <array>
#include <cstdint>

namespace qx::platform {

inline constexpr int kRecordSize = 128;

// Drive number (0 the current drive, 1 A, ... 16 P), 8 name and 3 type
// characters, blank-padded, upper case, "?" matching any character.
struct FcbFileName {
    std::uint8_t drive = 0;
    std::array<std::uint8_t, 8> name{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::array<std::uint8_t, 3> type{' ', ' ', ' '};

    bool operator==(const FcbFileName&) const = default;
};

// Shows a file name as DOS writes it, one character at a time to `put`: the
// drive letter and ":" when `with_drive` and the drive is not 0, the name,
// then, when the type does not begin with a blank, a point and the type;
// blanks are left out. Returns how many characters it put.
template <typename Put>
constexpr int show_file_name(const FcbFileName& name, bool with_drive, Put put) {
    int shown = 0;
    const auto show = [&](std::uint8_t c) {
        put(c);
        ++shown;
    };
    if (with_drive && name.drive != 0) {
        show(static_cast<std::uint8_t>(name.drive + 0x40));
        show(':');
    }
    for (const std::uint8_t c : name.name)
        if (c != ' ') show(c);
    if (name.type[0] != ' ') {
        show('.');
        for (const std::uint8_t c : name.type)
            if (c != ' ') show(c);
    }
    return shown;
}

struct Fcb {
    FcbFileName file_name;
    // The system's bookkeeping for the open file.
    std::uint16_t current_block = 0;
    std::uint16_t record_size = 0;  // 0 means 128
    std::uint32_t file_size = 0;
    std::uint16_t date = 0;
    std::uint16_t time = 0;
    std::array<std::uint8_t, 8> reserved{};  // the system's own: which open file
    std::uint8_t current_record = 0;
    std::uint32_t random_record = 0;

    // Zero every field after the file name, as before an open or a create.
    void clear_bookkeeping() {
        const FcbFileName keep = file_name;
        *this = Fcb{};
        file_name = keep;
    }
};

}  // namespace qx::platform
