// FINISH: the screen settings are checked, then the records are written back
// and the run ends; after a failed check the run goes on at the main menu.
#include "run/exits.h"
#include "run/finish_checks.h"
#include "run/write_back.h"
#include "data/data_space.h"
#include "script/handlers.h"

namespace qx::script {

void op_finish(Machine& m) {
    run::capitalise_default_printer(m.run_state());
    if (!run::screen_settings_fit(m.run_state())) {
        m.console().print(data::pos::continue_prompt);
        m.console().read_command_key();
        m.state().depth = 0;
        m.jump(m.data().main_menu);
        return;
    }
    m.console().newline();
    run::write_back(m.run_state());
    run::quiet_exit();
}

}  // namespace qx::script
