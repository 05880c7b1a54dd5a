// The device name display: prints the name of the printer output device
// whose code is the byte at the patch pointer, with no line break, for the
// port selection screen to go on after it.
#include <array>
#include <cstdint>

#include "data/data_space.h"
#include "natives/native_routines.h"

namespace qx::editors {
namespace {

struct DeviceName {
    std::uint8_t code;
    std::uint16_t text;  // the name's screen text
};

// Bit 4 of a code marks a serial port, the low four bits its number.
constexpr std::array<DeviceName, 7> kDeviceNames{{
    {0xFF, data::pos::device_lst},
    {0x00, data::pos::device_aux},
    {0x01, data::pos::device_lpt1},
    {0x02, data::pos::device_lpt2},
    {0x03, data::pos::device_lpt3},
    {0x11, data::pos::device_com1},
    {0x12, data::pos::device_com2},
}};

}  // namespace

void printer_device_name(script::Machine& m) {
    console::Console& console = m.console();
    const std::uint16_t pointer = m.patch_pointer().value;
    // A pointer past the image buffer has no code to show: nothing is printed.
    if (pointer >= m.image().size()) return;
    const std::uint8_t code = m.image()[pointer];
    for (const DeviceName& device : kDeviceNames) {
        if (device.code != code) continue;
        console.print(device.text);
        return;
    }
    // A code the menus never store: shown as what it is, in hex.
    console.print(data::pos::device_unknown);
    console.hex_byte(code);
    console.print(data::pos::device_unknown_end);
}

}  // namespace qx::editors
