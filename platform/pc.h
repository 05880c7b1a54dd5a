// The machine the installer runs on: the services of the PC BIOS and of DOS
// that the installer's core uses, and nothing of the host besides.
#pragma once

#include <array>
#include <cstdint>

#include "platform/dos_files.h"
#include "platform/fcb.h"
#include "platform/front_end.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace qx::platform {

// What the DOS loader leaves in the program-segment prefix.
struct ProgramPrefix {
    // The first command-line word, parsed into an FCB file name by the loader
    // (drive letter and colon, name, point, type, "*" turned into "?"s).
    FcbFileName first_word;
    // The command tail: count, then the characters (a blank first), then CR.
    std::array<std::uint8_t, 128> tail{};
};

struct DosVersion {
    std::uint8_t major = 3;
    std::uint8_t minor = 30;
};

struct Pc {
    TextScreen& screen;
    Keyboard& keyboard;
    DosFiles& files;
    FrontEnd& front_end;
    ProgramPrefix prefix;
    DosVersion version;
    // Bytes the program may use above its own image (a 640 KiB machine).
    std::uint32_t free_memory = 560u * 1024u;
};

}  // namespace qx::platform
