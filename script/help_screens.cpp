// SHOW: help screens from the module directories in the data space and from
// the help file, printed by the help-text codes.
#include "script/handlers.h"
#include "script/help_text_codes.h"
#include "script/opcodes.h"

namespace qx::script {
namespace {

constexpr std::uint32_t kEntrySize = kHelpEntrySize;

// Prints a help text whose bytes come one at a time from `next`.
template <typename NextByte>
void print_help_text(Machine& m, NextByte next) {
    console::Console& console = m.console();
    for (;;) {
        const std::uint8_t byte = next();
        if (byte == kHelpEnd) return;
        if (byte == kHelpColumn) {
            const std::uint8_t column = next();
            while (console.state().output_column < column) console.character_output(' ');
        } else if (byte == kHelpPause) {
            console.print(m.texts().continue_prompt);
            console.read_command_key();
        } else {
            console.character_output(byte);
        }
    }
}

bool names_equal(std::span<const std::uint8_t> entry, std::span<const std::uint8_t> name) {
    for (std::size_t i = 0; i < name.size(); ++i)
        if (i >= entry.size() || entry[i] != name[i]) return false;
    return true;
}

// The entry's value in a directory that lies in `directory`, if the name is there.
std::optional<std::uint16_t> find_entry(std::span<const std::uint8_t> directory, std::span<const std::uint8_t> name) {
    for (std::size_t at = 0; at < directory.size() && directory[at] != 0; at += kEntrySize) {
        if (at + kEntrySize > directory.size()) return std::nullopt;
        if (names_equal(directory.subspan(at, kScreenNameSize), name))
            return static_cast<std::uint16_t>(directory[at + 6] | directory[at + 7] << 8);
    }
    return std::nullopt;
}

}  // namespace

void op_show(Machine& m) {
    const std::array<std::uint8_t, kScreenNameSize> name = m.operand<Opcode::SHOW, 0>();

    for (const std::uint16_t directory : m.data().module_help) {
        if (const std::optional<std::uint16_t> text = find_entry(m.data_from(directory), name)) {
            std::uint32_t at = *text;
            print_help_text(m, [&m, &at] { return m.byte_at(at++); });
            return;
        }
    }
    HelpSource& help = m.help();
    if (const std::optional<std::uint16_t> position = find_entry(help.directory(), name)) {
        help.seek(*position);
        print_help_text(m, [&help] { return help.next_byte(); });
        return;
    }
    m.console().print(m.texts().help_not_available);
    m.console().read_command_key();
}

}  // namespace qx::script
