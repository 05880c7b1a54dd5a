// Patch-file text in memory for the tests: a record source over bytes (that
// can fail after some records) and a record sink that keeps what it gets
// (and can refuse after some records).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "natives/filetools/patch_file.h"
#include "natives/filetools/patch_reader.h"
#include "natives/filetools/patch_writer.h"

namespace qx::testing {

// The position is kept between calls, so repeated reads hand out the text block by block. One
// object therefore serves one pass over the text.
class MemorySource final : public filetools::RecordSource {
public:
    explicit MemorySource(std::string text, int failing_record = -1)
        : bytes_(text.begin(), text.end()), failing_record_(failing_record) {}

    // Stops early at the end of the text or at the failing record. Records copied before that
    // point still count in the result.
    Result read(std::span<std::uint8_t, filetools::kPatchBlockSize> buffer) override {
        Result result;
        for (int i = 0; i < filetools::kPatchBlockRecords; ++i) {
            const std::size_t start = next_record_ * filetools::kPatchRecordSize;
            // Tested before the failure, so a failing record that lies behind the end of the text
            // has no effect.
            if (start >= bytes_.size()) return result;
            // The position does not move on a failure, so a repeated read fails again.
            if (failing_record_ >= 0 && next_record_ >= static_cast<std::size_t>(failing_record_)) {
                result.failed = true;
                return result;
            }
            const std::size_t length = std::min<std::size_t>(filetools::kPatchRecordSize, bytes_.size() - start);
            auto into = buffer.begin() + i * filetools::kPatchRecordSize;
            // The buffer may still hold an earlier block, so a short last record is padded with
            // zeros, which the patcher ignores.
            std::fill(into, into + filetools::kPatchRecordSize, 0);
            std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(start), length, into);
            ++next_record_;
            ++result.records;
        }
        return result;
    }

private:
    std::vector<std::uint8_t> bytes_;
    int failing_record_;
    std::size_t next_record_ = 0;
};

// Joins the accepted records in text, where a test can read them.
class MemorySink final : public filetools::RecordSink {
public:
    explicit MemorySink(int failing_record = -1) : failing_record_(failing_record) {}

    bool write(std::span<const std::uint8_t, filetools::kPatchRecordSize> record) override {
        // With 2 given, records 0 and 1 are kept and later ones refused; a refused record leaves
        // the text as it was.
        if (failing_record_ >= 0 && records_ >= failing_record_) return false;
        text.append(record.begin(), record.end());
        ++records_;
        return true;
    }

    std::string text;

private:
    int failing_record_;
    int records_ = 0;
};

// For callers that need a progress object but do not look at it.
class QuietProgress final : public filetools::PatchProgress {
public:
    void next_line() override {}
};

}  // namespace qx::testing
