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

// The text's word need not be the enumerator's: "delete" selects FileService::remove. If
// kFileServiceCount grew without a new row here, the last pair would hold an empty name, and an
// item such as "=3" would match it.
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

// The match is exact and case-sensitive, so "Read" or "read " names no service.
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
    // from_chars skips no blanks and takes no sign for an unsigned value. It stops at the first
    // non-digit, so "3x" leaves stop short of end, and "4294967296" gives a range error. Zero is
    // refused because a zero in first_failing_call means that the service has no item.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end || value == 0) return std::nullopt;
    return value;
}

}  // namespace

namespace {

struct ParsedItem {
    FileService service = FileService::open;
    // Left empty for SERVICE=N, which sends the item to the per-service counts instead of the
    // per-file list.
    std::optional<FcbFileName> name;  // SERVICE@NAME
    std::uint32_t call = 0;
};

// One SERVICE=N or SERVICE@NAME=N item; NAME is a DOS name without drive or
// "?", in either case.
std::optional<ParsedItem> parse_item(std::string_view item) {
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view left = item.substr(0, equals);
    const std::size_t at = left.find('@');
    const std::optional<FileService> service = service_named(left.substr(0, at));
    const std::optional<std::uint32_t> call = positive_number(item.substr(equals + 1));
    if (!service || !call) return std::nullopt;
    ParsedItem parsed{*service, std::nullopt, *call};
    if (at == std::string_view::npos) return parsed;
    parsed.name = dos_names::from_host_name(left.substr(at + 1));
    if (!parsed.name) return std::nullopt;
    return parsed;
}

}  // namespace

// The whole text must be one item: a comma ends up in the service, the name or the number and is
// refused there. On failure the plan's members keep their values. Without a name, a blank one is
// stored and crash_any_file is set.
bool FaultPlan::parse_crash(std::string_view text) {
    const std::optional<ParsedItem> item = parse_item(text);
    if (!item) return false;
    crash = FileFault{item->service, item->name.value_or(FcbFileName{}), item->call};
    crash_any_file = !item->name;
    return true;
}

// One bad item refuses the whole text. Empty text is a plan without faults, but an empty item is
// an error: "read=1," leaves "" after the comma, which has no "=".
std::optional<FaultPlan> FaultPlan::parse(std::string_view text) {
    FaultPlan plan;
    if (text.empty()) return plan;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const std::optional<ParsedItem> parsed = parse_item(item);
        if (!parsed) return std::nullopt;
        if (!parsed->name) {
            std::uint32_t& slot = plan.first_failing_call[static_cast<std::size_t>(parsed->service)];
            // Naming a service twice is a slip whose meaning nobody can tell.
            if (slot != 0) return std::nullopt;
            slot = parsed->call;
        } else {
            // Checked before the append below, which would otherwise index past the end of
            // file_faults.
            if (plan.file_fault_count == kMaxFileFaults) return std::nullopt;
            const auto faults = std::span(plan.file_faults).first(plan.file_fault_count);
            for (const FileFault& fault : faults)
                if (fault.service == parsed->service && fault.name == *parsed->name) return std::nullopt;
            plan.file_faults[plan.file_fault_count++] = FileFault{parsed->service, *parsed->name, parsed->call};
        }
        if (comma == std::string_view::npos) return plan;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace qx::platform
