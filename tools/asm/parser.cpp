#include "tools/asm/parser.h"

#include <algorithm>

#include "tools/asm/item_tables.h"
#include "tools/asm/script_parser.h"
#include "tools/asm/text_escapes.h"

namespace qx::assembler {
namespace {

constexpr std::size_t kShortestFragment = 2;
// The message in parse_words spells out "2 to 28", so it must change along with these two limits.
constexpr std::size_t kLongestFragment = 28;
constexpr std::size_t kLongestCountedString = 255;
constexpr std::size_t kLongestBlock = 0xFFFF;
// Names in a help directory have this fixed width; shorter ones are padded with spaces.
constexpr std::size_t kScreenNameSize = 6;

std::string known_keywords(std::span<const std::string_view> keywords) {
    std::string list;
    for (const std::string_view keyword : keywords) list += (list.empty() ? "" : ", ") + std::string(keyword);
    return list;
}

}  // namespace

// Adding a directive takes a row here and a new array size, both here and in the header. A null
// parser marks the script, which parse_directive handles in a branch of its own. The menu keywords
// are absent because they are tested before this table is searched.
const std::array<ProgramParser::DirectiveKind, 7> ProgramParser::kDirectiveKinds{{
    {"words", false, LabelKind::bytes, &ProgramParser::parse_words},
    {"text", true, LabelKind::text, &ProgramParser::parse_text},
    {"bytes", true, LabelKind::bytes, &ProgramParser::parse_bytes},
    {"counted", true, LabelKind::counted, &ProgramParser::parse_counted},
    {"block", true, LabelKind::block, &ProgramParser::parse_block},
    {"help_directory", true, LabelKind::bytes, &ProgramParser::parse_help_directory},
    {"script", true, LabelKind::script, nullptr},
}};

void ProgramParser::parse_files(std::vector<std::vector<SourceLine>> files) {
    // A label line in column 0 goes on with the script or menu above it.
    const auto script_label = [](const Directive& open, const SourceLine& line) {
        // Only an open script or menu may take in a label line in column 0; below any other
        // directive such a line is left to start a new one.
        const Token& keyword = open.keyword();
        return keyword.kind == Token::Kind::name && (keyword.text == "script" || is_menu_keyword(keyword.text)) &&
               ScriptParser::is_label_line(line);
    };
    std::vector<Directive> directives;
    // Each file is gathered by itself, so a directive cannot run on from one file into the next.
    for (std::vector<SourceLine>& lines : files)
        for (Directive& directive : gather_directives(std::move(lines), diagnostics_, script_label))
            directives.push_back(std::move(directive));
    const auto is_frame = [](const Directive& directive) {
        return directive.keyword().kind == Token::Kind::name && directive.keyword().text == kMenuFrameKeyword;
    };
    for (const Directive& directive : directives)
        if (is_frame(directive)) menus_.read_frame(directive);
    // Frames must be skipped here, as they have been read already and the directive table has no
    // row for them.
    for (const Directive& directive : directives)
        if (!is_frame(directive)) parse_directive(directive);
}

void ProgramParser::parse_directive(const Directive& directive) {
    const Token keyword = directive.keyword();
    if (keyword.kind == Token::Kind::name && is_menu_keyword(keyword.text)) {
        if (std::optional<std::vector<Directive>> expansion = menus_.expand(directive))
            for (const Directive& expanded : *expansion) parse_directive(expanded);
        return;
    }
    const auto kind = std::find_if(kDirectiveKinds.begin(), kDirectiveKinds.end(), [&](const DirectiveKind& k) {
        return keyword.kind == Token::Kind::name && k.keyword == keyword.text;
    });
    if (kind == kDirectiveKinds.end()) {
        std::array<std::string_view, kDirectiveKinds.size()> keywords{};
        std::transform(kDirectiveKinds.begin(), kDirectiveKinds.end(), keywords.begin(),
                       [](const DirectiveKind& k) { return k.keyword; });
        diagnostics_.error(keyword.place, "unknown directive " + describe(keyword) +
                                              " (known: " + known_keywords(keywords) +
                                              ", menu_frame, menu, field_menu, letter_menu)");
        return;
    }

    Chunk chunk;
    chunk.place = keyword.place;
    chunk.kind = kind->kind;
    if (kind->parse == nullptr) {
        std::vector<Token> first_line(directive.lines.front().tokens.begin() + 1, directive.lines.front().tokens.end());
        TokenStream heading(std::move(first_line));
        if (!take_label(keyword, heading, chunk)) return;
        if (!heading.at_end()) {
            diagnostics_.error(heading.peek().place, keyword.text + " " + chunk.label +
                                                         " stands alone on its line; the instructions follow on "
                                                         "indented lines");
            return;
        }
        ScriptParser(operand_context_, labels_, program_).parse(directive, std::move(chunk));
        scripts_.push_back(directive);
        return;
    }

    std::vector<Token> tokens = directive.all_tokens();
    tokens.erase(tokens.begin());
    TokenStream items(std::move(tokens));
    if (kind->labelled && !take_label(keyword, items, chunk)) return;
    if (!(this->*kind->parse)(keyword, items, chunk)) return;
    if (kind->labelled || !chunk.pieces.empty()) program_.chunks.push_back(std::move(chunk));
}

// The chunk gets its label only once labels_ has accepted the name; otherwise the whole directive
// is given up.
bool ProgramParser::take_label(const Token& keyword, TokenStream& items, Chunk& chunk) {
    if (items.at_end() || items.peek().kind != Token::Kind::name) {
        diagnostics_.error(keyword.place, keyword.text + " needs a label name");
        return false;
    }
    const Token& name = items.take();
    if (!labels_.define(name)) return false;
    chunk.label = name.text;
    return true;
}

// Unlike the other item parsers, this one continues after a bad item, so all faulty fragments of a
// directive are reported together. The good ones are kept, in source order.
bool ProgramParser::parse_words(const Token&, TokenStream& items, Chunk&) {
    bool good = true;
    while (!items.at_end()) {
        const Token& item = items.take();
        if (item.kind != Token::Kind::string) {
            diagnostics_.error(item.place, "a word-table fragment must be a string, not " + describe(item));
            good = false;
            continue;
        }
        const std::string& fragment = item.text;
        if (fragment.size() < kShortestFragment || fragment.size() > kLongestFragment) {
            diagnostics_.error(item.place, "word-table fragment " + describe(item) + " is " +
                                               std::to_string(fragment.size()) +
                                               " characters long; fragments have 2 to 28");
            good = false;
            continue;
        }
        // Bytes from 0x80 up fail whether char is signed or not: they are either negative or above
        // 0x7E.
        if (!std::all_of(fragment.begin(), fragment.end(), [](char c) { return c >= 0x20 && c <= 0x7E; })) {
            diagnostics_.error(item.place,
                               "word-table fragment " + describe(item) + " may hold only printable characters");
            good = false;
            continue;
        }
        // The map belongs to the parser, so duplicates are found across separate words directives
        // and files. The first place stays in the map for the message.
        const auto [earlier, inserted] = fragments_.try_emplace(fragment, item.place);
        if (!inserted) {
            diagnostics_.error(item.place, "duplicate word-table fragment " + describe(item) + " (first at " +
                                               diagnostics_.where(earlier->second) + ")");
            good = false;
            continue;
        }
        program_.words.push_back({fragment, item.place});
    }
    return good;
}

bool ProgramParser::parse_text(const Token&, TokenStream& items, Chunk& chunk) {
    while (!items.at_end()) {
        const Token& item = items.take();
        if (item.kind == Token::Kind::string) {
            if (!take_text_string(item, chunk)) return false;
            continue;
        }
        if (item.kind == Token::Kind::name) {
            // Character codes are tried first, so a name found in both tables would mean the
            // character.
            if (const std::optional<std::uint8_t> code = find_character_code(item.text)) {
                chunk.append_byte(*code);
                continue;
            }
            if (const CodedItem* layout = find_coded_item(layout_codes(), item.text)) {
                chunk.append_byte(layout->code);
                // Unused operand slots hold none, which ends the list. The operand bytes directly
                // follow the code: a column operand of 40 adds 0x28 behind it.
                for (const OperandKind operand : layout->operands) {
                    if (operand == OperandKind::none) break;
                    if (!read_operand(operand, item, items, chunk, operand_context_)) return false;
                }
                continue;
            }
        }
        diagnostics_.error(item.place, "unknown item " + describe(item) + " in a text");
        return false;
    }
    // Even a text without items gets this byte, so its chunk is never empty.
    chunk.append_byte(0x00);
    return true;
}

// The string is appended only after all its bytes have passed, so a refused string leaves the
// chunk as it was.
bool ProgramParser::take_text_string(const Token& string, Chunk& chunk) {
    for (const char c : string.text) {
        // Plain char may be signed, which would make the comparison with 0x80 below fail for high
        // bytes.
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte == 0x00) {
            diagnostics_.error(string.place, "a 0 byte in a text would end it");
            return false;
        }
        // A layout code may need operands, and only the named form reads and checks them.
        if (const CodedItem* layout = layout_code_of_byte(byte)) {
            diagnostics_.error(string.place, "byte " + hex(byte, 2) + " in a text string is the layout code " +
                                                 std::string(layout->name) + "; write layout codes as named items");
            return false;
        }
        if (byte >= 0x80) {
            // Bit 0 stands for byte 0x80, so 0xA5 sets bit 0x25. High bytes written as named
            // character codes do not pass through here and set no bit.
            program_.self_printing.set(byte - 0x80u);
        }
    }
    chunk.append_text(string.text);
    return true;
}

