/*
 * Ends the run through the termination service with status 0 or 1; the cancel exits print their
 * text first, because the service does not return.
 */
#include "run/exits.h"

#include "data/data_space.h"
#include "platform/termination.h"

namespace qx::run {

void cancel_exit(console::Console& console) {
    console.print(data::pos::cancelled);
    platform::terminate_program(0);
}

void quiet_exit() { platform::terminate_program(0); }

void failed_cancel_exit(console::Console& console) {
    console.print(data::pos::cancelled);
    platform::terminate_program(kWorkFailedStatus);
}

void failed_exit() { platform::terminate_program(kWorkFailedStatus); }

}  // namespace qx::run
