/*
 * Builds the run state, completes start-up, then hands the main menu script to the machine, which
 * keeps control until an exit ends the program.
 */
#include "run/installer.h"

#include "console/abort_keys.h"
#include "data/data_space.h"
#include "run/exits.h"
#include "run/machine_host.h"
#include "run/run_state.h"
#include "run/start_up.h"
#include "script/machine.h"

namespace qx::run {
void run_installer(platform::Pc& pc) {
    RunState state(pc);
    try {
        start_up(state);
    } catch (const console::CancelRequested&) {
        // Covers a cancel request during start-up; since cancel_exit does not return, the machine
        // never runs on a half-prepared state.
        cancel_exit(state.console);
    }
    const script::ScriptData menu_script{
        data::kDataSpace,
        data::pos::main_menu,
        data::pos::closing_screen,
        {data::pos::module_help_1, data::pos::ibm_help_directory, data::pos::module_help_3},
    };
    MachineHost host(state);
    script::Machine machine(host.environment(), menu_script);
    machine.run();
}

}  // namespace qx::run