// Adds neither a count nor an end mark, so without items the chunk stays empty.
bool ProgramParser::parse_bytes(const Token&, TokenStream& items, Chunk& chunk) {
    while (!items.at_end())
        if (!take_raw_item(items, chunk)) return false;
    return true;
}

bool ProgramParser::parse_counted(const Token& keyword, TokenStream& items, Chunk& chunk) {
    return take_counted_body(keyword, items, chunk, 1);
}

bool ProgramParser::parse_block(const Token& keyword, TokenStream& items, Chunk& chunk) {
    return take_counted_body(keyword, items, chunk, 2);
}

// An entry takes 8 bytes, 6 of name and 2 of position, so two entries and the end byte make 17.
bool ProgramParser::parse_help_directory(const Token& keyword, TokenStream& items, Chunk& chunk) {
    const std::string form = "a help-directory entry is \"SCREEN\" LABEL, the screen 1 to 6 characters";
    while (!items.at_end()) {
        const Token& name = items.take();
        // The label is checked before anything is appended, so an entry is added whole or not at
        // all. The length limit also keeps the padding size below from wrapping.
        if (name.kind != Token::Kind::string || name.text.empty() || name.text.size() > kScreenNameSize ||
            items.at_end() || items.peek().kind != Token::Kind::name) {
            diagnostics_.error(name.place, form + ", not " + describe(name));
            return false;
        }
        // The directory ends at a 0 byte where the next name would begin, so only the first
        // character matters here.
        if (name.text.front() == '\0') {
            diagnostics_.error(name.place, "a help-directory name that begins with a 0 byte would end the directory");
            return false;
        }
        // "MAIN" becomes "MAIN" and two spaces. The padded form is also what module_screens
        // receives.
        const std::string padded = name.text + std::string(kScreenNameSize - name.text.size(), ' ');
        chunk.append_bytes(padded);
        const Token& label = items.take();
        chunk.append_reference({label.text, label.place, ReferenceKind::any, keyword.text + " " + chunk.label});
        program_.module_screens.push_back(padded);
    }
    chunk.append_byte(0x00);
    return true;
}

