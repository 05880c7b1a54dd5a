// The printer overlay tool's selection parser on any typed line, over a
// driver table in the work buffer (guard bytes on both sides). The first
// input byte gives the number of names, the next ones where a new group
// begins; the rest is the line. Nothing outside the table's keep flags
// changes; a refused line keeps nothing; a line that is taken holds only
// digits, commas and blanks, and keeps exactly the groups it names.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>

#include "console/line_buffer.h"
#include "fuzz_check.h"
#include "natives/filetools/printer_overlay_selection.h"
#include "natives/filetools/printer_overlay_table.h"
#include "run/run_state.h"

namespace {

using namespace qx::filetools::overlay;

constexpr std::size_t kGuard = 64;
constexpr std::uint8_t kGuardByte = 0xC7;

// The numbers of the line's fields, as far as 9 digits go (a longer number
// is past any list).
std::set<long> named_numbers(std::span<const std::uint8_t> line) {
    std::set<long> numbers;
    long value = 0;
    bool digits = false;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ',') {
            if (digits) numbers.insert(value);
            value = 0;
            digits = false;
        } else if (line[i] >= '0' && line[i] <= '9') {
            value = std::min<long>(value * 10 + (line[i] - '0'), 1000000000L);
            digits = true;
        }
    }
    return numbers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int names = data[0] % (kMaxDrivers + 1);
    if (size < 1 + static_cast<std::size_t>(names)) return 0;
    std::array<std::uint8_t, kGuard + qx::run::kWorkBufferSize + kGuard> bytes;
    bytes.fill(kGuardByte);
    const WorkBuffer work(bytes.data() + kGuard, qx::run::kWorkBufferSize);
    DriverTable table(work);
    std::uint16_t start = 1;
    for (int i = 0; i < names; ++i) {
        if (i > 0 && (data[1 + i] & 1) != 0) ++start;
        const std::array<std::uint8_t, kNameSize> name{
            'N', 'A', 'M', 'E', static_cast<std::uint8_t>('0' + i / 10), static_cast<std::uint8_t>('0' + i % 10)};
        table.add(name, start);
    }
    const std::span<const std::uint8_t> line(
        data + 1 + names, std::min<std::size_t>(size - 1 - static_cast<std::size_t>(names), qx::console::kLineMaximum));
    const auto before = bytes;

    const bool taken = parse_selection(line, table);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool keep_flag = i >= kGuard && i < kGuard + static_cast<std::size_t>(names) * kTableEntrySize &&
                               (i - kGuard) % kTableEntrySize == 8;
        if (!keep_flag) QX_FUZZ_CHECK(bytes[i] == before[i]);
    }
    int kept = 0;
    for (int e = 0; e < names; ++e) {
        if (!table.keep(e)) continue;
        QX_FUZZ_CHECK(table.begins_group(e));
        ++kept;
    }
    if (!taken) {
        QX_FUZZ_CHECK(kept == 0);
        return 0;
    }
    for (const std::uint8_t c : line) QX_FUZZ_CHECK((c >= '0' && c <= '9') || c == ',' || c == ' ');
    const std::set<long> numbers = named_numbers(line);
    QX_FUZZ_CHECK(static_cast<int>(numbers.size()) == kept);
    for (const long number : numbers) {
        QX_FUZZ_CHECK(number >= 1 && number <= table.group_count());
        QX_FUZZ_CHECK(table.keep(table.group_entry(static_cast<int>(number))));
    }
    return 0;
}
