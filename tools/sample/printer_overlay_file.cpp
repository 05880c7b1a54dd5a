/*
 * Builds the overlay in memory by appending in file order: a filler record, the driver directory,
 * then the code of each group. Directory and code are written by two separate loops that share
 * only the per-group formulas for name count and code length, so both must keep using the same
 * formulas. Padding to a full record after each part makes the next one start on a record
 * boundary.
 */
#include "tools/sample/printer_overlay_file.h"

#include <algorithm>
#include <cstddef>

namespace qx::sample {
namespace {

constexpr std::size_t kRecord = 128;

// Cycles 1, 2, 3 as the group rises, so group 4 has one name again.
std::size_t names_of(int group) { return static_cast<std::size_t>((group - 1) % 3 + 1); }
std::size_t code_length(int group) { return static_cast<std::size_t>(100 * group + 28); }
// Rounds up: 128 bytes take one record, 228 take two.
std::size_t records_for(std::size_t bytes) { return (bytes + kRecord - 1) / kRecord; }

void pad_to_record(std::vector<std::uint8_t>& file) { file.resize(records_for(file.size()) * kRecord, 0); }

}  // namespace

std::vector<std::uint8_t> make_printer_overlay(int groups) {
    std::vector<std::uint8_t> file(kRecord);
    // The cast keeps the low 8 bits: i = 9 gives 272, stored as 16.
    for (std::size_t i = 0; i < kRecord; ++i) file[i] = static_cast<std::uint8_t>(i * 29 + 11);

    for (int g = 1; g <= groups; ++g) {
        for (std::size_t n = 0; n < names_of(g); ++n) {
            const std::uint8_t name[] = {'D',
                                         'R',
                                         'V',
                                         static_cast<std::uint8_t>('0' + g / 10),
                                         static_cast<std::uint8_t>('0' + g % 10),
                                         static_cast<std::uint8_t>('A' + n)};
            file.insert(file.end(), std::begin(name), std::end(name));
            file.push_back(static_cast<std::uint8_t>(g));
            file.push_back(static_cast<std::uint8_t>(n));
        }
        // This zero stands where another name's first letter would be, and so ends the group's
        // names. The code length follows, low byte first: group 3 has 328 bytes, stored as 0x48,
        // 0x01.
        file.push_back(0);
        file.push_back(static_cast<std::uint8_t>(code_length(g)));
        file.push_back(static_cast<std::uint8_t>(code_length(g) >> 8));
    }
    file.push_back(0);  // the directory's end byte
    pad_to_record(file);

    for (int g = 1; g <= groups; ++g) {
        // Earlier groups fill whole records with their own byte, while the last gets its exact
        // length and leaves the rest to the zero padding. With two groups, group 2 adds 228 bytes
        // and then 28 zeros.
        const std::size_t bytes = g == groups ? code_length(g) : records_for(code_length(g)) * kRecord;
        file.insert(file.end(), bytes, static_cast<std::uint8_t>(g));
    }
    pad_to_record(file);
    return file;
}

}  // namespace qx::sample