// The count stands before the items but is known only after them, so they are collected in a
// separate body first. For `counted`, the items "AB" 13 give 3, 0x41, 0x42, 0x0D: the count leaves
// out its own byte.
bool ProgramParser::take_counted_body(const Token& keyword, TokenStream& items, Chunk& chunk, int count_size) {
    Chunk body;
    while (!items.at_end())
        if (!take_raw_item(items, body)) return false;
    const std::size_t count = byte_size(body.pieces);
    if (count_size == 1 && count > kLongestCountedString) {
        diagnostics_.error(keyword.place, "counted string " + chunk.label + " has " + std::to_string(count) +
                                              " bytes; at most 255 fit its count");
        return false;
    }
    // Checked before the cast to 16 bits below, which would cut a larger length short.
    if (count > kLongestBlock) {
        diagnostics_.error(keyword.place, "block " + chunk.label + " has " + std::to_string(count) +
                                              " bytes; at most 65535 fit its length");
        return false;
    }
    if (count_size == 1)
        chunk.append_byte(static_cast<std::uint8_t>(count));
    else
        chunk.append_word(static_cast<std::uint16_t>(count));
    // Keeps the order of the pieces: raw bytes are copied in behind the count, while other pieces,
    // such as label references, are moved over whole.
    for (Piece& piece : body.pieces) {
        if (auto* raw = std::get_if<RawBytes>(&piece))
            for (const std::uint8_t byte : raw->bytes) chunk.append_byte(byte);
        else
            chunk.pieces.push_back(std::move(piece));
    }
    return true;
}

