/*
 * Works directly on the image buffer, reaching settings by their user-area labels: one routine
 * changes the printer name in place, the other only reads single-byte settings and reports through
 * the console.
 */
#include "run/finish_checks.h"

#include <algorithm>

#include "console/text_utils.h"
#include "data/data_space.h"
#include "data/user_area_data.h"
#include "userarea/image.h"

namespace qx::run {
namespace {

constexpr std::size_t kDefaultPrinterLength = 6;

std::uint8_t setting(const RunState& state, std::uint16_t label) {
    return userarea::user_area_byte(state.image, userarea::UserAddress{label});
}

}  // namespace

void capitalise_default_printer(RunState& state) {
    const std::span<std::uint8_t> printer =
        userarea::image_from(std::span<std::uint8_t>(state.image), userarea::UserAddress{userarea::label::DEFPRN});
    console::capitalise_in_place(printer.first(kDefaultPrinterLength));
}

bool screen_settings_fit(RunState& state) {
    console::Console& console = state.console;
    bool fit = true;
    // Notes the failure without stopping, so that one pass shows the messages of all failed
    // checks; a height of 2 with a width of 10 prints the size message twice.
    const auto report = [&](std::uint16_t message) {
        console.print(message);
        fit = false;
    };
    const std::uint8_t height = setting(state, userarea::label::HITE);
    const std::uint8_t width = setting(state, userarea::label::WID);
    if (height < 3 || height == 255) report(data::pos::screen_size_wrong);
    if (width < 20 || width == 255) report(data::pos::screen_size_wrong);
    if (setting(state, userarea::label::SCROLL) >= width) report(data::pos::scroll_too_big);
    // With a height of 25 the largest value that passes is 23. A height of 0 wraps to 255 here,
    // but the height check has already failed by then.
    if (setting(state, userarea::label::DIRSIZ) >= static_cast<std::uint8_t>(height - 1))
        report(data::pos::directories_too_big);
    return fit;
}

}  // namespace qx::run
