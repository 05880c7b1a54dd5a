#include "run/put_back.h"

#include <algorithm>
#include <span>

#include "platform/best_effort.h"

namespace qx::run {
namespace {

enum class Mending : bool { off, on };

// Compares the program file's first 33 records with the originals; with
// mending on, writes the original over each that differs or cannot be read,
// and commits what it wrote (`committed` false when that fails). True when
// every record was read and none differed.
bool matches_original(RunState& state, Mending mending, bool& committed) {
    RecordFiles& files = state.files;
    FileBlock& program = state.program;
    if (!files.open(program)) return false;
    const std::span<const std::uint8_t> originals(state.original_records);
    std::array<std::uint8_t, kRecordSize> record{};
    bool same = true;
    for (std::uint32_t r = 0; r < kImageRecords; ++r) {
        const auto original = originals.subspan(r * kRecordSize).first<kRecordSize>();
        program.set_record_number(r);
        if (files.read(program, record) && std::ranges::equal(record, original)) continue;
        same = false;
        // The commit fails after a failed write, and the pass that follows
        // reads back what the file holds.
        if (mending == Mending::on) platform::best_effort(files.write(program, original));
    }
    if (!same && mending == Mending::on) committed = files.commit(program);
    // Whatever this close says, the pass that follows a mending one reads
    // what reached the disk.
    platform::best_effort(files.release(program));
    return same;
}

}  // namespace

bool put_back_original_records(RunState& state) {
    // Whatever the write that failed left open, the file opens afresh here.
    platform::best_effort(state.files.release(state.program));
    // Mended records that cannot be committed may not be on the disk: the
    // file is then not known to be as it was.
    bool committed = true;
    if (matches_original(state, Mending::on, committed)) return true;
    return matches_original(state, Mending::off, committed) && committed;
}

}  // namespace qx::run
