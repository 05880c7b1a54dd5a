// The auto patcher: asks for a patch file and applies it to the image buffer,
// a dot for each line, until its end or its first faulty line. Nothing is
// written to disk; the changes go with the rest at the end of the run.
#include "data/data_space.h"
#include "natives/filetools/patch_file.h"
#include "natives/filetools/tool_file.h"
#include "natives/native_routines.h"
#include "platform/best_effort.h"
#include "records/file_names.h"

namespace qx::filetools {
namespace {

constexpr int kFileNameLength = 14;

class DotPerLine final : public PatchProgress {
public:
    explicit DotPerLine(console::Console& console) : console_(console) {}
    void next_line() override { console_.character_output('.'); }

private:
    console::Console& console_;
};

}  // namespace

void auto_patcher(script::Machine& m, run::ToolFiles& state) {
    console::Console& console = m.console();
    console.print(data::pos::auto_patcher_screen);
    // A tool file still open is one an earlier tool has done with.
    platform::best_effort(state.files.release(state.tool));
    if (console.line_input(kFileNameLength) == 0) return;

    // The file is closed before each closing key wait, and by the guard on
    // any other way out.
    const ToolFileGuard guard(state.files, state.tool, ToolFileGuard::Left::close);
    const auto wait_for_key = [&](std::uint16_t message, const PatchLine* faulty = nullptr) {
        // The patch file is only read: its close loses nothing.
        platform::best_effort(state.files.release(state.tool));
        console.print(message);
        if (faulty != nullptr) console.print_text(faulty->text);
        console.print(data::pos::patch_press_a_key);
        console.read_command_key();
    };
    if (!run::file_name_parse(console.line(), state.tool.fcb.file_name) || !state.files.open(state.tool)) {
        wait_for_key(data::pos::patch_file_not_found);
        return;
    }

    console.newline();
    ToolFileSource source(state.files, state.tool);
    DotPerLine dots(console);
    const std::span<std::uint8_t, kPatchBlockSize> work_buffer(state.work_buffer);
    std::uint16_t pointer = m.patch_pointer().value;
    const PatchRun result = apply_patch_text(source, work_buffer, m.image(), pointer, console.line(), dots);
    m.patch_pointer() = userarea::ImageOffset{pointer};
    switch (result.status) {
    case PatchRunStatus::complete: wait_for_key(data::pos::patching_complete); return;
    case PatchRunStatus::read_failed: wait_for_key(data::pos::patch_read_error); return;
    case PatchRunStatus::syntax_error: wait_for_key(data::pos::patch_syntax_error, &result.line); return;
    case PatchRunStatus::outside_image: wait_for_key(data::pos::patch_outside_image, &result.line); return;
    }
}

}  // namespace qx::filetools
