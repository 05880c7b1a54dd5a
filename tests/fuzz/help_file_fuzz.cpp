// The help file loader and the help text reader on any file QXINSTAL.OVR.
// The directory holds the file's whole entries from its start, at most 127,
// then zeros; it stops only at a 0 name byte, at the 127th entry or where
// the file's end cuts an entry short. Reading from an entry's position gives
// the file's bytes there, and 0 with past_end() once past its end.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "platform/best_effort.h"
#include "run/help_file.h"
#include "run/run_state.h"

namespace {

using qx::run::kHelpEntrySize;
using qx::run::kMaxHelpEntries;

// Enough of a text to cross a record boundary or two, from the first
// entries and the last (reading every entry of a full directory would make
// each input a hundred times as slow and find nothing more).
constexpr std::size_t kBytesReadPerEntry = 300;
constexpr std::size_t kEntriesRead = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& folder = qx::fuzz::ScratchFolder::instance();
    folder.write("QXINSTAL.OVR", qx::fuzz::input(data, size));
    qx::run::RunState state(qx::fuzz::machine().pc);
    qx::run::load_help_directory(state.files, state.help, state.help_reader, state.help_directory);

    const auto& directory = state.help_directory;
    std::size_t entries = 0;
    while (entries < kMaxHelpEntries && directory[entries * kHelpEntrySize] != 0) ++entries;
    const std::size_t stored = entries * kHelpEntrySize;
    QX_FUZZ_CHECK(stored <= size);
    QX_FUZZ_CHECK(std::equal(directory.begin(), directory.begin() + static_cast<std::ptrdiff_t>(stored), data));
    QX_FUZZ_CHECK(std::all_of(directory.begin() + static_cast<std::ptrdiff_t>(stored), directory.end(),
                              [](std::uint8_t b) { return b == 0; }));
    const bool stopped_at_zero = stored < size && data[stored] == 0;
    const bool cut_short = stored + kHelpEntrySize > size;
    QX_FUZZ_CHECK(entries == kMaxHelpEntries || stopped_at_zero || cut_short);

    for (std::size_t e = 0; e < entries; ++e) {
        if (e >= kEntriesRead && e + 1 != entries) continue;
        const std::uint8_t* entry = directory.data() + e * kHelpEntrySize;
        const auto position = static_cast<std::uint16_t>(entry[6] | entry[7] << 8);
        state.help_reader.seek(state.files, state.help, position);
        for (std::size_t k = 0; k < kBytesReadPerEntry; ++k) {
            const std::size_t at = std::size_t{position} + k;
            const std::uint8_t byte = state.help_reader.next_byte(state.files, state.help);
            QX_FUZZ_CHECK(state.help_reader.past_end() == (at >= size));
            QX_FUZZ_CHECK(byte == (at < size ? data[at] : 0));
        }
    }
    // Read only: its close loses nothing, and the file is as it was.
    qx::platform::best_effort(state.files.release(state.help));
    QX_FUZZ_CHECK(folder.read("QXINSTAL.OVR") == std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