// Takes a token without looking for the end, so the caller must make sure that one is left.
bool ProgramParser::take_raw_item(TokenStream& items, Chunk& chunk) {
    const Token& item = items.take();
    switch (item.kind) {
    case Token::Kind::string: chunk.append_bytes(item.text); return true;
    case Token::Kind::number:
        if (item.number > 0xFF) {
            diagnostics_.error(item.place, "byte " + item.text + " is out of range (0 to 255; word N gives 16 bits)");
            return false;
        }
        chunk.append_byte(static_cast<std::uint8_t>(item.number));
        return true;
    case Token::Kind::name:
        // Read as a position, so a label name is accepted as well as a number. These three names
        // are tested before the character codes and win over a code of the same name.
        if (item.text == "word") return read_operand(OperandKind::position, item, items, chunk, operand_context_);
        // Held to the user area, unlike word, and a field name may carry an offset.
        if (item.text == "address")
            return read_operand(OperandKind::user_address, item, items, chunk, operand_context_);
        if (item.text == "defaults") return take_default_bytes(item, items, chunk);
        if (const std::optional<std::uint8_t> code = find_character_code(item.text)) {
            chunk.append_byte(*code);
            return true;
        }
        break;
    case Token::Kind::character:
    case Token::Kind::sign: break;
    }
    diagnostics_.error(item.place, "unknown item " + describe(item) + " in raw bytes");
    return false;
}

// For `defaults FIELD+2 4`, the address read takes FIELD+2 and stops, leaving 4 as the count.
bool ProgramParser::take_default_bytes(const Token& item, TokenStream& items, Chunk& chunk) {
    const std::optional<std::uint32_t> address =
        read_address_value(item, items, operand_context_, "defaults needs a user-area field and a count");
    if (!address) return false;
    if (items.at_end() || items.peek().kind != Token::Kind::number) {
        diagnostics_.error(item.place, "defaults needs a count of bytes after the address");
        return false;
    }
    const Token& count = items.take();
    // The address has had no range check so far; whether the bytes exist is for default_bytes to
    // say. Without a name table there is no built-in copy to ask, so even a plain number ends in
    // the error below.
    const std::optional<std::vector<std::uint8_t>> bytes =
        operand_context_.user_area_names ? operand_context_.user_area_names->default_bytes(*address, count.number)
                                         : std::nullopt;
    if (!bytes) {
        diagnostics_.error(count.place, "the built-in copy of the user area does not hold " + count.text +
                                            " bytes from " + hex(*address, 4));
        return false;
    }
    for (const std::uint8_t byte : *bytes) chunk.append_byte(byte);
    return true;
}

}  // namespace qx::assembler
