/*
 * Turns the token lines of one menu declaration into a MenuDeclaration. The heading gives keyword,
 * name and title; the lines up to the first label are then sorted into options, which are stored
 * at once, and items, which wait until the options are known; the label and what follows it are
 * kept as script lines. An item becomes a list of tokens to show plus either a target label or an
 * action. The methods share one error flag, which the first error clears and which is the result.
 */
#include "tools/asm/menu_declaration_reader.h"

#include <algorithm>
#include <map>

#include "script/opcodes.h"
#include "tools/asm/item_tables.h"
#include "tools/asm/text_escapes.h"

namespace qx::assembler {
namespace {

// Joins the token texts with nothing between them, so the tokens `base`, `+`, `2` give "base+2".
// This is the shown name of a letter that has no string.
std::string written(const std::vector<Token>& tokens) {
    std::string text;
    for (const Token& token : tokens) text += token.text;
    return text;
}

// Reads a single declaration: the options met and the error flag build up in the object, so
// another declaration needs a fresh reader. It fills the caller's menu in place, so after a false
// result that menu may be partly filled.
class DeclarationReader {
public:
    // `menu_columns` and `value_column` are the frame's, for the menus that
    // give none of their own.
    DeclarationReader(Diagnostics& diagnostics, MenuDeclaration& declaration, std::vector<Token> menu_columns,
                      Token value_column)
        : menu_columns_(std::move(menu_columns)),
          value_column_(std::move(value_column)),
          diagnostics_(diagnostics),
          menu_(declaration) {}

    // Expects at least the heading line, and no line without tokens. A bad heading ends the
    // reading, since later messages name the menu; after other errors the reading goes on, so that
    // one run can report several.
    bool read(const Directive& directive) {
        if (!read_heading(directive.lines.front())) return false;
        // An item's names may go on over lines that begin with a string.
        std::vector<SourceLine> item_lines;
        bool after_item = false;
        std::size_t at = 1;
        for (; at < directive.lines.size(); ++at) {
            const SourceLine& line = directive.lines[at];
            const std::vector<Token>& tokens = line.tokens;
            // The first `NAME :` ends the options and items. This test comes before the item test,
            // because a one-letter label such as `A:` would otherwise be read as an item. `at`
            // stays on the label, which becomes the first script line.
            if (tokens.size() >= 2 && tokens[0].kind == Token::Kind::name && is_sign(tokens[1], ':')) break;
            if (after_item && tokens.front().kind == Token::Kind::string) {
                std::vector<Token>& item = item_lines.back().tokens;
                item.insert(item.end(), tokens.begin(), tokens.end());
                continue;
            }
            after_item = is_item_line(line);
            if (after_item)
                item_lines.push_back(line);
            else
                read_option(line);
        }
        menu_.script_lines.assign(directive.lines.begin() + static_cast<std::ptrdiff_t>(at), directive.lines.end());
        // Looks for the line, not for its contents: a malformed `back` is already in options_ and
        // has its own error, so it is not reported as missing too. The expansion dereferences
        // back_target and back_text, hence the line is required.
        if (options_.count("back") == 0) fail(menu_.name.place, what() + " needs its line `back TARGET \"text\"`");
        // Items come last because read_leads and value_column look at `columns`, which may be
        // written below the items it applies to.
        for (const SourceLine& line : item_lines) read_item(line);
        if (menu_.two_columns) check_lettered_items_together();
        return good_;
    }

private:
    std::string what() const { return menu_.keyword.text + " " + menu_.name.text; }

    // The errors of this class go through here, as good_ is what read returns; a message sent
    // straight to diagnostics_ would let a faulty menu be expanded.
    void fail(SourcePlace place, const std::string& message) {
        diagnostics_.error(place, message);
        good_ = false;
    }

