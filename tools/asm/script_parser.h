// The lines of a `script NAME` directive: instructions of the menu script
// and the labels between them, one to a line.
//
//   label_name:            a data-space label at this place of the script
//                          (indented or in column 0)
//   MNEMONIC operands...   one instruction (indented)
//
// The mnemonics and their operands are those of the opcode table
// (script/opcodes.h). Operands by kind:
//   screen name     a "string" of 1 to 6 characters, padded with blanks to 6
//   address         a number, or a user-area field NAME, NAME+N or NAME-N,
//                   within the image buffer (0x0000 to 0x0E7F)
//   window address  the same, within the write window (0x011A to 0x0E7F)
//   text            the label of a text (or of raw bytes)
//   counted         the label of a counted string (or of raw bytes)
//   block           the label of a block (or of raw bytes)
//   target          a script label
//   native          the name of a native routine (script/native_routines.h)
//   byte, word      a number, 0 to 255 or 0 to 65535
//   string mode     text0 (the characters, 0x00), counted (a count, the
//                   characters), counted0 (a count, the characters, 0x00) or
//                   line_text (the characters, CR, LF, 0x00); or 0 to 3
//
// CHOICE stands alone on its line; its key table follows, an entry a line,
// KEY TARGET, where KEY is 'c', "c" or a number from 1 to 255, and ends with
// the line `default TARGET`. LETTERS TARGET is followed by the lines
// `A ADDRESS`, `B ADDRESS`, ... (window addresses, from A on without a gap)
// and then its key table. PATCHLIST is followed by the lines
// `ADDRESS COUNTED_LABEL` and ends with the line `end`.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/opcodes.h"
#include "tools/asm/data_model.h"
#include "tools/asm/directives.h"
#include "tools/asm/label_names.h"
#include "tools/asm/operands.h"

namespace qx::assembler {

class ScriptParser {
public:
    ScriptParser(const OperandContext& context, LabelNames& labels, ParsedProgram& program)
        : context_(context), labels_(labels), program_(program) {}

    // `first` is the chunk that the directive's label opens; every label
    // line opens the next.
    void parse(const Directive& directive, Chunk first);

    // `name:`, which may stand in column 0 too.
    static bool is_label_line(const SourceLine& line);

private:
    enum class LineKind : std::uint8_t { label, instruction, other };
    static LineKind kind_of(const SourceLine& line);

    void parse_label(const SourceLine& line);
    void parse_instruction(const SourceLine& line);

    // The lines after the instruction at `line` that belong to its table:
    // up to its last line `terminator` (which is taken too), or up to the
    // next label or instruction, or the end of the directive.
    struct TableLines {
        std::vector<const SourceLine*> lines;
        const SourceLine* terminator = nullptr;  // none: the table lacks its last line
    };
    TableLines take_table_lines(std::string_view terminator);

    void parse_key_table(const SourceLine& instruction, const TableLines& table, std::uint8_t last_letter);
    void parse_letter_list(const SourceLine& instruction, TokenStream& operands, const Token& mnemonic);
    void parse_patch_list(const SourceLine& instruction);
    // After an instruction with a table failed: its table lines are passed over.
    void skip_table(const script::OpcodeInfo& info);

    bool take_fixed_operand(const script::OpcodeInfo& info, int index, const Token& mnemonic, TokenStream& operands);
    std::optional<std::uint16_t> take_address(const Token& mnemonic, TokenStream& operands, bool window,
                                              const std::string& needs);
    // A data-space label; `user` names what holds it, for the messages.
    bool take_reference(const Token& anchor, TokenStream& operands, ReferenceKind kind, const std::string& needs,
                        const std::string& user);
    std::optional<std::uint8_t> take_key(const Token& key, std::uint8_t last_letter);
    // Reports the tokens left on a line.
    bool at_line_end(TokenStream& operands, const std::string& what);

    const OperandContext& context_;
    LabelNames& labels_;
    ParsedProgram& program_;
    Chunk chunk_;
    const std::vector<SourceLine>* lines_ = nullptr;
    std::size_t next_line_ = 0;
};

}  // namespace qx::assembler
