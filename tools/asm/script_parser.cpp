/*
 * Turns the lines of one script directive into chunks of bytes, words and label references, and
 * adds them to the program it was given. parse() walks the lines with a shared cursor, next_line_:
 * a label line closes the open chunk and starts another, and an instruction appends its opcode
 * byte and then its operands. An instruction with a table moves the same cursor over the lines
 * below it, so the main loop resumes after the table. Errors go to the context's diagnostics and
 * parsing goes on, so one run can report several; a failed instruction may leave part of its bytes
 * in the chunk.
 */
#include "tools/asm/script_parser.h"

#include <array>
#include <map>

#include "script/native_routines.h"
#include "tools/asm/text_escapes.h"

namespace qx::assembler {
namespace {

using script::OpcodeInfo;
using ScriptOperand = script::OperandKind;

constexpr std::string_view kDefaultKeyword = "default";
constexpr std::string_view kPatchListEnd = "end";
constexpr std::uint8_t kFirstLetter = 'A';
constexpr std::uint32_t kLargestWord = 0xFFFF;

// The string modes by name, in the order of their numbers.
constexpr std::array<std::string_view, script::operand_kind(ScriptOperand::string_mode).last + 1> kStringModeNames{
    "text0",      // the characters, then 0x00
    "counted",    // a count, then the characters
    "counted0",   // a count, the characters, then 0x00
    "line_text",  // the characters, then CR, LF and 0x00
};

// The position in kStringModeNames is the number written to the script, so "counted0" gives 2. The
// match is exact, case included; an unlisted name gives nullopt, and take_fixed_operand then
// reports it with its general message.
std::optional<std::uint8_t> string_mode_of(std::string_view name) {
    for (std::size_t mode = 0; mode < kStringModeNames.size(); ++mode)
        if (kStringModeNames[mode] == name) return static_cast<std::uint8_t>(mode);
    return std::nullopt;
}

std::string_view short_name(ScriptOperand kind) { return script::operand_kind(kind).name; }

// What an operand of the kind must be, with its range where it has one.
std::string what_is_needed(ScriptOperand kind) {
    // A native operand is written by name, so the message spells out the whole list from
    // kNativeRoutines.
    if (kind == ScriptOperand::native) {
        std::string names;
        for (const script::NativeInfo& native : script::kNativeRoutines)
            names += (names.empty() ? "" : ", ") + std::string(native.name);
        return std::string(script::operand_kind(kind).needs) + " (" + names + ")";
    }
    if (kind == ScriptOperand::string_mode) {
        std::string names;
        for (const std::string_view name : kStringModeNames) names += (names.empty() ? "" : ", ") + std::string(name);
        return script_operand_needs(kind) + " or its name (" + names + ")";
    }
    return script_operand_needs(kind);
}

// "EDITBYTE address byte byte"
std::string signature(const OpcodeInfo& info) {
    std::string text(info.name);
    for (int i = 0; i < info.operand_count; ++i)
        text.append(" ").append(short_name(info.operands[static_cast<std::size_t>(i)]));
    return text;
}

// Serves the operand kinds that take_fixed_operand passes on to take_reference. Text, counted and
// block have a reference kind of their own; target falls through to the script label.
ReferenceKind reference_kind(ScriptOperand kind) {
    switch (kind) {
    case ScriptOperand::text: return ReferenceKind::text;
    case ScriptOperand::counted: return ReferenceKind::counted;
    case ScriptOperand::block: return ReferenceKind::block;
    default: break;
    }
    return ReferenceKind::script;
}

// A bare capital such as A is a name token, while the quoted 'A' is a character token and so
// belongs to the key table. The line must hold at least one token.
bool is_letter_line(const SourceLine& line) {
    const Token& first = line.tokens.front();
    return first.kind == Token::Kind::name && first.text.size() == 1 && first.text[0] >= 'A' && first.text[0] <= 'Z';
}

// Keys without a visible ASCII character, the blank included, are shown in decimal, a form
// take_key reads too: 0x41 gives 'A', 13 gives 13.
std::string describe_key(std::uint8_t key) {
    if (key > 0x20 && key < 0x7F) return quote_character(static_cast<char>(key));
    return std::to_string(key);
}

}  // namespace

// Tokens after the colon do not matter here: the line still counts as a label, so that parse_label
// can report them, rather than as an unknown mnemonic.
bool ScriptParser::is_label_line(const SourceLine& line) {
    const std::vector<Token>& tokens = line.tokens;
    return tokens.size() >= 2 && tokens[0].kind == Token::Kind::name && is_sign(tokens[1], ':');
}

// The label test comes first, so a mnemonic followed by a colon is a label. What is neither label
// nor instruction is `other`; table lines are recognized by that alone. The line must not be
// empty, as tokens[0] is read unchecked.
ScriptParser::LineKind ScriptParser::kind_of(const SourceLine& line) {
    const std::vector<Token>& tokens = line.tokens;
    if (is_label_line(line)) return LineKind::label;
    if (tokens[0].kind == Token::Kind::name && script::find_opcode(tokens[0].text) != nullptr)
        return LineKind::instruction;
    return LineKind::other;
}

// Keeps a pointer to the directive's lines, so the directive must outlive the call. Reading starts
// at index 1; the directive's first line is not parsed as script.
void ScriptParser::parse(const Directive& directive, Chunk first) {
    chunk_ = std::move(first);
    lines_ = &directive.lines;
    next_line_ = 1;
    while (next_line_ < lines_->size()) {
        // The cursor moves on before the line is handled, so take_table_lines starts on the line
        // below the instruction.
        const SourceLine& line = (*lines_)[next_line_++];
        switch (kind_of(line)) {
        case LineKind::label: parse_label(line); break;
        case LineKind::instruction: parse_instruction(line); break;
        case LineKind::other: {
            const Token& first_token = line.tokens.front();
            if (first_token.kind == Token::Kind::name)
                context_.diagnostics.error(first_token.place, "unknown mnemonic " + first_token.text);
            else
                context_.diagnostics.error(
                    first_token.place, "a script line holds an instruction or a label, not " + describe(first_token));
            break;
        }
        }
    }
    // No label follows the last chunk to close it, so it is stored here, even when it is empty.
    program_.chunks.push_back(std::move(chunk_));
}

void ScriptParser::parse_label(const SourceLine& line) {
    const Token& name = line.tokens[0];
    if (line.tokens.size() > 2) {
        context_.diagnostics.error(line.tokens[2].place, "a label stands alone on its line: " + name.text + ":");
        return;
    }
    // The open chunk is stored only once the name is accepted. After a refused label, the
    // instructions that follow simply go on in the chunk already open.
    if (!labels_.define(name)) return;
    program_.chunks.push_back(std::move(chunk_));
    chunk_ = Chunk{};
    chunk_.label = name.text;
    chunk_.kind = LabelKind::script;
    chunk_.place = line.place;
}

// Operands are written in the order of the opcode table. A table operand takes over the rest of
// the instruction, so its branch returns instead of going on with the loop.
void ScriptParser::parse_instruction(const SourceLine& line) {
    const Token& mnemonic = line.tokens.front();
    // kind_of has already found this mnemonic in the opcode table, so the pointer cannot be null
    // here.
    const OpcodeInfo& info = *script::find_opcode(mnemonic.text);
    TokenStream operands(std::vector<Token>(line.tokens.begin() + 1, line.tokens.end()));
    chunk_.append_byte(static_cast<std::uint8_t>(info.opcode));
    for (int index = 0; index < info.operand_count; ++index) {
        const ScriptOperand kind = info.operands[static_cast<std::size_t>(index)];
        if (kind == ScriptOperand::key_table) {
            // Surplus operands make the instruction fail, but its table must still be passed over;
            // otherwise parse() would report each entry as an unknown line.
            if (!at_line_end(operands, signature(info))) return skip_table(info);
            parse_key_table(line, take_table_lines(kDefaultKeyword), 0);
            return;
        }
        // The stream goes along because the target label stands on the instruction's own line,
        // although it is written only after the last letter.
        if (kind == ScriptOperand::letter_list) return parse_letter_list(line, operands, mnemonic);
        if (kind == ScriptOperand::patch_list) {
            if (!at_line_end(operands, signature(info))) return skip_table(info);
            return parse_patch_list(line);
        }
        if (!take_fixed_operand(info, index, mnemonic, operands)) return;
    }
    at_line_end(operands, signature(info));
}

void ScriptParser::skip_table(const OpcodeInfo& info) {
    for (int index = 0; index < info.operand_count; ++index) {
        const ScriptOperand kind = info.operands[static_cast<std::size_t>(index)];
        if (kind == ScriptOperand::key_table || kind == ScriptOperand::letter_list) take_table_lines(kDefaultKeyword);
        if (kind == ScriptOperand::patch_list) take_table_lines(kPatchListEnd);
    }
}

// Takes lines from the cursor on and returns pointers into the directive's lines, not copies. The
// terminator is kept apart from the entries, so callers can tell a finished table from one that
// was cut short.
ScriptParser::TableLines ScriptParser::take_table_lines(std::string_view terminator) {
    TableLines table;
    while (next_line_ < lines_->size()) {
        const SourceLine& line = (*lines_)[next_line_];
        // A label or instruction ends the table without being taken, so parse() handles it next. A
        // forgotten terminator thus costs only its own table.
        if (kind_of(line) != LineKind::other) break;
        ++next_line_;
        const Token& first = line.tokens.front();
        if (first.kind == Token::Kind::name && first.text == terminator) {
            table.terminator = &line;
            break;
        }
        table.lines.push_back(&line);
    }
    return table;
}

// Writes one operand and takes its token. False means that the operand was not written and the
// instruction is given up. In the switch, `break` leads to the common "needs ..., not ..." message
// at the end; cases with a more exact message return by themselves.
bool ScriptParser::take_fixed_operand(const OpcodeInfo& info, int index, const Token& mnemonic, TokenStream& operands) {
    const ScriptOperand kind = info.operands[static_cast<std::size_t>(index)];
    const std::string needs = mnemonic.text + " needs " + what_is_needed(kind) +
                              (info.operand_count > 1 ? " as its operand " + std::to_string(index + 1) : "");
    if (operands.at_end()) {
        context_.diagnostics.error(mnemonic.place, needs + " (" + signature(info) + ")");
        return false;
    }
    const Token& operand = operands.peek();
    switch (kind) {
    case ScriptOperand::screen_name: {
        if (operand.kind != Token::Kind::string || operand.text.empty() ||
            operand.text.size() > static_cast<std::size_t>(script::kScreenNameSize))
            break;
        // The name fills its fixed width: with a width of 6, "MAIN" becomes "MAIN" and two blanks.
        // The padded form is also noted in shown_screens with its place in the source.
        const std::string padded = operand.text + std::string(script::kScreenNameSize - operand.text.size(), ' ');
        chunk_.append_bytes(padded);
        program_.shown_screens.push_back({padded, operand.place});
        operands.take();
        return true;
    }
    case ScriptOperand::address:
    case ScriptOperand::window_address: {
        const std::optional<std::uint16_t> address =
            take_address(mnemonic, operands, kind == ScriptOperand::window_address, needs);
        if (!address) return false;
        chunk_.append_word(*address);
        return true;
    }
    case ScriptOperand::text:
    case ScriptOperand::counted:
    case ScriptOperand::block:
    case ScriptOperand::target: return take_reference(mnemonic, operands, reference_kind(kind), needs, mnemonic.text);
    case ScriptOperand::native: {
        if (operand.kind != Token::Kind::name) break;
        const script::NativeInfo* native = script::find_native(operand.text);
        if (native == nullptr) {
            context_.diagnostics.error(operand.place, needs + "; " + operand.text + " is none");
            return false;
        }
        chunk_.append_word(static_cast<std::uint16_t>(native->routine));
        operands.take();
        return true;
    }
    case ScriptOperand::byte:
    case ScriptOperand::word:
    case ScriptOperand::string_mode: {
        // A mode may be given by name or by number; a number goes on to the range check that it
        // shares with byte and word.
        if (kind == ScriptOperand::string_mode && operand.kind == Token::Kind::name) {
            const std::optional<std::uint8_t> mode = string_mode_of(operand.text);
            if (!mode) break;
            chunk_.append_byte(*mode);
            operands.take();
            return true;
        }
        if (operand.kind != Token::Kind::number) break;
        // The range is tested on the full number, before the casts below would cut it: 256 as a
        // byte would otherwise become 0.
        if (!script::in_range(kind, operand.number)) {
            context_.diagnostics.error(operand.place, needs + "; " + operand.text + " is out of range");
            return false;
        }
        if (script::operand_kind(kind).size == 2)
            chunk_.append_word(static_cast<std::uint16_t>(operand.number));
        else
            chunk_.append_byte(static_cast<std::uint8_t>(operand.number));
        operands.take();
        return true;
    }
    case ScriptOperand::key_table:
    case ScriptOperand::letter_list:
    case ScriptOperand::patch_list: break;
    }
    context_.diagnostics.error(operand.place, needs + ", not " + describe(operand));
    return false;
}

// Reads a number or a user-area name through read_address_value and checks it against the range of
// the write window or of the whole address kind. `anchor`-style placing applies to a missing
// operand: its error points at the mnemonic.
std::optional<std::uint16_t> ScriptParser::take_address(const Token& mnemonic, TokenStream& operands, bool window,
                                                        const std::string& needs) {
    if (operands.at_end()) {
        context_.diagnostics.error(mnemonic.place, needs);
        return std::nullopt;
    }
    const Token& operand = operands.peek();
    if (operand.kind != Token::Kind::number && operand.kind != Token::Kind::name) {
        context_.diagnostics.error(operand.place, needs + ", not " + describe(operand));
        return std::nullopt;
    }
    const std::optional<std::uint32_t> value = read_address_value(mnemonic, operands, context_, needs);
    if (!value) return std::nullopt;
    // Checked while still 32 bits wide, so a sum that exceeds 0xFFFF is refused instead of
    // wrapping to a low address.
    const bool fits = script::in_range(window ? ScriptOperand::window_address : ScriptOperand::address, *value);
    if (!fits) {
        // For a name the message adds the computed value, since the source does not show it.
        const std::string shown =
            operand.kind == Token::Kind::number ? operand.text : operand.text + " (" + hex(*value, 4) + ")";
        context_.diagnostics.error(operand.place, needs + "; " + shown + " lies outside it");
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*value);
}

// Records the label's name and place in the chunk without looking it up, so a label defined
// further down can be used. A missing operand is reported at `anchor`, the token that called for
// it.
bool ScriptParser::take_reference(const Token& anchor, TokenStream& operands, ReferenceKind kind,
                                  const std::string& needs, const std::string& user) {
    if (operands.at_end()) {
        context_.diagnostics.error(anchor.place, needs);
        return false;
    }
    const Token& operand = operands.peek();
    if (operand.kind != Token::Kind::name) {
        context_.diagnostics.error(operand.place, needs + ", not " + describe(operand));
        return false;
    }
    chunk_.append_reference({operand.text, operand.place, kind, user});
    operands.take();
    return true;
}

// Reports only the first surplus token and takes none.
bool ScriptParser::at_line_end(TokenStream& operands, const std::string& what) {
    if (operands.at_end()) return true;
    const Token& extra = operands.peek();
    context_.diagnostics.error(extra.place, describe(extra) + " is one operand too many (" + what + ")");
    return false;
}

// `last_letter` is the last letter of a LETTERS list, or 0 for a plain key table. Strings and
// characters must hold exactly one character; the later checks work on the byte, so 97 is refused
// just like 'a'.
std::optional<std::uint8_t> ScriptParser::take_key(const Token& key, std::uint8_t last_letter) {
    std::optional<std::uint8_t> byte;
    if ((key.kind == Token::Kind::string || key.kind == Token::Kind::character) && key.text.size() == 1)
        byte = static_cast<std::uint8_t>(key.text[0]);
    else if (key.kind == Token::Kind::number && key.number <= 0xFF)
        byte = static_cast<std::uint8_t>(key.number);
    if (!byte) {
        context_.diagnostics.error(
            key.place, "a key is one character, 'c' or \"c\", or a number from 1 to 255, not " + describe(key));
        return std::nullopt;
    }
    if (*byte == 0) {
        context_.diagnostics.error(key.place, "key 0 is the default entry's; write it as `default TARGET`");
        return std::nullopt;
    }
    if (*byte >= 'a' && *byte <= 'z') {
        context_.diagnostics.error(key.place,
                                   "key " + describe_key(*byte) + " never matches: menu keys are read upper-cased");
        return std::nullopt;
    }
    // With letters A to C, the key 'B' is refused and 'D' is accepted.
    if (last_letter != 0 && *byte >= kFirstLetter && *byte <= last_letter) {
        context_.diagnostics.error(
            key.place, "key " + describe_key(*byte) + " is one of the letters of the list, which take it first");
        return std::nullopt;
    }
    return byte;
}

// Writes each entry as its key byte and a script reference, then the default entry. A bad entry is
// reported and skipped, so the rest of the table is still checked.
void ScriptParser::parse_key_table(const SourceLine& instruction, const TableLines& table, std::uint8_t last_letter) {
    std::map<std::uint8_t, SourcePlace> keys;
    const std::string entry_form = "a key-table entry is KEY TARGET";
    for (const SourceLine* line : table.lines) {
        TokenStream entry(line->tokens);
        const Token& key_token = entry.take();
        if (last_letter != 0 && is_letter_line(*line)) {
            context_.diagnostics.error(key_token.place, "letter line " + key_token.text +
                                                            " after the key-table entries: the letters come first");
            continue;
        }
        const std::optional<std::uint8_t> key = take_key(key_token, last_letter);
        if (!key) continue;
        // try_emplace leaves an existing entry alone, so `earlier` still holds the place of the
        // first use for the message.
        const auto [earlier, inserted] = keys.try_emplace(*key, line->place);
        if (!inserted) {
            context_.diagnostics.error(key_token.place, "key " + describe_key(*key) +
                                                            " is in the table twice (first at " +
                                                            context_.diagnostics.where(earlier->second) + ")");
            continue;
        }
        chunk_.append_byte(*key);
        if (!take_reference(key_token, entry, ReferenceKind::script, entry_form, "a key-table entry")) continue;
        at_line_end(entry, entry_form);
    }
    if (table.terminator == nullptr) {
        context_.diagnostics.error(instruction.place,
                                   "key table without its default entry (a last line `default TARGET`)");
        return;
    }
    TokenStream last(table.terminator->tokens);
    const Token& keyword = last.take();
    // Byte 0 marks the default entry, which is why take_key refuses 0 as an ordinary key.
    chunk_.append_byte(0);
    if (!take_reference(keyword, last, ReferenceKind::script, "default needs a script label", "the default entry"))
        return;
    at_line_end(last, "default TARGET");
}

// Writes the last letter, the common target, one address word per letter and then the key table.
// The table lines are taken first, so they are used up even when the letters or the target turn
// out wrong.
void ScriptParser::parse_letter_list(const SourceLine& instruction, TokenStream& operands, const Token& mnemonic) {
    TableLines table = take_table_lines(kDefaultKeyword);
    const std::string letter_form = "a letter line is LETTER ADDRESS";

    // The letter lines, from A on; the key table's entries follow them.
    std::vector<std::uint16_t> addresses;
    std::size_t letter_lines = 0;
    for (; letter_lines < table.lines.size() && is_letter_line(*table.lines[letter_lines]); ++letter_lines) {
        const SourceLine& line = *table.lines[letter_lines];
        TokenStream letter(line.tokens);
        const Token& name = letter.take();
        // The expected letter follows from the line's position, so one wrong letter does not upset
        // the next: in A, C, C only the second line is reported. A 27th line would have to be '[',
        // which is no letter, so it is always an error.
        const auto expected = static_cast<char>(kFirstLetter + letter_lines);
        if (name.text[0] != expected) {
            context_.diagnostics.error(name.place, "the letters run from A on without a gap: " +
                                                       std::string(1, expected) + " comes here, not " + name.text);
            continue;
        }
        const std::optional<std::uint16_t> address = take_address(
            name, letter, true, "letter " + name.text + " needs " + what_is_needed(ScriptOperand::window_address));
        if (address && at_line_end(letter, letter_form)) addresses.push_back(*address);
    }
    if (letter_lines == 0) {
        context_.diagnostics.error(instruction.place, "LETTERS needs its letter lines, from `A ADDRESS` on");
        return;
    }
    // Three letter lines give 'A' + 3 - 1 = 'C'; the check above for no lines keeps this from
    // falling below 'A'.
    const auto last_letter = static_cast<std::uint8_t>(kFirstLetter + letter_lines - 1);
    chunk_.append_byte(last_letter);
    if (take_reference(mnemonic, operands, ReferenceKind::script,
                       "LETTERS needs the script label that every letter goes to", mnemonic.text))
        at_line_end(operands, "LETTERS TARGET");
    for (const std::uint16_t address : addresses) chunk_.append_word(address);
    // With the leading letter lines removed, any letter line that parse_key_table still meets
    // stands after a key entry.
    table.lines.erase(table.lines.begin(), table.lines.begin() + static_cast<std::ptrdiff_t>(letter_lines));
    parse_key_table(instruction, table, last_letter);
}

// Writes each pair as an address word and a reference to a counted string, closed by a zero word.
void ScriptParser::parse_patch_list(const SourceLine& instruction) {
    const TableLines table = take_table_lines(kPatchListEnd);
    const std::string pair_form = "a PATCHLIST line is ADDRESS COUNTED_LABEL";
    for (const SourceLine* line : table.lines) {
        TokenStream pair(line->tokens);
        // Only looked at, not taken: read_address_value reads the address from the stream itself.
        const Token& first = pair.peek();
        if (first.kind != Token::Kind::number && first.kind != Token::Kind::name) {
            context_.diagnostics.error(first.place, pair_form + ", not " + describe(first));
            continue;
        }
        const std::string needs = "a PATCHLIST pair needs an address";
        const std::optional<std::uint32_t> value = read_address_value(first, pair, context_, needs);
        if (!value) continue;
        if (*value == 0 || *value > kLargestWord) {
            context_.diagnostics.error(first.place, *value == 0
                                                        ? "a PATCHLIST address of 0 would end the list there"
                                                        : "PATCHLIST address " + first.text + " is out of range");
            continue;
        }
        const auto address = static_cast<std::uint16_t>(*value);
        chunk_.append_word(address);
        if (pair.at_end() || pair.peek().kind != Token::Kind::name) {
            context_.diagnostics.error(first.place, pair_form);
            continue;
        }
        const Token& label = pair.peek();
        // An address outside the write window is not an error here; the pair is noted with its
        // label in patch_pair_checks.
        if (!script::in_write_window(address)) program_.patch_pair_checks.push_back({address, label.text, label.place});
        take_reference(first, pair, ReferenceKind::counted, pair_form, "PATCHLIST");
        at_line_end(pair, pair_form);
    }
    if (table.terminator == nullptr) {
        context_.diagnostics.error(instruction.place, "PATCHLIST without its last line `end`");
        return;
    }
    TokenStream last(table.terminator->tokens);
    last.take();
    at_line_end(last, "end stands alone");
    // The zero word ends the list, so an address of 0 is refused above.
    chunk_.append_word(0);
}

}  // namespace qx::assembler