    bool read_heading(const SourceLine& heading) {
        const std::vector<Token>& tokens = heading.tokens;
        menu_.keyword = tokens[0];
        if (tokens.size() != 3 || tokens[1].kind != Token::Kind::name || tokens[2].kind != Token::Kind::string) {
            fail(heading.place, tokens[0].text + " needs a label name and a title string, and nothing more: " +
                                    tokens[0].text + " NAME \"Title\"");
            return false;
        }
        menu_.name = tokens[1];
        menu_.title = tokens[2];
        return true;
    }

    // The lettered items of a menu in two columns are one block: nothing
    // may stand between them.
    void check_lettered_items_together() {
        const auto lettered = [](const MenuItem& item) { return is_lettered(item); };
        const auto first = std::find_if(menu_.items.begin(), menu_.items.end(), lettered);
        // Searching from both ends gives the span from the first to the last lettered item, and
        // last.base() is one past the latter. With items A, `line`, B the span is 0 to 3 and the
        // `line` at 1 is reported; lines before A or after B lie outside it.
        const auto last = std::find_if(menu_.items.rbegin(), menu_.items.rend(), lettered);
        if (first == menu_.items.end())
            return fail(menu_.two_columns->place, "two_columns needs items keyed A, B, ...");
        for (auto item = first; item != last.base(); ++item)
            if (!lettered(*item))
                return fail(item->place,
                            "the lettered items that two_columns lays out stand together; this line "
                            "comes between them");
    }

    // A bare digit is a number token, so it is no item here and goes to read_option, which
    // explains how to quote it. A name of one character counts as a key, so an option needs a
    // longer name.
    bool is_item_line(const SourceLine& line) const {
        const Token& first = line.tokens.front();
        if (first.kind == Token::Kind::character) return true;
        if (is_name(first, "line")) return true;
        return first.kind == Token::Kind::name && first.text.size() == 1;
    }

    // Each option once; `place` is where it was given first.
    bool first_time(const Token& option) {
        // try_emplace leaves an existing entry alone, so the message names the first use. The
        // option is entered before its operands are checked, so a repeat is reported even if the
        // first was malformed.
        const auto [earlier, inserted] = options_.try_emplace(option.text, option.place);
        if (!inserted)
            fail(option.place, option.text + " is given twice (first at " + diagnostics_.where(earlier->second) + ")");
        return inserted;
    }

