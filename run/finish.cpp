/*
 * Ends a menu run with status 0 or 1 after writing back; when a screen check fails, it waits for a
 * key and returns with nothing written.
 */
#include "run/finish.h"

#include "data/data_space.h"
#include "run/exits.h"
#include "run/finish_checks.h"
#include "run/write_back.h"

namespace qx::run {

void finish(RunState& state) {
    capitalise_default_printer(state);
    if (!screen_settings_fit(state)) {
        state.console.print(data::pos::continue_prompt);
        state.console.read_command_key();
        return;
    }
    state.console.newline();
    // failed_exit() does not return, so the quiet exit follows only a good write.
    if (!write_back(state)) failed_exit();
    quiet_exit();
}

}  // namespace qx::run
