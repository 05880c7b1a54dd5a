// Why a patch-file line was refused, in words, for batch use's messages on
// standard error: "BOGUS is no label", "no \"=\" in the line", ...
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "natives/filetools/patch_line.h"

namespace qx::run {

// The reason's parts: the text at fault (may be empty), then the words that
// follow it.
struct PatchFaultReason {
    std::span<const std::uint8_t> text;
    std::string_view words;
};

PatchFaultReason patch_fault_reason(const filetools::PatchLineFault& fault, std::span<const std::uint8_t> line);

}  // namespace qx::run
