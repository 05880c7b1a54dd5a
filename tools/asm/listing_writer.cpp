/*
 * Renders the data space as text, block by block in the order of space.blocks. A plain block gets
 * its title and byte count; a script block goes through the disassembler one instruction at a
 * time, with two callbacks that turn positions and addresses into names.
 */
#include "tools/asm/listing_writer.h"

#include <map>

#include "script/disassembler.h"
#include "tools/asm/text_escapes.h"

namespace qx::assembler {
namespace {

constexpr std::string_view kInstructionIndent = "    ";

// The instruction's lines, each after the position column (or blanks).
void add_instruction(std::string& out, std::uint16_t position, const std::string& text) {
    const std::string blanks(6, ' ');
    std::size_t start = 0;
    bool first = true;
    // With <= even an empty text gives one line, so its position is still listed.
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        out += (first ? hex(position, 4) : blanks) + std::string(kInstructionIndent) + line + "\n";
        first = false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

}  // namespace

std::string render_listing(const DataSpace& space, const UserAreaLayout& user_area) {
    std::map<std::uint16_t, std::string> label_at;
    // When several labels share a position, the first in space.labels is the one displayed.
    for (const Label& label : space.labels) label_at.try_emplace(label.position, label.name);
    script::DisassemblyNames names;
    names.position = [&](std::uint16_t position) {
        const auto found = label_at.find(position);
        return found == label_at.end() ? std::string() : found->second;
    };
    names.address = [&](std::uint16_t address) { return user_area.name_of_address(address); };

    std::string out = "# The data space: " + std::to_string(space.bytes.size()) + " bytes; the scripts disassembled.\n";
    for (std::size_t i = 0; i < space.blocks.size(); ++i) {
        const ListingBlock& block = space.blocks[i];
        // A block ends where the next begins, so the blocks must be in ascending order: with
        // starts at 0 and 0x40 the first has 64 bytes.
        const std::size_t end = i + 1 < space.blocks.size() ? space.blocks[i + 1].position : space.bytes.size();
        out.append("\n").append(hex(block.position, 4)).append("  ").append(block.title);
        if (!block.script) {
            out += "  (" + std::to_string(end - block.position) + " bytes)\n";
            continue;
        }
        out += "\n";
        // The span begins at the start of the data space, not of the block, because position is an
        // offset from there. Its end keeps bytes of the next block out of the disassembly.
        const std::span<const std::uint8_t> bytes(space.bytes.data(), end);
        std::size_t position = block.position;
        while (position < end) {
            std::uint16_t next = 0;
            const std::string text = script::disassemble(bytes, static_cast<std::uint16_t>(position), &next, names);
            add_instruction(out, static_cast<std::uint16_t>(position), text);
            // Stops the block if the disassembler did not advance or next wrapped past 16 bits,
            // which would otherwise loop forever.
            if (next <= position) break;
            position = next;
        }
    }
    return out;
}

}  // namespace qx::assembler
