// The fault plan's text: comma-separated SERVICE=N and SERVICE@NAME=N items.
#include <array>
#include <charconv>
#include <limits>
#include <span>
#include <utility>

#include "platform/dos_files.h"
#include "platform/dos_files_names.h"

namespace qx::platform {

namespace {

// The plan's text says "delete" for FileService::remove; the other words match their enumerators.
// Matching is exact, so "Open" is not found.
constexpr std::array<std::pair<std::string_view, FileService>, kFileServiceCount> kServiceNames{{
    {"open", FileService::open},
    {"create", FileService::create},
    {"close", FileService::close},
    {"delete", FileService::remove},
    {"rename", FileService::rename},
    {"read", FileService::read},
    {"write", FileService::write},
    {"sync", FileService::sync},
}};

std::optional<FileService> service_named(std::string_view name) {
    for (const auto& [text, service] : kServiceNames) {
        if (text == name) return service;
    }
    return std::nullopt;
}

// A positive decimal number of digits only that fits in 32 bits.
std::optional<std::uint32_t> positive_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Trailing text as in "3x", a sign, or a value beyond 32 bits is refused. So is 0, which the
    // plan keeps for "never".
    if (error != std::errc{} || stop != end || value == 0) return std::nullopt;
    return value;
}

}  // namespace

std::optional<FaultPlan> FaultPlan::parse(std::string_view text) {
    FaultPlan plan;
    if (text.empty()) return plan;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view left = item.substr(0, equals);
        const std::size_t at = left.find('@');
        // Without "@", at is npos and substr takes the whole left side as the service.
        const std::optional<FileService> service = service_named(left.substr(0, at));
        const std::optional<std::uint32_t> call = positive_number(item.substr(equals + 1));
        if (!service || !call) return std::nullopt;
        if (at == std::string_view::npos) {
            std::uint32_t& slot = plan.first_failing_call[static_cast<std::size_t>(*service)];
            // Naming a service twice is a slip whose meaning nobody can tell.
            if (slot != 0) return std::nullopt;
            slot = *call;
        } else {
            // NAME is a DOS name without drive or "?", in either case.
            const std::optional<FcbFileName> name = dos_names::from_host_name(left.substr(at + 1));
            // The bound is checked before the append below, so a 17th file item makes the text
            // malformed.
            if (!name || plan.file_fault_count == kMaxFileFaults) return std::nullopt;
            const auto faults = std::span(plan.file_faults).first(plan.file_fault_count);
            // Only the same service on the same name is a duplicate; one file may have a fault for
            // each of several services.
            for (const FileFault& fault : faults)
                if (fault.service == *service && fault.name == *name) return std::nullopt;
            plan.file_faults[plan.file_fault_count++] = FileFault{*service, *name, *call};
        }
        if (comma == std::string_view::npos) return plan;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace qx::platform
