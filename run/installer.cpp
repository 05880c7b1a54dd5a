#include "run/installer.h"

#include "console/abort_keys.h"
#include "run/exits.h"
#include "run/run_state.h"
#include "run/start_up.h"

namespace qx::run {

void run_installer(platform::Pc& pc) {
    RunState state(pc);
    try {
        start_up(state);
        // The menus come next; until then a start-up that succeeds ends here,
        // having written nothing.
        quiet_exit();
    } catch (const console::CancelRequested&) {
        cancel_exit(state.console);
    }
}

}  // namespace qx::run
