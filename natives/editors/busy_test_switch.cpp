// The busy test switch: turns the printer busy test, the hook ULOSTA, ON or
// OFF by writing one of its two three-byte forms. The hook is OFF only when
// it starts with OR AL,0FFh; a routine of the user's counts as ON.
#include <algorithm>
#include <array>
#include <cstdint>

#include "data/data_space.h"
#include "data/user_area_data.h"
#include "natives/native_routines.h"

namespace qx::editors {
namespace {

// NOP; NOP; RET: the hook returns at once, so the printer is tested.
constexpr std::array<std::uint8_t, 3> kBusyTestOn{0x90, 0x90, 0xC3};
// OR AL,0FFh; RET: the hook reports the printer always ready.
constexpr std::array<std::uint8_t, 3> kBusyTestOff{0x0C, 0xFF, 0xC3};

}  // namespace

void busy_test_switch(script::Machine& m) {
    const std::span<std::uint8_t> hook = m.image_from(userarea::UserAddress{userarea::label::ULOSTA});
    if (hook.size() < kBusyTestOn.size()) return;
    const bool off = hook[0] == kBusyTestOff[0];
    console::Console& console = m.console();
    console.print(off ? data::pos::busy_test_off_to_on : data::pos::busy_test_on_to_off);
    if (!console.yes_no()) return;
    const std::array<std::uint8_t, 3>& form = off ? kBusyTestOn : kBusyTestOff;
    std::copy(form.begin(), form.end(), hook.begin());
}

}  // namespace qx::editors
