// Reset all settings: after a warning and a yes, the whole user area from
// UDATE to its end gets the supplied defaults of the built-in copy. The entry
// slots below UDATE and the bytes past the user area keep what the program
// file holds.
#include <algorithm>

#include "data/data_space.h"
#include "data/user_area_data.h"
#include "natives/native_routines.h"
#include "userarea/image.h"

namespace qx::editors {
namespace {

constexpr std::uint16_t kFirstReset = userarea::label::UDATE;
constexpr std::uint16_t kResetEnd = userarea::kCopyEnd;  // the end of the user area
static_assert(kFirstReset >= userarea::kCopyFirst && kResetEnd + userarea::kImageOffset <= userarea::kImageSize);

}  // namespace

void reset_settings(script::Machine& m) {
    console::Console& console = m.console();
    console.print(data::pos::reset_warning);
    if (!console.yes_no()) return;
    const auto from = userarea::kDefaultCopy.begin() + (kFirstReset - userarea::kCopyFirst);
    const auto to = userarea::kDefaultCopy.begin() + (kResetEnd - userarea::kCopyFirst);
    std::copy(from, to, m.image_from(userarea::UserAddress{kFirstReset}).begin());
}

}  // namespace qx::editors
