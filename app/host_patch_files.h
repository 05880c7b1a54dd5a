// The --apply files of a batch run: host paths ("-" is standard input),
// opened one at a time as the run comes to each.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/host_file_source.h"
#include "run/batch.h"

namespace qx::app {

class HostPatchFiles final : public run::BatchPatchFiles {
public:
    explicit HostPatchFiles(const std::vector<std::string>& paths) : paths_(paths) {}

    std::size_t count() const override { return paths_.size(); }
    std::string_view name(std::size_t index) const override { return paths_.at(index); }
    // A file that cannot be opened, or a folder, is told on standard error.
    filetools::RecordSource* open(std::size_t index) override;
    void close() override { open_.reset(); }

private:
    const std::vector<std::string>& paths_;
    std::optional<HostFileSource> open_;  // the file open now
};

}  // namespace qx::app
