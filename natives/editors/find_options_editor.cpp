// The find options editor: the six option letters of INIFIN that a find or a
// find-and-replace takes when its options question is answered with RETURN
// alone. A line with any character that is no option letter changes nothing.
#include <algorithm>
#include <array>
#include <string_view>

#include "console/text_utils.h"
#include "data/data_space.h"
#include "data/user_area_data.h"
#include "natives/editors/editor_support.h"
#include "natives/native_routines.h"

namespace qx::editors {
namespace {

constexpr std::size_t kOptionsSize = 6;
constexpr std::string_view kOptionLetters = "GWUBARN";

constexpr bool is_option(std::uint8_t c) {
    return c == ' ' || kOptionLetters.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

void find_options_editor(script::Machine& m) {
    console::Console& console = m.console();
    const std::span<std::uint8_t> options = user_field(m, userarea::label::INIFIN, kOptionsSize);
    console.print(data::pos::find_options_screen);
    if (options[0] == ' ')
        console.print(data::pos::editor_none);
    else
        print_bytes(console, options);

    console.print(data::pos::find_options_change);
    if (!console.yes_no()) return;
    console.print(data::pos::find_options_prompt);
    console.line_input(kOptionsSize);

    std::array<std::uint8_t, kOptionsSize> typed;
    typed.fill(' ');
    const std::span<const std::uint8_t> line = console.line().typed();
    for (std::size_t i = 0; i < line.size() && i < typed.size(); ++i) typed[i] = console::capitalise(line[i]);
    if (!std::all_of(typed.begin(), typed.end(), is_option)) {
        console.print(data::pos::find_options_not_in_list);
        press_a_key(console);
        return;
    }
    std::copy(typed.begin(), typed.end(), options.begin());
}

}  // namespace qx::editors
