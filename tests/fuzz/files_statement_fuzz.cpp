// The CONFIG.SYS scanner on any text of fewer bytes than the work buffer
// holds, in the work buffer itself with guard bytes on both sides. It never
// writes outside the buffer; a text it leaves alone keeps every byte it was
// read with; an updated text ends at its first Ctrl-Z, within the buffer, and
// scanned again is correct as it stands.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "natives/filetools/files_statement.h"
#include "run/run_state.h"

namespace {

using namespace qx::filetools;

constexpr std::size_t kGuard = 64;
constexpr std::uint8_t kGuardByte = 0xC7;
constexpr std::size_t kBufferSize = qx::run::kWorkBufferSize;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= kBufferSize) return 0;  // such a file fills the buffer and is never scanned
    std::array<std::uint8_t, kGuard + kBufferSize + kGuard> bytes;
    bytes.fill(kGuardByte);
    const std::span<std::uint8_t> buffer(bytes.data() + kGuard, kBufferSize);
    std::copy_n(data, size, buffer.begin());

    const FilesUpdate update = update_files_statement(buffer, size);
    const auto is_guard = [](std::uint8_t b) { return b == kGuardByte; };
    QX_FUZZ_CHECK(std::all_of(bytes.begin(), bytes.begin() + kGuard, is_guard));
    QX_FUZZ_CHECK(std::all_of(bytes.end() - kGuard, bytes.end(), is_guard));

    if (update.check != FilesCheck::updated) {
        QX_FUZZ_CHECK(std::equal(data, data + size, buffer.begin()));
        QX_FUZZ_CHECK(buffer[size] == kEndOfText);
        return 0;
    }
    QX_FUZZ_CHECK(update.write_length >= 1 && update.write_length <= kBufferSize);
    const auto first_end = std::find(buffer.begin(), buffer.end(), kEndOfText);
    QX_FUZZ_CHECK(static_cast<std::size_t>(first_end - buffer.begin()) == update.write_length - 1);

    const FilesUpdate again = update_files_statement(buffer, update.write_length - 1);
    QX_FUZZ_CHECK(again.check == FilesCheck::correct);
    return 0;
}
