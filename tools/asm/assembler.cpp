/*
 * Turns source files into one data space of at most 65536 bytes, or into a list of messages and no
 * data space. The files are lexed one by one and parsed together; the words found then give the
 * word table, which turns the texts inside the chunks into token bytes. Only after that are sizes
 * final, so Layout comes last: it walks the chunks once to place the labels and once more to write
 * bytes, with the word table behind the last chunk. The stages report into one shared Diagnostics,
 * which is checked between them.
 */
#include "tools/asm/assembler.h"

#include <functional>
#include <map>
#include <string_view>

#include "tools/asm/data_model.h"
#include "tools/asm/lexer.h"
#include "tools/asm/parser.h"
#include "tools/asm/text_escapes.h"
#include "tools/asm/word_table.h"

namespace qx::assembler {
namespace {

AssemblyResult failure(const Diagnostics& diagnostics) { return {std::nullopt, diagnostics.messages(), {}}; }

std::string_view base_name(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A SHOW whose screen the help sources lack would answer "not available".
// The data space's own help directories answer too.
void check_shown_screens(const ParsedProgram& program, const std::set<std::string>& help_screens,
                         Diagnostics& diagnostics) {
    const std::set<std::string> in_memory(program.module_screens.begin(), program.module_screens.end());
    for (const ShownScreen& screen : program.shown_screens) {
        // Names are compared with their trailing blanks in place; the blanks are cut below for the
        // message alone.
        if (help_screens.count(screen.name) != 0 || in_memory.count(screen.name) != 0) continue;
        std::string name = screen.name;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        diagnostics.error(screen.place, "SHOW " + quote_bytes(name) +
                                            " names no help screen of the help sources (no `screen " + name +
                                            "` in the .qxh files) nor of a help_directory");
    }
}

// Must run before Layout, which measures the chunks as they stand and whose emit_chunk writes
// bytes for RawBytes and LabelReference pieces but none for a TextRun. Label references are left
// as they are, to be resolved once positions are known.
void tokenise_texts(std::vector<Chunk>& chunks, const WordTable& table) {
    for (Chunk& chunk : chunks)
        for (Piece& piece : chunk.pieces)
            if (const auto* text = std::get_if<TextRun>(&piece)) piece = RawBytes{table.tokenise(text->characters)};
}

std::string slot_title(std::size_t slot, const WordSlot& word) {
    const std::string token = hex(static_cast<unsigned>(kFirstToken + slot), 2);
    if (word.use == WordSlot::Use::self_printing) return "word slot " + token + ": prints itself";
    return "word slot " + token + ": " + quote_bytes(word.fragment);
}

// The second pass: positions, then bytes.
class Layout {
public:
    Layout(std::span<const SourceFile> files, Diagnostics& diagnostics) : files_(files), diagnostics_(diagnostics) {}

    // Labels are placed before any byte is written, so a reference may point forward to a later
    // chunk. Bad references do not stop the writing, and one run can report several of them. The
    // patch pairs come last because their check reads the bytes written. The result is moved out
    // of space_, so a Layout serves for one run.
    std::optional<DataSpace> run(const std::vector<Chunk>& chunks, const std::vector<WordEntry>& words,
                                 const WordTable& table, const std::vector<PatchPairCheck>& patch_pair_checks) {
        if (!place_labels(chunks, words, table)) return std::nullopt;
        for (const Chunk& chunk : chunks) emit_chunk(chunk);
        emit_word_table(table);
        for (const PatchPairCheck& check : patch_pair_checks) check_patch_pair(check);
        if (diagnostics_.any()) return std::nullopt;
        return std::move(space_);
    }

private:
    bool place_labels(const std::vector<Chunk>& chunks, const std::vector<WordEntry>& words, const WordTable& table) {
        std::size_t position = 0;
        for (const Chunk& chunk : chunks) {
            // From here on position is the end of the chunk, which is what the limit is checked
            // against. With chunks of 10 and 5 bytes it is 15 at the second, whose label goes to
            // 15 - 5 = 10.
            position += byte_size(chunk.pieces);
            if (position > kLargestDataSpace) {
                diagnostics_.error(chunk.place, "the data space passes 65536 bytes here");
                return false;
            }
            // emplace does not overwrite: were a label to occur twice, references would go to its
            // first position.
            if (!chunk.label.empty())
                labels_.emplace(chunk.label, PlacedLabel{static_cast<std::uint16_t>(position - byte_size(chunk.pieces)),
                                                         chunk.kind, chunk.place});
        }
        position += word_table_size(table);
        if (position > kLargestDataSpace) {
            // The message points at the first word entry, or without words at the last chunk.
            const SourcePlace place = !words.empty()    ? words.front().place
                                      : !chunks.empty() ? chunks.back().place
                                                        : SourcePlace{};
            diagnostics_.error(place, "the data space passes 65536 bytes with the word table");
            return false;
        }
        return true;
    }

    // Has to count just what emit_word_table writes, or the limit would be checked against a wrong
    // size. Each used slot takes its fragment and a zero byte, and the unused slots share a single
    // zero: fragments of 3 and 5 bytes with the other slots unused take 4 + 6 + 1 = 11.
    static std::size_t word_table_size(const WordTable& table) {
        std::size_t size = 0;
        bool any_unused = false;
        for (const WordSlot& slot : table.slots()) {
            if (slot.use == WordSlot::Use::unused)
                any_unused = true;
            else
                size += slot.fragment.size() + 1;
        }
        return size + (any_unused ? 1 : 0);
    }

    // The offset at which the next byte will go. Sixteen bits reach up to 65535, which is why
    // place_labels checks the total size before anything is written.
    std::uint16_t here() const { return static_cast<std::uint16_t>(space_.bytes.size()); }

    void emit_chunk(const Chunk& chunk) {
        const std::string origin =
            std::string(base_name(files_[chunk.place.file].name)) + ":" + std::to_string(chunk.place.line);
        space_.blocks.push_back({here(),
                                 (chunk.label.empty() ? std::string("(no label)") : chunk.label) + "  " + origin,
                                 chunk.kind == LabelKind::script});
        if (!chunk.label.empty()) space_.labels.push_back({chunk.label, here()});
        for (const Piece& piece : chunk.pieces) {
            if (const auto* raw = std::get_if<RawBytes>(&piece)) {
                space_.bytes.insert(space_.bytes.end(), raw->bytes.begin(), raw->bytes.end());
            } else if (const auto* reference = std::get_if<LabelReference>(&piece)) {
                // An unknown label yields 0 and still fills its two bytes, so what follows keeps
                // its place; run then drops the whole data space because of the error.
                const std::uint16_t position = resolve(*reference);
                // The low byte goes first: position 0x0123 is written as 23 01.
                space_.bytes.push_back(static_cast<std::uint8_t>(position & 0xFFu));
                space_.bytes.push_back(static_cast<std::uint8_t>(position >> 8));
            }
        }
    }

    void emit_word_table(const WordTable& table) {
        bool any_unused = false;
        for (std::size_t slot = 0; slot < kWordSlotCount; ++slot) {
            const WordSlot& word = table.slots()[slot];
            if (word.use == WordSlot::Use::unused) {
                any_unused = true;
                continue;
            }
            space_.word_slots[slot] = here();
            space_.blocks.push_back({here(), slot_title(slot, word)});
            for (const char c : word.fragment) space_.bytes.push_back(static_cast<std::uint8_t>(c));
            space_.bytes.push_back(0x00);
        }
        if (!any_unused) return;
        // One zero byte serves as the fragment of all unused slots, which get the same offset in
        // the loop below.
        const std::uint16_t empty = here();
        space_.blocks.push_back({empty, "the empty fragment of every unused word slot"});
        space_.bytes.push_back(0x00);
        for (std::size_t slot = 0; slot < kWordSlotCount; ++slot)
            if (table.slots()[slot].use == WordSlot::Use::unused) space_.word_slots[slot] = empty;
    }

    std::span<const SourceFile> files_;
    Diagnostics& diagnostics_;
    struct PlacedLabel {
        std::uint16_t position;
        LabelKind kind;
        SourcePlace place;
    };

    // The position of the label, once it is known to be of the kind the reference needs.
    std::uint16_t resolve(const LabelReference& reference) {
        const auto found = labels_.find(reference.name);
        if (found == labels_.end()) {
            diagnostics_.error(reference.place, "unknown label " + reference.name);
            return 0;
        }
        const PlacedLabel& label = found->second;
        // A label of the wrong kind is reported, yet its position is still returned so that the
        // writing can go on.
        if (!fits(reference.needs, label.kind))
            diagnostics_.error(reference.place, reference.user + " needs " + std::string(needed_kind(reference.needs)) +
                                                    "; " + reference.name + " is " +
                                                    std::string(kind_name(label.kind)) + " (" +
                                                    diagnostics_.where(label.place) + ")");
        return label.position;
    }

    // A PATCHLIST pair outside the write window is an error unless its string is empty.
    void check_patch_pair(const PatchPairCheck& check) {
        const auto found = labels_.find(check.string_label);
        if (found == labels_.end()) return;  // reported already
        const std::uint16_t position = found->second.position;
        // The first byte at the label is taken as the string's length; a label at or past the end
        // of the bytes counts as empty.
        const std::uint8_t count = position < space_.bytes.size() ? space_.bytes[position] : 0;
        if (count == 0) return;
        diagnostics_.error(check.place, "PATCHLIST address " + hex(check.address, 4) +
                                            " lies outside the write window (0x011A to 0x0E7F), and its string " +
                                            check.string_label + " is not empty");
    }

    // Raw bytes may stand in for a text, a counted string or a block, but never for a script.
    static bool fits(ReferenceKind needs, LabelKind kind) {
        switch (needs) {
        case ReferenceKind::any: return true;
        case ReferenceKind::text: return kind == LabelKind::text || kind == LabelKind::bytes;
        case ReferenceKind::counted: return kind == LabelKind::counted || kind == LabelKind::bytes;
        case ReferenceKind::block: return kind == LabelKind::block || kind == LabelKind::bytes;
        case ReferenceKind::script: return kind == LabelKind::script;
        }
        return false;
    }
    static std::string_view needed_kind(ReferenceKind needs) {
        switch (needs) {
        case ReferenceKind::text: return "a text";
        case ReferenceKind::counted: return "a counted string";
        case ReferenceKind::block: return "a block";
        case ReferenceKind::script: return "a script label";
        case ReferenceKind::any: break;
        }
        // resolve does not get here for the kind any, since fits accepts every label for it.
        return "a label";
    }
    static std::string_view kind_name(LabelKind kind) {
        switch (kind) {
        case LabelKind::text: return "a text";
        case LabelKind::bytes: return "raw bytes";
        case LabelKind::counted: return "a counted string";
        case LabelKind::block: return "a block";
        case LabelKind::script: return "a script label";
        }
        return "a label";
    }

    std::map<std::string, PlacedLabel, std::less<>> labels_;
    DataSpace space_;
};

}  // namespace

AssemblyResult assemble(std::span<const SourceFile> files, const AssemblerOptions& options) {
    Diagnostics diagnostics(files);
    ProgramParser parser(options.user_area_names, diagnostics);
    std::vector<std::vector<SourceLine>> lines;
    // The index i goes with the file's lines, because a place names its file by its index in
    // files.
    for (std::size_t i = 0; i < files.size(); ++i) lines.push_back(lex_file(i, files[i].text, diagnostics));
    parser.parse_files(std::move(lines));
    SettingsTable settings =
        build_settings_table(parser.menus(), parser.scripts(), options.user_area_names, diagnostics);
    ParsedProgram program = parser.take_program();
    if (options.help_screens != nullptr) check_shown_screens(program, *options.help_screens, diagnostics);
    // Errors from lexing, parsing, the settings and the help screens are reported together here,
    // before words are allocated from a program that may be incomplete.
    if (diagnostics.any()) return failure(diagnostics);

    const std::optional<WordTable> table = WordTable::allocate(program.words, program.self_printing, diagnostics);
    if (!table) return failure(diagnostics);
    tokenise_texts(program.chunks, *table);

    std::optional<DataSpace> space =
        Layout(files, diagnostics).run(program.chunks, program.words, *table, program.patch_pair_checks);
    if (!space) return failure(diagnostics);
    return {std::move(space), {}, std::move(settings)};
}

}  // namespace qx::assembler
