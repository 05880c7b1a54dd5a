// The function key labels switch: FUNLAB counts the on-screen function key
// label lines; 0 is OFF and any other count ON. Turning it ON always gives
// the two lines of the default. Only the count byte changes; the words that
// follow it are left as they are.
#include <cstdint>

#include "data/data_space.h"
#include "data/user_area_data.h"
#include "natives/native_routines.h"

namespace qx::editors {
namespace {

constexpr std::uint8_t kLabelLinesOn = 2;

}  // namespace

void function_key_labels_switch(script::Machine& m) {
    const std::span<std::uint8_t> count = m.image_from(userarea::UserAddress{userarea::label::FUNLAB});
    if (count.empty()) return;
    const bool off = count[0] == 0;
    console::Console& console = m.console();
    console.print(off ? data::pos::function_key_labels_off_to_on : data::pos::function_key_labels_on_to_off);
    if (!console.yes_no()) return;
    count[0] = off ? kLabelLinesOn : 0;
}

}  // namespace qx::editors
