// The patch file reader and line syntax on any file, read from the DOS file
// stand-in through the tool file block. The reader's lines are the text up to
// its Ctrl-Z, without line feeds, zero bytes and carriage returns, cut at
// each carriage return and after 127 characters. Applying them one by one
// never writes outside the image buffer (guard bytes on both sides stay as
// they were); a line refused as outside it writes nothing; a line that
// applies writes only below where it leaves the patch pointer, and a
// continuation line only from where the pointer was. The whole-file loop
// ends as the lines one by one do, with the same bytes in the image.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "data/user_area_data.h"
#include "fuzz_check.h"
#include "natives/filetools/patch_file.h"
#include "natives/filetools/patch_line.h"
#include "natives/filetools/patch_reader.h"
#include "natives/filetools/tool_file.h"
#include "platform/best_effort.h"
#include "run/run_state.h"
#include "userarea/stamps.h"

namespace {

using namespace qx::filetools;

constexpr std::size_t kGuard = 256;
constexpr std::uint8_t kGuardByte = 0xC7;
constexpr std::size_t kImageSize = qx::run::kImageSize;

// The image lies between two guard areas in one array, so a write just outside it lands in bytes
// that can be checked. Every instance starts with the same contents, which lets the target compare
// two of them after different ways of applying the same patch.
struct GuardedImage {
    GuardedImage() {
        bytes.fill(kGuardByte);
        // Neighbouring bytes differ (0, 7, 14 and so on, modulo 256), and since 7 is odd, any 256
        // bytes in a row are all different. Data written at the wrong place therefore rarely goes
        // unseen.
        for (std::size_t i = 0; i < kImageSize; ++i) image()[i] = static_cast<std::uint8_t>(i * 7);
    }
    std::span<std::uint8_t> image() { return {bytes.data() + kGuard, kImageSize}; }
    bool guards_intact() const {
        const auto is_guard = [](std::uint8_t b) { return b == kGuardByte; };
        return std::all_of(bytes.begin(), bytes.begin() + kGuard, is_guard) &&
               std::all_of(bytes.end() - kGuard, bytes.end(), is_guard);
    }
    std::array<std::uint8_t, kGuard + kImageSize + kGuard> bytes{};
};

class QuietProgress final : public PatchProgress {
public:
    void next_line() override {}
};

struct ToolFile {
    explicit ToolFile(qx::run::RunState& state) : state_(state) {
        state.tool.fcb.file_name.name = {'F', 'U', 'Z', 'Z', ' ', ' ', ' ', ' '};
        state.tool.fcb.file_name.type = {'P', 'A', 'T'};
        QX_FUZZ_CHECK(state.files.open(state.tool));
    }
    // Only read: its close loses nothing.
    ~ToolFile() { qx::platform::best_effort(state_.files.release(state_.tool)); }
    qx::run::RunState& state_;
};

// The file is declared before the source and the reader, so it is released only after both are
// gone. The check after the loop tells the end of the text from a failed read.
std::vector<PatchLine> read_lines(qx::run::RunState& state) {
    const ToolFile file(state);
    ToolFileSource source(state.files, state.tool);
    std::array<std::uint8_t, kPatchBlockSize> work{};
    PatchTextReader reader(source, work);
    std::vector<PatchLine> lines;
    PatchLine line;
    while (reader.next_line(line)) lines.push_back(line);
    QX_FUZZ_CHECK(!reader.read_failed());
    return lines;
}

// Rebuilds the expected characters straight from the file's bytes and compares them with all lines
// joined, so it needs no knowledge of where long lines were cut. "AB", a carriage return, a line
// feed and "CD" give "ABCD" with one return counted, so line numbers may go up to 2.
void check_lines(const std::vector<PatchLine>& lines, const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> expected;
    std::uint32_t returns = 0;
    for (std::size_t i = 0; i < size && data[i] != 0x1A; ++i) {
        if (data[i] == 0x0D)
            ++returns;
        else if (data[i] != 0x0A && data[i] != 0)
            expected.push_back(data[i]);
    }
    std::vector<std::uint8_t> joined;
    std::uint32_t number = 1;
    for (const PatchLine& line : lines) {
        // Empty lines must not be handed out. A line that is too long holds exactly one character
        // more than the maximum.
        QX_FUZZ_CHECK(line.length >= 1 && line.length <= kPatchLineMaximum + 1);
        QX_FUZZ_CHECK(line.too_long == (line.length == kPatchLineMaximum + 1));
        QX_FUZZ_CHECK(line.text[static_cast<std::size_t>(line.length)] == 0);
        // Numbers may repeat or skip but never fall, as pieces of one cut line can share a number
        // and empty lines give none.
        QX_FUZZ_CHECK(line.number >= number && line.number <= returns + 1);
        number = line.number;
        for (const std::uint8_t c : line.characters()) {
            QX_FUZZ_CHECK(c != 0 && c != 0x0A && c != 0x0D && c != 0x1A);
            joined.push_back(c);
        }
    }
    QX_FUZZ_CHECK(joined == expected);
}

struct LineByLine {
    PatchRunStatus status = PatchRunStatus::complete;
    std::uint32_t number = 0;
    std::uint16_t pointer = 0;
};

LineByLine apply_one_by_one(const std::vector<PatchLine>& lines, GuardedImage& guarded) {
    const std::span<std::uint8_t> image = guarded.image();
    qx::console::LineBuffer scratch;
    LineByLine outcome;
    outcome.pointer = qx::userarea::label::UDATE + qx::userarea::kImageOffset;
    std::vector<std::uint8_t> before(kImageSize);
    for (const PatchLine& line : lines) {
        std::copy(image.begin(), image.end(), before.begin());
        const std::uint16_t pointer_before = outcome.pointer;
        qx::filetools::PatchLineFault fault;
        const PatchLineStatus status = apply_patch_line(line, image, outcome.pointer, scratch, fault);
        // A line not applied says why, and what it names lies in the line.
        QX_FUZZ_CHECK((status == PatchLineStatus::applied) == (fault.kind == qx::filetools::PatchFault::none));
        QX_FUZZ_CHECK(std::size_t{fault.start} + fault.length <= line.characters().size());
        QX_FUZZ_CHECK(guarded.guards_intact());
        std::size_t lowest_changed = kImageSize;
        std::size_t highest_changed = 0;
        for (std::size_t i = 0; i < kImageSize; ++i) {
            if (image[i] == before[i]) continue;
            lowest_changed = std::min(lowest_changed, i);
            highest_changed = i;
        }
        const bool changed = lowest_changed < kImageSize;
        if (status != PatchLineStatus::applied) QX_FUZZ_CHECK(outcome.pointer == pointer_before);
        if (status == PatchLineStatus::outside_image) QX_FUZZ_CHECK(!changed);
        if (status == PatchLineStatus::applied) {
            QX_FUZZ_CHECK(outcome.pointer <= kImageSize);
            QX_FUZZ_CHECK(!changed || highest_changed < outcome.pointer);
            if (line.text[0] == '=') QX_FUZZ_CHECK(!changed || lowest_changed >= pointer_before);
            continue;
        }
        outcome.status =
            status == PatchLineStatus::syntax_error ? PatchRunStatus::syntax_error : PatchRunStatus::outside_image;
        outcome.number = line.number;
        break;
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& folder = qx::fuzz::ScratchFolder::instance();
    folder.write("FUZZ.PAT", qx::fuzz::input(data, size));
    qx::run::RunState state(qx::fuzz::machine().pc);

    const std::vector<PatchLine> lines = read_lines(state);
    check_lines(lines, data, size);
    GuardedImage one_by_one;
    const LineByLine expected = apply_one_by_one(lines, one_by_one);

    GuardedImage whole;
    std::uint16_t pointer = 0;
    qx::console::LineBuffer scratch;
    QuietProgress progress;
    PatchRun run;
    {
        // Opens the file a second time, now that read_lines has released it, and releases it again
        // at the end of this block.
        const ToolFile file(state);
        ToolFileSource source(state.files, state.tool);
        run = apply_patch_text(source, std::span<std::uint8_t, kPatchBlockSize>(state.work_buffer), whole.image(),
                               pointer, scratch, progress);
    }
    QX_FUZZ_CHECK(whole.guards_intact());
    QX_FUZZ_CHECK(run.status == expected.status);
    // The line number means something only when a line stopped the run; after a complete run the
    // expected number is just its initial 0.
    if (run.status != PatchRunStatus::complete) QX_FUZZ_CHECK(run.line.number == expected.number);
    QX_FUZZ_CHECK(pointer == expected.pointer);
    QX_FUZZ_CHECK(whole.bytes == one_by_one.bytes);
    return 0;
}
