// What the first pass makes of the sources: labelled chunks of the data
// space whose bytes are not all known yet. Text runs wait for the whole word
// table to be tokenised; label references wait for every label's position.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "tools/common/diagnostics.h"

namespace qx::assembler {

using tools::Diagnostics;
using tools::SourceFile;
using tools::SourcePlace;

struct RawBytes {
    std::vector<std::uint8_t> bytes;
};

// Characters of a screen text, to be replaced by word tokens where fragments match.
struct TextRun {
    std::string characters;
};

// What a label marks: the directive that defined it, or a place in a script.
enum class LabelKind : std::uint8_t { text, bytes, counted, block, script };

// What a reference needs its label to be.
enum class ReferenceKind : std::uint8_t {
    any,      // a word item of raw bytes
    text,     // a text or raw bytes (PRINT)
    counted,  // a counted string or raw bytes (PUTSTR, PATCHLIST)
    block,    // a block or raw bytes (PUTBLK)
    script,   // a script position (jumps, calls, key tables)
};

// The 16-bit little-endian position of a label in the data space.
struct LabelReference {
    std::string name;
    SourcePlace place;
    ReferenceKind needs = ReferenceKind::any;
    std::string user;  // what holds the reference, for messages ("GOSUB")
};

using Piece = std::variant<RawBytes, TextRun, LabelReference>;

// The bytes the pieces take; a text run counts as untokenised.
inline std::size_t byte_size(const std::vector<Piece>& pieces) {
    std::size_t size = 0;
    for (const Piece& piece : pieces) {
        if (const auto* raw = std::get_if<RawBytes>(&piece))
            size += raw->bytes.size();
        else if (const auto* text = std::get_if<TextRun>(&piece))
            size += text->characters.size();
        else
            size += 2;
    }
    return size;
}

struct Chunk {
    std::string label;  // empty: the chunk continues the one before it
    LabelKind kind = LabelKind::bytes;
    SourcePlace place;
    std::vector<Piece> pieces;

    void append_byte(std::uint8_t byte) { raw_tail().bytes.push_back(byte); }
    void append_word(std::uint16_t word) {
        append_byte(static_cast<std::uint8_t>(word & 0xFFu));
        append_byte(static_cast<std::uint8_t>(word >> 8));
    }
    void append_bytes(const std::string& bytes) {
        for (const char c : bytes) append_byte(static_cast<std::uint8_t>(c));
    }
    // Adjacent text strings form one run, so a fragment can match across them.
    void append_text(const std::string& characters) {
        if (pieces.empty() || !std::holds_alternative<TextRun>(pieces.back())) pieces.emplace_back(TextRun{});
        std::get<TextRun>(pieces.back()).characters += characters;
    }
    void append_reference(LabelReference reference) { pieces.emplace_back(std::move(reference)); }

private:
    RawBytes& raw_tail() {
        if (pieces.empty() || !std::holds_alternative<RawBytes>(pieces.back())) pieces.emplace_back(RawBytes{});
        return std::get<RawBytes>(pieces.back());
    }
};

struct WordEntry {
    std::string fragment;
    SourcePlace place;
};

// Bit i: the byte 0x80 + i is printed literally by some text, through the
// word slot of its own token byte.
using SelfPrintingClaims = std::bitset<128>;

// A PATCHLIST pair whose address lies outside the write window: an error
// unless the counted string it names turns out empty once laid out.
struct PatchPairCheck {
    std::uint16_t address;
    std::string string_label;
    SourcePlace place;
};

// A help screen that a SHOW names: its 6-character, blank-padded name.
struct ShownScreen {
    std::string name;
    SourcePlace place;
};

struct ParsedProgram {
    std::vector<Chunk> chunks;  // in source order
    std::vector<WordEntry> words;
    SelfPrintingClaims self_printing;
    std::vector<PatchPairCheck> patch_pair_checks;
    std::vector<ShownScreen> shown_screens;
    std::vector<std::string> module_screens;  // the names of the help directories in the data space
};

}  // namespace qx::assembler
