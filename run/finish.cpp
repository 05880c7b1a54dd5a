// FINISH: the screen settings are checked, then the records are written back
// and the run ends; after a failed check the run goes on at the main menu.
#include "console/text_utils.h"
#include "data/data_space.h"
#include "data/user_area_data.h"
#include "run/exits.h"
#include "run/write_back.h"
#include "script/handlers.h"

namespace qx::script {
namespace {

constexpr int kDefaultPrinterLength = 6;

std::uint8_t setting(Machine& m, std::uint16_t address) {
    const std::span<std::uint8_t> at = m.image_from(address);
    return at.empty() ? 0 : at[0];
}

bool settings_fit(Machine& m) {
    console::Console& console = m.console();
    bool fit = true;
    const auto report = [&](std::uint16_t message) {
        console.print(message);
        fit = false;
    };
    const std::uint8_t height = setting(m, userarea::label::HITE);
    const std::uint8_t width = setting(m, userarea::label::WID);
    if (height < 3 || height == 255) report(data::pos::screen_size_wrong);
    if (width < 20 || width == 255) report(data::pos::screen_size_wrong);
    if (setting(m, userarea::label::SCROLL) >= width) report(data::pos::scroll_too_big);
    if (setting(m, userarea::label::DIRSIZ) >= static_cast<std::uint8_t>(height - 1)) report(data::pos::directories_too_big);
    return fit;
}

}  // namespace

void op_finish(Machine& m) {
    const std::span<std::uint8_t> printer = m.image_from(userarea::label::DEFPRN);
    console::capitalise_in_place(printer.first(std::min<std::size_t>(kDefaultPrinterLength, printer.size())));
    if (!settings_fit(m)) {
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
