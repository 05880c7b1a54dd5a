// The data-space assembler: turns the readable sources (menus declared by
// their items, menu scripts, screen texts, raw bytes, counted strings,
// blocks, help directories, the word table) into one data space addressed by
// 16-bit positions. User-area addresses may be given by the field names of
// the user-area layout (user_area.h). The language is described in
// userarea/menus/README.md.
//
// It works in two passes. The first reads every file into labelled chunks
// and gathers the whole word table, so a text in any file is tokenised
// against every fragment whatever the order of the files. The second lays
// the chunks out in source order, the word table's fragments after them, and
// fills in the label references, each checked against what it needs (a
// jump a script label, PRINT a text, ...). Given the names of the help
// screens, it refuses a SHOW of a screen that neither they nor a help
// directory of the data space holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "tools/asm/operands.h"
#include "tools/asm/settings_table.h"
#include "tools/common/diagnostics.h"

namespace qx::assembler {

using tools::Diagnostics;
using tools::SourceFile;
using tools::SourcePlace;

inline constexpr std::size_t kLargestDataSpace = 0x10000;

struct Label {
    std::string name;
    std::uint16_t position;
};

// A stretch of the data space for the listing: it runs up to the next block.
struct ListingBlock {
    std::uint16_t position;
    std::string title;
    bool script = false;  // it holds instructions of the menu script
};

struct DataSpace {
    std::vector<std::uint8_t> bytes;
    // Position of each slot's 0-ended fragment; token byte 0x80 + i is slot i.
    std::array<std::uint16_t, 128> word_slots{};
    std::vector<Label> labels;         // in position order
    std::vector<ListingBlock> blocks;  // in position order
};

struct AssemblerOptions {
    const UserAreaNames* user_area_names = nullptr;
    // The blank-padded names of the help screens of the help sources; when
    // given, every SHOW must name one of them.
    const std::set<std::string>* help_screens = nullptr;
};

struct AssemblyResult {
    std::optional<DataSpace> data_space;  // none when there were errors
    std::vector<std::string> errors;      // each "FILE:LINE: error: ..."
    SettingsTable settings;               // the menu items reached from the Installation Menu
};

AssemblyResult assemble(std::span<const SourceFile> files, const AssemblerOptions& options = {});

}  // namespace qx::assembler