    void read_option(const SourceLine& line) {
        TokenStream tokens(line.tokens);
        const Token& option = tokens.take();
        // Takes the single operand of an option. A missing or wrong token leaves `into` empty and
        // is reported at the option; a surplus token is reported at its own place, after the
        // operand is stored.
        const auto one = [&](Token::Kind kind, std::optional<Token>& into, const std::string& form) {
            if (tokens.at_end() || tokens.peek().kind != kind) return fail(option.place, form);
            into = tokens.take();
            if (!tokens.at_end())
                fail(tokens.peek().place, describe(tokens.peek()) + " is one too many (" + form + ")");
        };
        const bool letters = menu_.kind == MenuKind::letter_menu;
        if (option.kind == Token::Kind::number)
            return fail(option.place, "a digit key is written as a character: '" + option.text + "'");
        if (option.kind != Token::Kind::name)
            return fail(option.place, "a line of " + what() + " is an option or an item, not " + describe(option));
        if (option.text == "help") {
            if (first_time(option)) one(Token::Kind::string, menu_.help, "help \"SCREEN\"");
        } else if (option.text == "back") {
            if (!first_time(option)) return;
            const std::string form = "back needs where X goes and the text of its line: back TARGET \"text\"";
            if (tokens.at_end() || tokens.peek().kind != Token::Kind::name) return fail(option.place, form);
            menu_.back_target = tokens.take();
            if (tokens.at_end() || tokens.peek().kind != Token::Kind::string) return fail(option.place, form);
            menu_.back_text = tokens.take();
            if (!tokens.at_end())
                fail(tokens.peek().place, describe(tokens.peek()) + " is one too many (" + form + ")");
        } else if (option.text == "intro") {
            if (!first_time(option)) return;
            if (tokens.at_end()) return fail(option.place, "intro needs the text items shown under the title");
            while (!tokens.at_end()) {
                const Token& item = tokens.take();
                menu_.intro.push_back(item);
                // Peeks without taking: the operand is stored by the next pass of the loop like an
                // ordinary item. `SETPTR 100 "x"` leaves three tokens in menu_.intro, and the
                // expansion groups 100 with SETPTR again.
                const bool addressed = !tokens.at_end() && (tokens.peek().kind == Token::Kind::name ||
                                                            tokens.peek().kind == Token::Kind::number);
                if (is_name(item, "PRINTTGT") && !addressed)
                    fail(item.place, "PRINTTGT in an intro needs the address of the text it prints");
                if (is_name(item, "SETPTR") && !addressed)
                    fail(item.place, "SETPTR in an intro needs the address it points the patch pointer at");
                // The expansion takes the token after NATIVE without testing for the end, so this
                // check is what guarantees that there is one.
                if (is_name(item, "NATIVE") && (tokens.at_end() || tokens.peek().kind != Token::Kind::name))
                    fail(item.place, "NATIVE in an intro needs the name of the routine it runs");
            }
        } else if (option.text == "entry") {
            if (!first_time(option)) return;
            if (tokens.at_end() || tokens.peek().kind != Token::Kind::name)
                return fail(option.place,
                            "entry needs the instruction run before the screen: entry MNEMONIC OPERAND...");
            while (!tokens.at_end()) menu_.entry.push_back(tokens.take());
        } else if (option.text == "columns") {
            if (!first_time(option)) return;
            while (!tokens.at_end() && tokens.peek().kind == Token::Kind::number)
                menu_.columns.push_back(tokens.take());
            const bool one_column = menu_.kind != MenuKind::menu;
            if (!tokens.at_end() || menu_.columns.empty() || (one_column && menu_.columns.size() != 1))
                fail(option.place, one_column
                                       ? "columns takes the one column of the values: columns N"
                                       : "columns takes the columns of the names an item leads to: columns N...");
        } else if (option.text == "two_columns") {
            if (!first_time(option)) return;
            if (menu_.kind != MenuKind::menu)
                return fail(option.place, "two_columns is for a menu, not a " + menu_.keyword.text);
            one(Token::Kind::number, menu_.two_columns, "two_columns COL");
        } else if (option.text == "address") {
            if (!first_time(option)) return;
            if (letters) fail(option.place, "a letter menu always has its \"=\" line; address is for the other menus");
            menu_.address = true;
            if (!tokens.at_end()) fail(tokens.peek().place, "address stands alone on its line");
        } else if (option.text == "noskip") {
            if (!first_time(option)) return;
            menu_.skip = false;
            if (!tokens.at_end()) fail(tokens.peek().place, "noskip stands alone on its line");
        } else if (option.text == "after_wrong_key") {
            if (first_time(option)) one(Token::Kind::name, menu_.after_wrong_key, "after_wrong_key TARGET");
        } else if (option.text == "after_edit") {
            if (first_time(option)) one(Token::Kind::name, menu_.after_edit, "after_edit TARGET");
        } else {
            return fail(option.place, "unknown line " + option.text + " in " + what() +
                                          " (options: help, back, intro, entry, columns, two_columns, address, "
                                          "noskip, after_wrong_key, after_edit; items begin with their key)");
        }
    }

