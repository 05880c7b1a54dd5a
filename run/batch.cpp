/*
 * Runs a whole job without menus. The program and output files are named and the program file is
 * checked; then patch files and single settings change the image in memory, and after the screen
 * checks the save text and the program file are written. The other entry shares the naming and the
 * check but only prints settings. Both let the console print on its screen as in a menu run and
 * turn that screen into host messages when a step fails. The image, the patch pointer and the work
 * buffer of the run state carry the work from step to step.
 */
#include "run/batch.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "data/data_space.h"
#include "data/settings_table.h"
#include "natives/filetools/patch_file.h"
#include "natives/filetools/settings_text.h"
#include "platform/cp437.h"
#include "records/file_names.h"
#include "run/finish_checks.h"
#include "run/message_line.h"
#include "run/patch_fault_message.h"
#include "run/settings.h"
#include "run/start_up.h"
#include "run/write_back.h"

namespace qx::run {
namespace {

constexpr std::uint8_t kClearScreen = 0x1A;

class NoProgress final : public filetools::PatchProgress {
public:
    // Does nothing, so applying a patch file in batch use shows no progress.
    void next_line() override {}
};

// The console's messages go to a screen that nobody sees; each step that
// can print starts on a clear screen, and what it printed is handed on.
class ScreenMessages {
public:
    ScreenMessages(RunState& state, BatchHost& host) : state_(state), host_(host) {}

    void clear() { state_.console.character_output(kClearScreen); }

