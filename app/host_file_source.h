// A patch file on the host as records: read a block of records at a time, a
// short last record filled with zeros.
#pragma once

#include <cstdint>
#include <span>

#include "natives/filetools/patch_reader.h"

namespace qx::app {

class HostFileSource final : public filetools::RecordSource {
public:
    // Reads `descriptor` from where it stands; `owned`: closed with the source.
    HostFileSource(int descriptor, bool owned) : descriptor_(descriptor), owned_(owned) {}
    ~HostFileSource();
    HostFileSource(const HostFileSource&) = delete;
    HostFileSource& operator=(const HostFileSource&) = delete;

    Result read(std::span<std::uint8_t, filetools::kPatchBlockSize> buffer) override;

private:
    int descriptor_;
    bool owned_;
    bool ended_ = false;
};

}  // namespace qx::app