    // Fills an item from one line, to which its continuation strings are already joined. `line`
    // makes an item without a key, which is shown but gets no entry in the key table. Otherwise
    // there are three forms: letter, field, or name with action and leads.
    void read_item(const SourceLine& line) {
        TokenStream tokens(line.tokens);
        const Token& key_token = tokens.take();
        MenuItem item;
        item.place = line.place;
        if (is_name(key_token, "line")) {
            if (tokens.at_end()) return fail(line.place, "line needs the text items it shows");
            while (!tokens.at_end()) item.shown.push_back(tokens.take());
            menu_.items.push_back(std::move(item));
            return;
        }
        const char key = key_token.text[0];
        if (key >= 'a' && key <= 'z')
            return fail(key_token.place,
                        "item key " + key_token.text + " is written upper-case (keys are read upper-cased)");
        // The expansion writes its own entries for these keys, so an item on one of them could put
        // the same key in the table twice.
        if (key == kBackKey || key == kHelpKey || key == kAddressKey) {
            const std::string role = key == kBackKey   ? "the back key (see `back`)"
                                     : key == kHelpKey ? "the help key (see `help`)"
                                                       : "the address patcher's key";
            return fail(key_token.place, "key " + quote_character(key) + " is " + role + ", not an item's");
        }
        item.key = key;
        // Quoting matters in a letter menu: bare A is a letter with an address, while 'A' or '1'
        // is an ordinary item with a name and an action.
        if (menu_.kind == MenuKind::letter_menu && key_token.kind == Token::Kind::name) {
            read_letter(key_token, tokens, item);
        } else {
            if (tokens.at_end() || tokens.peek().kind != Token::Kind::string)
                return fail(key_token.place, "item " + key_token.text + " needs its name, a string, after the key");
            item.shown.push_back(tokens.take());
            if (menu_.kind == MenuKind::field_menu)
                read_field(key_token, tokens, item);
            else
                read_leads(key_token, tokens, item);
        }
        // After the first error keyed items are no longer stored, since the menu will not be
        // expanded; they are still parsed for their own errors.
        if (good_) menu_.items.push_back(std::move(item));
    }

    // L ["name"] ADDRESS ["shown after"]
    void read_letter(const Token& letter, TokenStream& tokens, MenuItem& item) {
        item.letter = true;
        std::optional<Token> name;
        if (!tokens.at_end() && tokens.peek().kind == Token::Kind::string) name = tokens.take();
        item.address = take_address(tokens);
        if (item.address.empty()) return fail(letter.place, "letter " + letter.text + " needs the address of its item");
        item.shown.push_back(name ? *name : string_token(written(item.address), letter.place));
        item.shown.push_back(name_token("DOTSTO", letter.place));
        item.shown.push_back(value_column());
        item.shown.push_back(name_token("HEXNUM", letter.place));
        item.shown.insert(item.shown.end(), item.address.begin(), item.address.end());
        take_trailing_label(tokens, item);
        if (!tokens.at_end())
            fail(tokens.peek().place, describe(tokens.peek()) + " is one too many (L [\"name\"] ADDRESS [\"text\"])");
    }

    // K "name" ACTION ["leads to"...]
    void read_leads(const Token& key, TokenStream& tokens, MenuItem& item) {
        if (!read_action(key, tokens, item, {})) return;
        // The list must not be empty, as its size is a divisor below. A menu without `columns`
        // relies on the frame's list, which MenuExpander::expand tests before it calls the reader.
        const std::vector<Token>& columns = menu_.columns.empty() ? menu_columns_ : menu_.columns;
        for (std::size_t i = 0; !tokens.at_end(); ++i) {
            const Token& lead = tokens.take();
            if (lead.kind != Token::Kind::string)
                return fail(lead.place, "after the action come the names of what item " + key.text +
                                            " leads to, as strings, not " + describe(lead));
            // Leads fill the columns from left to right and wrap. With columns 20 and 40, three
            // leads give DOTSTO 20, PADTO 40, then NEWLINE and PADTO 20; DOTSTO is for the first
            // one, next to the item's name.
            const std::size_t column = i % columns.size();
            if (column == 0 && i > 0) item.shown.push_back(name_token("NEWLINE", lead.place));
            item.shown.push_back(name_token(i == 0 ? "DOTSTO" : "PADTO", lead.place));
            item.shown.push_back(columns[column]);
            item.shown.push_back(lead);
        }
    }

