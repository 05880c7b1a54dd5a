#include "run/write_back.h"

#include "data/data_space.h"
#include "platform/best_effort.h"
#include "run/put_back.h"

namespace qx::run {
namespace {

bool fail(RunState& state, std::uint16_t message) {
    state.console.print(message);
    return false;
}

bool write_in_place(RunState& state) {
    RecordFiles& files = state.files;
    if (!files.open(state.program)) return fail(state, data::pos::cannot_find);
    // The file was at least 33 records long when it was read; should it have
    // shrunk since, rewriting 33 records would add bytes it never held.
    if (state.program.fcb.file_size < static_cast<std::uint32_t>(kImageSize)) {
        // Nothing was written: its close loses nothing.
        platform::best_effort(files.close(state.program));
        return fail(state, data::pos::too_short);
    }
    files.rewind(state.program);
    // Written means on the disk: the commit can fail as a write can, and
    // so can the close.
    const bool written =
        files.write_records(state.program, state.image, kImageRecords).ok && files.commit(state.program);
    const bool closed = files.release(state.program);
    if (written && closed) return true;
    // Some of the new records may be on the disk, others not: a file that
    // is part old and part new must not stay behind.
    state.console.print(data::pos::disk_message);
    return fail(state,
                put_back_original_records(state) ? data::pos::program_file_unchanged : data::pos::program_file_damaged);
}

// Copies the program file into the output file, the image buffer first.
bool write_copy(RunState& state) {
    RecordFiles& files = state.files;
    // An old file of the output's name stays until the copy is whole.
    if (!files.create(state.output)) return fail(state, data::pos::disk_message);
    if (!files.open(state.program)) return fail(state, data::pos::cannot_find);
    std::uint32_t program_records = 0;
    if (!files.size_in_records(state.program, program_records)) return fail(state, data::pos::cannot_find);
    state.program.set_record_number(kImageRecords);
    if (!files.write_records(state.output, state.image, kImageRecords).ok) return fail(state, data::pos::disk_message);
    std::uint32_t copied = kImageRecords;
    for (;;) {
        const TransferResult read = files.read_records(state.program, state.image, kImageRecords);
        const auto records = static_cast<std::uint16_t>(read.ok ? kImageRecords : kImageRecords - read.records_left);
        if (!files.write_records(state.output, state.image, records).ok) return fail(state, data::pos::disk_message);
        copied += records;
        if (!read.ok) break;
    }
    // A read that failed before the end of the file is a failure, not the end.
    if (copied < program_records) return fail(state, data::pos::disk_message);
    if (!files.close(state.program)) return fail(state, data::pos::disk_message);
    // The copy and its new entry in the folder reach the disk before it counts as written.
    if (!files.commit(state.output)) return fail(state, data::pos::disk_message);
    if (!files.close(state.output)) return fail(state, data::pos::disk_message);
    return true;
}

}  // namespace

bool write_back(RunState& state) {
    // The output file is never the program file itself: start-up saw to it,
    // and should a link to it have appeared since, the copy goes in place.
    const bool separate = state.separate_output && !state.files.same_file(state.output, state.program);
    if (!separate) return write_in_place(state);
    if (write_copy(state)) return true;
    // The copy has failed and said so; the program file was only read.
    platform::best_effort(state.files.close(state.program));
    state.files.discard(state.output);
    return false;
}

}  // namespace qx::run
