#include "natives/filetools/settings_file.h"

#include "data/data_space.h"
#include "platform/best_effort.h"
#include "records/file_names.h"

namespace qx::filetools {
namespace {

constexpr int kFileNameLength = 14;

}  // namespace

SettingsFile::SettingsFile(script::Machine& m, run::ToolFiles& files)
    : machine_(m),
      state_(files),
      sink_(state_.files, state_.tool),
      writer_(sink_, std::span<std::uint8_t, kPatchRecordSize>(state_.work_buffer.data(), kPatchRecordSize)),
      guard_(state_.files, state_.tool, ToolFileGuard::Left::remove) {}

bool SettingsFile::create(std::uint16_t screen) {
    console::Console& console = machine_.console();
    console.print(screen);
    // A tool file still open is one an earlier tool has done with.
    platform::best_effort(state_.files.release(state_.tool));
    if (console.line_input(kFileNameLength) == 0) return false;
    // A name that does not parse touches no file.
    if (!run::file_name_parse(console.line(), state_.tool.fcb.file_name)) {
        wait_for_key(data::pos::save_error);
        return false;
    }
    if (state_.files.exists(state_.tool)) {
        console.print(data::pos::save_file_exists);
        if (!console.yes_no()) return false;
    }
    // The old file stays until the new one is whole.
    if (!state_.files.create(state_.tool)) {
        fail(data::pos::save_error);
        return false;
    }
    return true;
}

void SettingsFile::finish(SaveStatus status) {
    if (status == SaveStatus::written) {
        writer_.finish();
        // The file is saved once it is on the disk; a close that fails has
        // not got the last records out.
        if (writer_.failed() || !state_.files.commit(state_.tool) || !state_.files.close(state_.tool)) {
            fail(data::pos::save_error);
            return;
        }
        wait_for_key(data::pos::save_done);
        return;
    }
    fail(status == SaveStatus::outside_image ? data::pos::save_damaged_table : data::pos::save_error);
}

// The partly written file is dropped before the message, so that ^X or ^C at
// the key wait leaves none behind; an old file of the name stays as it was.
void SettingsFile::fail(std::uint16_t message) {
    state_.files.discard(state_.tool);
    wait_for_key(message);
}

void SettingsFile::wait_for_key(std::uint16_t message) {
    console::Console& console = machine_.console();
    console.print(message);
    console.print(data::pos::patch_press_a_key);
    console.read_command_key();
}

}  // namespace qx::filetools