    // K "name" LAYOUT [operands] FIELD ["label"] ACTION
    void read_field(const Token& key, TokenStream& tokens, MenuItem& item) {
        const CodedItem* layout = nullptr;
        if (!tokens.at_end() && tokens.peek().kind == Token::Kind::name)
            layout = find_coded_item(layout_codes(), tokens.peek().text);
        // Counts the operands up to the first `none`. The field is the last of them: for a code
        // with a mask before its field the count is 2, so the loop below takes one token, the
        // mask, and take_address takes the field.
        std::size_t operands = 0;
        while (layout != nullptr && operands < layout->operands.size() &&
               layout->operands[operands] != OperandKind::none)
            ++operands;
        const bool shows_a_field = operands > 0 && (layout->operands[operands - 1] == OperandKind::user_address ||
                                                    layout->operands[operands - 1] == OperandKind::number16);
        // Tried for a word that is no layout code. read_action then uses up the whole line, one
        // token for a target or two for NATIVE, so no test for surplus tokens follows.
        if (layout == nullptr && shows_no_field(tokens)) {
            read_action(key, tokens, item, {});
            return;
        }
        if (!shows_a_field)
            return fail(key.place, "item " + key.text +
                                       " needs the layout code that shows its field after its name "
                                       "(BYTEVAL, WORDVAL, ONOFF, BITVAL MASK, CHARVAL, HEXNUM, ...)");
        item.shown.push_back(name_token("DOTSTO", key.place));
        item.shown.push_back(value_column());
        item.shown.push_back(tokens.take());
        for (std::size_t i = 0; i + 1 < operands && !tokens.at_end(); ++i) item.shown.push_back(tokens.take());
        // Kept apart as well as shown, because read_action puts the same address into the opcode
        // it builds; the declaration gives it once.
        const std::vector<Token> field = take_address(tokens);
        if (field.empty())
            return fail(key.place, "item " + key.text + " needs its field after " + std::string(layout->name));
        item.shown.insert(item.shown.end(), field.begin(), field.end());
        take_trailing_label(tokens, item);
        if (!read_action(key, tokens, item, field)) return;
        // What is left are the opcode's operands after the address: EDITBYTE with MIN and MAX
        // becomes EDITBYTE FIELD MIN MAX. A target leaves action empty and NATIVE takes one
        // routine, so for both of them a surplus token falls to the check below.
        if (!item.action.empty() && item.action.front().text != "NATIVE")
            while (!tokens.at_end()) item.action.push_back(tokens.take());
        if (!tokens.at_end())
            fail(tokens.peek().place, describe(tokens.peek()) + " is one too many for item " + key.text);
    }

    // An item of a field menu that shows no field is written as in a `menu`,
    // its action alone after its name: K "name" TARGET or K "name" NATIVE R.
    static bool shows_no_field(const TokenStream& tokens) {
        const std::size_t left = tokens.left();
        if (left == 0 || tokens.peek().kind != Token::Kind::name) return false;
        return left == 1 || (left == 2 && tokens.peek().text == "NATIVE");
    }

    void take_trailing_label(TokenStream& tokens, MenuItem& item) {
        if (!tokens.at_end() && tokens.peek().kind == Token::Kind::string) item.shown.push_back(tokens.take());
    }

