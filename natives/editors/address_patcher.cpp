// The address patcher: asks for a user-area address as an address equation
// until a valid one is typed, and points the patch pointer at its position.
// The address is not checked against the image buffer here; the item editor,
// which the script runs next, checks every row it shows.
#include "console/address_equation.h"
#include "data/data_space.h"
#include "natives/native_routines.h"

namespace qx::editors {
namespace {

constexpr int kAddressLineMaximum = 77;

}  // namespace

void address_patcher(script::Machine& m) {
    console::Console& console = m.console();
    for (;;) {
        console.print(data::pos::address_prompt);
        console.line_input(kAddressLineMaximum);
        // An empty line is no valid equation either: it asks again.
        const console::AddressResult address = console::address_equation(console.line());
        if (address.valid) {
            m.patch_pointer() = userarea::ImageOffset{address.position};
            return;
        }
        console.print(data::pos::address_not_valid);
    }
}

}  // namespace qx::editors
