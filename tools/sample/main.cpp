// qxsample: makes sample files for trying and testing the installer.
//
//   qxsample program FILE [SIZE]   a program file of SIZE bytes (default 24576)
//   qxsample overlay FILE [GROUPS] a printer overlay of GROUPS driver groups (default 8)
//
// Bad usage exits with status 2 and a usage line; a file that cannot be
// written exits with status 1, and no part of it is left behind.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/hex_digit.h"
#include "tools/common/file_io.h"
#include "tools/sample/printer_overlay_file.h"
#include "tools/sample/program_file.h"

namespace {

constexpr int kExitWriteFailed = 1;
constexpr int kExitUsage = 2;

int usage() {
    std::fputs(
        "usage: qxsample program FILE [SIZE]\n"
        "  writes a program file of SIZE bytes (4224 bytes to 1 GiB, default 24576)\n"
        "       qxsample overlay FILE [GROUPS]\n"
        "  writes a printer overlay of GROUPS driver groups (1 to 99, default 8)\n",
        stderr);
    return kExitUsage;
}

// Decimal, or hex after 0x.
std::optional<std::size_t> parse_size(std::string_view text) {
    unsigned base = 10;
    // The prefix needs at least one character after it. A bare "0x" stays decimal and is rejected
    // at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // The limit counts digits after the prefix is gone. Ten hex digits stay below 2^40, so the
    // loop cannot overflow a 64-bit size_t.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::size_t value = 0;
    for (const char c : text) {
        const std::optional<std::uint8_t> digit = qx::platform::hex_digit_value(static_cast<std::uint8_t>(c));
        // The digit helper also knows the hex letters, so the base test is what rejects "12a" as
        // decimal: a is 10, which is not below 10.
        if (!digit || *digit >= base) return std::nullopt;
        // For "0x1080" the value goes 1, 16, 264, 4224.
        value = value * base + *digit;
    }
    return value;
}

int make_program(const std::string& path, std::size_t size) {
    // The returned optional holds an error message, so an empty one means success.
    if (const std::optional<std::string> error =
            qx::tools::write_whole_file(path, qx::sample::make_program_file(size))) {
        std::fprintf(stderr, "qxsample: cannot write %s: %s\n", path.c_str(), error->c_str());
        return kExitWriteFailed;
    }
    return 0;
}

int make_overlay(const std::string& path, int groups) {
    if (const std::optional<std::string> error =
            qx::tools::write_whole_file(path, qx::sample::make_printer_overlay(groups))) {
        std::fprintf(stderr, "qxsample: cannot write %s: %s\n", path.c_str(), error->c_str());
        return kExitWriteFailed;
    }
    return 0;
}

// GROUPS: decimal, 1 to 99.
std::optional<int> parse_groups(std::string_view text) {
    // Two characters at most keep the value within 99. A leading zero counts as a character: "08"
    // gives 8, but "008" is rejected.
    if (text.empty() || text.size() > 2) return std::nullopt;
    int groups = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        groups = groups * 10 + (c - '0');
    }
    // The loop accepts "0" and "00", so zero has to be turned away here.
    if (groups < 1 || groups > qx::sample::kMostOverlayGroups) return std::nullopt;
    return groups;
}

}  // namespace

int main(int argc, char** argv) {
    // argc includes the program's own name: 3 means the number was left out, 4 that it was given.
    if (argc < 3 || argc > 4) return usage();
    if (std::string_view(argv[1]) == "overlay") {
        int groups = qx::sample::kDefaultOverlayGroups;
        if (argc == 4) {
            const std::optional<int> parsed = parse_groups(argv[3]);
            // Text that is no number and a number out of range both arrive here as an empty
            // result, so the message quotes the argument as typed.
            if (!parsed) {
                std::fprintf(stderr, "qxsample: an overlay has 1 to 99 driver groups, not \"%s\"\n", argv[3]);
                return kExitUsage;
            }
            groups = *parsed;
        }
        return make_overlay(argv[2], groups);
    }
    if (std::string_view(argv[1]) != "program") return usage();
    std::size_t size = qx::sample::kDefaultProgramFile;
    if (argc == 4) {
        const std::optional<std::size_t> parsed = parse_size(argv[3]);
        // Unlike the overlay branch, text that does not parse gets the usage line, while a parsed
        // size out of range gets its own message below.
        if (!parsed) return usage();
        size = *parsed;
        // make_program_file relies on this range: it takes the header from the front of a buffer
        // of this size, so a size below the header's 512 bytes must not reach it.
        if (size < qx::sample::kSmallestProgramFile || size > qx::sample::kLargestProgramFile) {
            std::fprintf(stderr, "qxsample: a program file has 4224 bytes to 1 GiB, not %zu\n", size);
            return kExitUsage;
        }
    }
    return make_program(argv[2], size);
}
