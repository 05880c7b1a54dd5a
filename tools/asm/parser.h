// The first pass: reads the directives of every source into labelled chunks,
// the word table's fragments and the bytes that texts print literally.
//
// A directive starts in column 0 with its keyword; indented lines continue
// its items. The keywords:
//   words                  fragments of the word table, one string each
//   text NAME items...     a screen text, tokenised, ended by a 0 byte
//   bytes NAME items...    raw bytes: strings, numbers 0-255, character codes,
//                          word N (16 bits), address FIELD (a user-area address,
//                          16 bits) and defaults FIELD N (the N bytes of the
//                          built-in copy of the user area from FIELD on)
//   counted NAME items...  the raw bytes of the items after their count byte
//   block NAME items...    the raw bytes of the items after their 16-bit length
//   help_directory NAME    a help directory in the data space: "SCREEN" LABEL
//                          pairs, the name padded to 6 bytes and the label's
//                          16-bit position, then a 0 byte
//   script NAME            a stretch of menu script: its indented lines are
//                          instructions and labels (see script_parser.h)
//   menu_frame, menu, field_menu, letter_menu
//                          menus declared by their items (menu_declarations.h),
//                          read as the script and texts they expand into
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/asm/data_model.h"
#include "tools/asm/directives.h"
#include "tools/asm/label_names.h"
#include "tools/asm/lexer.h"
#include "tools/asm/menu_declarations.h"
#include "tools/asm/operands.h"
#include "tools/asm/token_stream.h"

namespace qx::assembler {

class ProgramParser {
public:
    ProgramParser(const UserAreaNames* user_area_names, Diagnostics& diagnostics)
        : operand_context_{user_area_names, diagnostics},
          diagnostics_(diagnostics),
          labels_(diagnostics),
          menus_(diagnostics) {}

    // The lines of every file, in the order of the files. The menu frame is
    // read first, wherever it stands, so that menus in any file can use it.
    void parse_files(std::vector<std::vector<SourceLine>> files);
    ParsedProgram take_program() { return std::move(program_); }
    // What the settings table is read from: the declared menus and the
    // `script` directives.
    const std::vector<MenuDeclaration>& menus() const { return menus_.declarations(); }
    const std::vector<Directive>& scripts() const { return scripts_; }

private:
    using ParseItems = bool (ProgramParser::*)(const Token& keyword, TokenStream& items, Chunk& chunk);
    struct DirectiveKind {
        std::string_view keyword;
        bool labelled;     // a label name follows the keyword
        LabelKind kind;    // what the label marks
        ParseItems parse;  // none: the lines are a script
    };
    static const std::array<DirectiveKind, 7> kDirectiveKinds;

    void parse_directive(const Directive& directive);
    bool take_label(const Token& keyword, TokenStream& items, Chunk& chunk);

    bool parse_words(const Token& keyword, TokenStream& items, Chunk& chunk);
    bool parse_text(const Token& keyword, TokenStream& items, Chunk& chunk);
    bool parse_bytes(const Token& keyword, TokenStream& items, Chunk& chunk);
    bool parse_counted(const Token& keyword, TokenStream& items, Chunk& chunk);
    bool parse_block(const Token& keyword, TokenStream& items, Chunk& chunk);
    bool parse_help_directory(const Token& keyword, TokenStream& items, Chunk& chunk);

    bool take_text_string(const Token& string, Chunk& chunk);
    bool take_raw_item(TokenStream& items, Chunk& chunk);
    bool take_default_bytes(const Token& item, TokenStream& items, Chunk& chunk);
    // The raw items left in `items`, after their count: `count_size` bytes of it.
    bool take_counted_body(const Token& keyword, TokenStream& items, Chunk& chunk, int count_size);

    OperandContext operand_context_;
    Diagnostics& diagnostics_;
    ParsedProgram program_;
    LabelNames labels_;
    MenuExpander menus_;
    std::vector<Directive> scripts_;
    std::map<std::string, SourcePlace, std::less<>> fragments_;
};

}  // namespace qx::assembler
