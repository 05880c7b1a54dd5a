// The program file's start-up load and stamp check on any file. The file is
// taken exactly when it holds 33 whole records and the three version stamps;
// the image buffer then holds its first 4224 bytes, and the records kept for
// a put-back are the same. A file that is refused was still read only: it is
// never changed, and the image holds its bytes with zeros behind them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "data/data_space.h"
#include "fuzz_check.h"
#include "run/run_state.h"
#include "run/start_up.h"
#include "userarea/stamps.h"

namespace {

bool stamps_match(const std::uint8_t* data, std::size_t size) {
    for (const qx::userarea::VersionStamp& stamp : qx::userarea::kVersionStamps) {
        const std::size_t at = stamp.address + qx::userarea::kImageOffset;
        if (at + 3 > size || !std::equal(stamp.value.begin(), stamp.value.end(), data + at)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& folder = qx::fuzz::ScratchFolder::instance();
    folder.write("QX.EXE", qx::fuzz::input(data, size));
    qx::run::RunState state(qx::fuzz::machine().pc);
    state.program.fcb.file_name.name = {'Q', 'X', ' ', ' ', ' ', ' ', ' ', ' '};
    state.program.fcb.file_name.type = {'E', 'X', 'E'};

    const std::optional<std::uint16_t> problem = qx::run::program_file_problem(state);
    const bool fits = size >= qx::run::kImageSize && stamps_match(data, size);
    QX_FUZZ_CHECK(problem.has_value() != fits);
    if (problem) {
        QX_FUZZ_CHECK(*problem == qx::data::pos::wrong_version || *problem == qx::data::pos::too_short);
        QX_FUZZ_CHECK((*problem == qx::data::pos::too_short) == stamps_match(data, size));
    }

    const std::size_t held = std::min<std::size_t>(size, qx::run::kImageSize);
    QX_FUZZ_CHECK(std::equal(data, data + held, state.image.begin()));
    QX_FUZZ_CHECK(std::all_of(state.image.begin() + static_cast<std::ptrdiff_t>(held), state.image.end(),
                              [](std::uint8_t b) { return b == 0; }));
    if (fits) QX_FUZZ_CHECK(state.original_records == state.image);
    QX_FUZZ_CHECK(folder.read("QX.EXE") == std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