    // TARGET, NATIVE ROUTINE, or (with a field) a field opcode, whose
    // address is the field's.
    bool read_action(const Token& key, TokenStream& tokens, MenuItem& item, const std::vector<Token>& field) {
        const std::string form = field.empty() ? "a script label or NATIVE ROUTINE"
                                               : "a field opcode (EDITBYTE MIN MAX, TOGGLE, ...), NATIVE ROUTINE or a "
                                                 "script label";
        if (tokens.at_end() || tokens.peek().kind != Token::Kind::name) {
            fail(tokens.at_end() ? key.place : tokens.peek().place,
                 "item " + key.text + " needs what its key does: " + form);
            return false;
        }
        const Token& word = tokens.take();
        // PATCHLIST is accepted here only without a field. The word is stored before the pairs are
        // read, because read_patch_pairs takes the place of an error from action.front().
        if (word.text == "PATCHLIST" && field.empty()) {
            item.action.push_back(word);
            return read_patch_pairs(key, tokens, item);
        }
        if (word.text == "NATIVE") {
            item.action.push_back(word);
            if (!tokens.at_end()) item.action.push_back(tokens.take());
            return true;
        }
        if (const script::OpcodeInfo* opcode = script::find_opcode(word.text)) {
            // The field's address goes in as the first operand, so the opcode must take an address
            // there. Other opcodes are refused rather than taken as labels, so a script label with
            // an opcode's name cannot be a target.
            const bool edits_a_field =
                opcode->operand_count > 0 && (opcode->operands[0] == script::OperandKind::address ||
                                              opcode->operands[0] == script::OperandKind::window_address);
            if (field.empty() || !edits_a_field) {
                fail(word.place, "item " + key.text + " needs " + form + "; " + word.text + " is none");
                return false;
            }
            item.action.push_back(word);
            item.action.insert(item.action.end(), field.begin(), field.end());
            return true;
        }
        // A word that is none of the above counts as a label; whether it exists is not checked
        // here. An item has a target or an action, not both: the expansion sends the key straight
        // to a target and writes a stanza for an action.
        item.target = word;
        return true;
    }

    // PATCHLIST ADDRESS ( RAW... ) ...: each pair's counted string given by
    // its raw items, as a `counted` directive takes them.
    bool read_patch_pairs(const Token& key, TokenStream& tokens, MenuItem& item) {
        const std::string form = "the pairs of item " + key.text + "'s PATCHLIST are ADDRESS ( RAW... )";
        // A string ends the list, as that is where the names the item leads to begin.
        while (!tokens.at_end() && tokens.peek().kind != Token::Kind::string) {
            PatchPair pair;
            const SourcePlace place = tokens.peek().place;
            pair.address = take_address(tokens);
            if (pair.address.empty()) {
                fail(place, form + ", not " + describe(tokens.peek()));
                return false;
            }
            if (tokens.at_end() || !is_sign(tokens.peek(), '(')) {
                fail(place, form + "; the address " + written(pair.address) + " lacks its ( RAW... )");
                return false;
            }
            tokens.take();
            while (!tokens.at_end() && !is_sign(tokens.peek(), ')')) pair.bytes.push_back(tokens.take());
            // The loop stops at the first `)`, so parentheses do not nest, and reaching the end
            // means that none came.
            if (tokens.at_end()) {
                fail(place, form + "; this pair lacks its closing )");
                return false;
            }
            tokens.take();
            item.patches.push_back(std::move(pair));
        }
        if (item.patches.empty()) {
            fail(item.action.front().place, form + "; it has none");
            return false;
        }
        return true;
    }

    // Where the values of letters and fields line up: the menu's own first column, else the
    // frame's.
    Token value_column() const {
        if (!menu_.columns.empty()) return menu_.columns.front();
        return value_column_;
    }

    std::vector<Token> menu_columns_;
    Token value_column_;
    Diagnostics& diagnostics_;
    MenuDeclaration& menu_;
    // Options met so far, with the place of their first use; read also looks here for `back`.
    std::map<std::string, SourcePlace, std::less<>> options_;
    bool good_ = true;
};

}  // namespace

bool read_menu_declaration(const Directive& directive, const MenuFrame& frame, Diagnostics& diagnostics,
                           MenuDeclaration& menu) {
    // front() needs a value column in the frame; MenuExpander::expand turns back before this call
    // if there is none.
    return DeclarationReader(diagnostics, menu, frame.menu_columns, frame.value_column.front()).read(directive);
}

}  // namespace qx::assembler
