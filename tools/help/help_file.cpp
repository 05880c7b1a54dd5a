/*
 * Turns help sources into the bytes of the help file. compile_help has the sources read into
 * screens, stops if that reported anything, and only then lays the screens out. The layout works
 * out every text's position before any text is written, so the directory and the texts must go
 * through the screens in the same order. The result holds either the file or the messages, never
 * both.
 */
#include "tools/help/help_file.h"

namespace qx::help {
namespace {

constexpr std::size_t kEntrySize = kScreenNameLength + 2;
constexpr std::size_t kFirstUnreachablePosition = 0x10000;

}  // namespace

std::optional<std::vector<std::uint8_t>> lay_out_help_file(const std::vector<HelpScreen>& screens,
                                                           tools::Diagnostics& diagnostics) {
    // The error is placed at the 128th screen, index 127, the first one too many.
    if (screens.size() > kMostScreens) {
        diagnostics.error(screens[kMostScreens].place, "more than 127 help screens; the directory holds 127");
        return std::nullopt;
    }
    std::vector<std::uint8_t> file;
    // The first text follows the entries and the 0 byte that ends them: with 2 screens it begins
    // at 2 * 8 + 1 = 17.
    std::size_t position = screens.size() * kEntrySize + 1;
    for (const HelpScreen& screen : screens) {
        // Only the beginning must fit in 16 bits; the last text may run past byte 65535.
        if (position >= kFirstUnreachablePosition) {
            diagnostics.error(screen.place, "this screen's text would begin at byte " + std::to_string(position) +
                                                "; help texts must begin below 65536");
            return std::nullopt;
        }
        file.insert(file.end(), screen.name.begin(), screen.name.end());
        // Low byte first: position 0x0111 is stored as 11 01.
        file.push_back(static_cast<std::uint8_t>(position & 0xFFu));
        file.push_back(static_cast<std::uint8_t>(position >> 8));
        position += screen.text.size();
    }
    file.push_back(0x00);
    for (const HelpScreen& screen : screens) file.insert(file.end(), screen.text.begin(), screen.text.end());
    return file;
}

HelpResult compile_help(std::span<const tools::SourceFile> files) {
    tools::Diagnostics diagnostics(files);
    const std::vector<HelpScreen> screens = read_help_screens(files, diagnostics);
    if (diagnostics.any()) return {std::nullopt, diagnostics.messages()};
    std::optional<std::vector<std::uint8_t>> file = lay_out_help_file(screens, diagnostics);
    if (!file) return {std::nullopt, diagnostics.messages()};
    return {std::move(file), {}};
}

}  // namespace qx::help
