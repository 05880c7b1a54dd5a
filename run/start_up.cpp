#include "run/start_up.h"

#include <algorithm>

#include "console/text_utils.h"
#include "data/data_space.h"
#include "platform/best_effort.h"
#include "platform/termination.h"
#include "records/file_names.h"
#include "run/exits.h"
#include "userarea/image.h"

namespace qx::run {
namespace {

constexpr std::uint16_t kLineDelayStep = 5000;
constexpr int kBannerWaitRounds = 3;
constexpr std::uint32_t kBannerWaitSteps = 65536;
constexpr int kFileNameLength = 14;

bool name_present(const platform::FcbFileName& name) { return name.name[0] != ' ' && name.name[0] != '-'; }

bool has_wildcard(const platform::FcbFileName& name) {
    for (const std::uint8_t c : name.name)
        if (c == '?') return true;
    for (const std::uint8_t c : name.type)
        if (c == '?') return true;
    return false;
}

void banner_wait(RunState& state) {
    for (int round = 0; round < kBannerWaitRounds; ++round) {
        if (state.console.key_waiting()) break;
        state.pc.front_end.busy_wait(kBannerWaitSteps, state.pc.screen);
    }
}

void ask_program_file(RunState& state) {
    do {
        state.console.print(data::pos::program_prompt);
        state.console.line_input(kFileNameLength);
    } while (!file_name_parse(state.console.line(), state.program.fcb.file_name));
    apply_default_type(state.program.fcb.file_name);
}

// False when the answer is empty: the copy then replaces the program file.
bool ask_output_file(RunState& state) {
    platform::FcbFileName& output = state.output.fcb.file_name;
    for (;;) {
        state.console.print(data::pos::output_prompt);
        if (state.console.line_input(kFileNameLength) == 0) return false;
        if (!file_name_parse(state.console.line(), output)) continue;
        apply_default_type(output);
        if (output == state.program.fcb.file_name) return true;
        // A name that designates the program file in another form is the
        // program file; one that matches with "?" can't name a file to create.
        if (state.files.same_file(state.output, state.program)) return true;
        if (!has_wildcard(output)) return true;
    }
}

void choose_files(RunState& state) {
    platform::FcbFileName& program = state.program.fcb.file_name;
    platform::FcbFileName& output = state.output.fcb.file_name;
    for (;;) {
        if (name_present(program)) {
            output = program;
            apply_default_type(program);
            apply_default_type(output);
            return;
        }
        ask_program_file(state);
        if (!ask_output_file(state)) continue;
        state.separate_output = output != program && !state.files.same_file(state.output, state.program);
        return;
    }
}

// Whether a counted read stopped before the end of a file of `file_size`
// bytes: then the disk failed, and the file is not merely short.
bool stopped_before_the_end(const TransferResult& read, std::uint32_t file_size) {
    if (read.ok) return false;
    const std::uint32_t records_read = kImageRecords - read.records_left;
    const std::uint32_t records_in_file = file_size / kRecordSize + (file_size % kRecordSize != 0 ? 1 : 0);
    return records_read < std::min<std::uint32_t>(records_in_file, kImageRecords);
}

void load_program_file(RunState& state) {
    const std::optional<std::uint16_t> problem = program_file_problem(state);
    if (!problem) return;
    state.console.print(*problem);
    failed_cancel_exit(state.console);
}

}  // namespace

std::optional<std::uint16_t> program_file_problem(RunState& state) {
    if (!state.files.open(state.program)) return data::pos::cannot_find;
    // One run at a time on a program file: the lock lasts until the run ends.
    if (state.pc.files.lock(state.program.fcb) == platform::LockResult::in_use) {
        // Only opened: its close loses nothing.
        platform::best_effort(state.files.release(state.program));
        return data::pos::program_in_use;
    }
    state.patch_pointer = userarea::ImageOffset{};
    const TransferResult read = state.files.read_records(state.program, state.image, kImageRecords);
    const std::uint32_t file_size = state.program.fcb.file_size;
    // Only read: nothing can be lost at this close, and the file must open
    // afresh at the end whatever the system answers now.
    platform::best_effort(state.files.release(state.program));
    // A record left unread would go back to the file as zeros.
    if (stopped_before_the_end(read, file_size)) return data::pos::cannot_read;
    bool fits = true;
    for (const userarea::VersionStamp& stamp : userarea::kVersionStamps) {
        const std::size_t at = userarea::image_offset(userarea::UserAddress{stamp.address}).value;
        if (!console::bytes_equal({state.image.data() + at, 3}, stamp.value)) {
            fits = false;
            break;
        }
    }
    if (!fits) return data::pos::wrong_version;
    // Writing back always rewrites 33 whole records; a shorter file would
    // grow by bytes that were never in it.
    if (file_size < static_cast<std::uint32_t>(kImageSize)) return data::pos::too_short;
    state.original_records = state.image;
    return std::nullopt;
}

void read_options(const platform::ProgramPrefix& prefix, console::ConsoleState& console) {
    const std::size_t count = std::min<std::size_t>(prefix.tail[0], prefix.tail.size() - 2);
    const std::uint8_t* tail = prefix.tail.data() + 1;
    std::size_t i = 0;
    while (i + 1 < count && !(tail[i] == ' ' && tail[i + 1] == '-')) ++i;
    if (i + 1 >= count) return;
    for (++i; i < count; ++i) {
        const std::uint8_t c = console::capitalise(tail[i]);
        if (c == 'L') console.line_delay = static_cast<std::uint16_t>(console.line_delay + kLineDelayStep);
        if (c == 'X') console.pause_option = true;
    }
}

void start_up(RunState& state) {
    platform::Pc& pc = state.pc;
    if (pc.version.major < 2) platform::terminate_program(0);
    if (pc.free_memory < kFixedAreasSize) platform::terminate_program(0);

    state.program.fcb.file_name = pc.prefix.first_word;
    read_options(pc.prefix, state.console_state);

    state.console.print(data::pos::banner);
    state.console.print(data::pos::edition);
    banner_wait(state);

    state.separate_output = false;
    if (state.console_state.type_ahead == ' ') state.console_state.type_ahead = 0;

    choose_files(state);
    load_program_file(state);
    load_help_directory(state.files, state.help, state.help_reader, state.help_directory);
}

}  // namespace qx::run