    // Sends each row that shows something as one message. A row with "Disk full" in columns 0 to 8
    // gives last = 8 and the message "qxinstal: Disk full"; a blank row leaves last at -1 and
    // sends nothing. Blanks inside a row are kept, trailing ones dropped. The clear at the end
    // keeps the same text from being handed on twice.
    void hand_on() {
        const platform::TextScreen& screen = state_.pc.screen;
        for (int row = 0; row < platform::kScreenRows; ++row) {
            MessageLine line;
            line.add("qxinstal: ");
            int last = -1;
            for (int column = 0; column < platform::kScreenColumns; ++column)
                if (screen.cell(row, column).character > ' ') last = column;
            for (int column = 0; column <= last; ++column) {
                // Cells hold code page 437 characters while the host's lines are UTF-8, so one
                // cell may add more than one byte.
                line.add(platform::cp437_utf8(screen.cell(row, column).character));
            }
            if (last >= 0) host_.message(line.text());
        }
        clear();
    }

private:
    RunState& state_;
    BatchHost& host_;
};

// Applies one open patch file to the image. The patch pointer is taken from the run state and
// stored back whatever the outcome, so the next file starts with the pointer this one left. Lines
// applied before a refused one are not undone here; the caller has to stop before anything is
// written.
bool apply_patch_file(RunState& state, filetools::RecordSource& source, std::string_view name, BatchHost& host) {
    NoProgress quiet;
    std::uint16_t pointer = state.patch_pointer.value;
    const filetools::PatchRun run =
        filetools::apply_patch_text(source, state.work_buffer, state.image, pointer, state.console.line(), quiet);
    state.patch_pointer = userarea::ImageOffset{pointer};
    MessageLine line;
    line.add(name).add(":");
    switch (run.status) {
    case filetools::PatchRunStatus::complete: return true;
    case filetools::PatchRunStatus::read_failed:
        host.message(line.add(" cannot be read to its end").text());
        return false;
    case filetools::PatchRunStatus::syntax_error:
    case filetools::PatchRunStatus::outside_image: {
        // FILE:LINE: the line's text: why it was refused.
        const PatchFaultReason reason = patch_fault_reason(run.fault, run.line.characters());
        line.add(run.line.number).add(": ").add(run.line.characters()).add(": ").add(reason.text).add(reason.words);
        host.message(line.text());
        return false;
    }
    }
    return false;
}

// Each patch file in turn, open only while it applies; the first that
// cannot be opened or applied ends the run.
bool apply_patch_files(RunState& state, BatchPatchFiles& files, BatchHost& host) {
    for (std::size_t index = 0; index < files.count(); ++index) {
        filetools::RecordSource* source = files.open(index);
        const bool applied = source != nullptr && apply_patch_file(state, *source, files.name(index), host);
        // Closes before the result is tested, so that the early return leaves no file open.
        files.close();
        if (!applied) return false;
    }
    return true;
}

// Writes the settings as patch text to the host's sink, then has the host stage it. The writer
// borrows the front of the work buffer, which the patch files used before, so their reading must
// be over by now.
bool write_save_text(RunState& state, BatchHost& host, bool changed_only) {
    filetools::PatchTextWriter writer(host.save_sink(), std::span<std::uint8_t, filetools::kPatchRecordSize>(
                                                            state.work_buffer.data(), filetools::kPatchRecordSize));
    const filetools::SaveStatus status = changed_only ? filetools::write_changed_items(writer, state.image)
                                                      : filetools::write_whole_area(writer, state.image);
    if (status == filetools::SaveStatus::written) writer.finish();
    // Asked after finish(), so that a failure while finishing counts as well.
    if (status != filetools::SaveStatus::written || writer.failed()) {
        host.message("qxinstal: the settings could not be saved");
        return false;
    }
    return host.stage_save();
}

// Each --set in turn; the first refused ends the run.
bool assign_settings(RunState& state, std::span<const std::string> settings, BatchHost& host) {
    for (const std::string& assignment : settings) {
        MessageLine refusal;
        refusal.add("qxinstal: ");
        // Changes the image at once, so settings accepted before a refused one stay in it; the
        // caller then gives up the run before any writing.
        if (!assign_setting(assignment, state.image, state.console, refusal)) {
            host.message(refusal.text());
            return false;
        }
    }
    return true;
}

// The program file named as start-up names it.
void name_program(RunState& state, const platform::FcbFileName& program) {
    state.program.fcb.file_name = program;
    apply_default_type(state.program.fcb.file_name);
    // Copied after the default type is set: a program given as "QX" makes both names QX.EXE.
    state.output.fcb.file_name = state.program.fcb.file_name;
}

}  // namespace

// Tests the key path before it touches the screen or the program file; empty keys skip the test,
// as they stand for every setting. Each line is printed from the state's image.
int run_show(RunState& state, const platform::FcbFileName& program, std::string_view keys, BatchHost& host) {
    if (!keys.empty() && find_menu_item(keys) == nullptr) {
        MessageLine line;
        host.message(line.add("qxinstal: --show=").add(keys).add(": no menu item has this key path").text());
        return kBatchBadKeys;
    }
    ScreenMessages screen(state, host);
    screen.clear();
    name_program(state, program);
    // The problem is the position of a text, which the console prints on the screen for hand_on()
    // to pass to the host.
    if (const std::optional<std::uint16_t> problem = program_file_problem(state)) {
        state.console.print(*problem);
        screen.hand_on();
        return kBatchFailed;
    }
    for (const userarea::Setting& setting : data::kSettings) {
        if (!setting_lies_under(setting, keys)) continue;
        MessageLine line;
        write_setting_line(line, setting, state.image);
        host.output(line.text());
    }
    return kBatchSucceeded;
}

int run_batch(RunState& state, const BatchJob& job, BatchHost& host) {
    ScreenMessages screen(state, host);
    screen.clear();

    name_program(state, job.program);
    if (job.output) {
        state.output.fcb.file_name = *job.output;
        apply_default_type(state.output.fcb.file_name);
    }
    // Two different names may still mean one file, so same_file() is asked when the names differ.
    // Without an output name both names are equal and the flag is false.
    state.separate_output = state.output.fcb.file_name != state.program.fcb.file_name &&
                            !state.files.same_file(state.output, state.program);

    if (const std::optional<std::uint16_t> problem = program_file_problem(state)) {
        state.console.print(*problem);
        screen.hand_on();
        return kBatchFailed;
    }
    if (!apply_patch_files(state, job.patches, host)) return kBatchFailed;
    if (!assign_settings(state, job.settings, host)) return kBatchFailed;

    // A job that only saves leaves this false: it skips the printer step and the screen checks and
    // never writes the program file.
    const bool applying = job.patches.count() > 0 || !job.settings.empty();
    if (applying) {
        // Comes before the save text is written, so that the saved settings and the program file
        // hold the same printer setting.
        capitalise_default_printer(state);
        if (!screen_settings_fit(state)) {
            screen.hand_on();
            return kBatchFailed;
        }
    }
    // The save file first, its old one kept aside: should the program file
    // then fail to be written (it is written whole or not at all), the old
    // save file goes back and the run has changed no file.
    if (job.save && !(write_save_text(state, host, job.changed) && host.commit_save())) return kBatchFailed;
    if (applying && !write_back(state)) {
        screen.hand_on();
        // Only a job that saves has committed a file by now, so only then is there an old one to
        // bring back.
        if (job.save) host.restore_save();
        return kBatchFailed;
    }
    if (job.save && !host.finish_save()) return kBatchFailed;
    return kBatchSucceeded;
}

}  // namespace qx::run
