#include "tools/asm/menu_declarations.h"

#include <array>
#include <map>
#include <string>

#include "script/opcodes.h"
#include "tools/asm/item_tables.h"
#include "tools/asm/text_escapes.h"
#include "tools/asm/token_stream.h"

namespace qx::assembler {
namespace {

enum class MenuKind : std::uint8_t { menu, field_menu, letter_menu };

struct MenuKeyword {
    std::string_view keyword;
    MenuKind kind;
};
constexpr std::array<MenuKeyword, 3> kMenuKeywords{{
    {"menu", MenuKind::menu},
    {"field_menu", MenuKind::field_menu},
    {"letter_menu", MenuKind::letter_menu},
}};

// Every item line begins with its key and these two blanks.
constexpr std::string_view kKeyGap = "  ";
constexpr char kBackKey = 'X';
constexpr char kHelpKey = '?';
constexpr char kAddressKey = '=';

// The native routines of the "=" key and of a letter.
constexpr std::string_view kAddressPatcher = "address_patcher";
constexpr std::string_view kItemEditor = "item_editor";

Token make_token(Token::Kind kind, std::string text, SourcePlace place) {
    Token token;
    token.kind = kind;
    token.text = std::move(text);
    token.place = place;
    return token;
}
Token name_token(std::string text, SourcePlace place) { return make_token(Token::Kind::name, std::move(text), place); }
Token string_token(std::string text, SourcePlace place) {
    return make_token(Token::Kind::string, std::move(text), place);
}
Token character_token(char c, SourcePlace place) { return make_token(Token::Kind::character, std::string(1, c), place); }
Token sign_token(char c, SourcePlace place) { return make_token(Token::Kind::sign, std::string(1, c), place); }

bool is_name(const Token& token, std::string_view text) {
    return token.kind == Token::Kind::name && token.text == text;
}

// The tokens of one address as written: NUMBER, NAME, NAME+N or NAME-N.
// What they mean is checked where the expansion is read.
std::vector<Token> take_address(TokenStream& tokens) {
    std::vector<Token> address;
    if (tokens.at_end()) return address;
    const Token& first = tokens.peek();
    if (first.kind != Token::Kind::name && first.kind != Token::Kind::number) return address;
    address.push_back(tokens.take());
    if (first.kind == Token::Kind::name && !tokens.at_end() && (is_sign(tokens.peek(), '+') || is_sign(tokens.peek(), '-'))) {
        address.push_back(tokens.take());
        if (!tokens.at_end() && tokens.peek().kind == Token::Kind::number) address.push_back(tokens.take());
    }
    return address;
}

std::string written(const std::vector<Token>& tokens) {
    std::string text;
    for (const Token& token : tokens) text += token.text;
    return text;
}

// The label of the stanza that a key runs.
std::string stanza_name(const std::string& menu, char key) {
    const bool plain = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
    return menu + "_" + (plain ? std::string(1, key) : "key_" + hex(static_cast<unsigned char>(key), 2).substr(2));
}

// A source line of the expansion: `tokens` at `place`.
SourceLine line_of(SourcePlace place, std::vector<Token> tokens) {
    SourceLine line;
    line.place = place;
    line.indented = true;
    line.tokens = std::move(tokens);
    return line;
}

struct Item {
    SourcePlace place;
    char key = 0;                 // 0: a line of text without a key
    bool letter = false;          // a letter of a letter menu's list
    std::vector<Token> shown;     // the screen line after the key and its blanks
    std::vector<Token> address;   // a letter's item address
    std::optional<Token> target;  // the key goes straight there
    std::vector<Token> action;    // or runs this instruction, then comes back
};

struct Declaration {
    MenuKind kind = MenuKind::menu;
    Token keyword;
    Token name;
    Token title;
    std::optional<Token> help;
    std::optional<Token> back_target;
    std::optional<Token> back_text;
    std::optional<Token> after_wrong_key;
    std::optional<Token> after_edit;
    std::vector<Token> intro;
    std::vector<Token> columns;
    bool address = false;
    bool skip = true;
    std::vector<Item> items;
    std::vector<SourceLine> script_lines;
};

class DeclarationReader {
public:
    // `menu_columns` and `value_column` are the frame's, for the menus that
    // give none of their own.
    DeclarationReader(Diagnostics& diagnostics, Declaration& declaration, std::vector<Token> menu_columns,
                      Token value_column)
        : menu_columns_(std::move(menu_columns)), value_column_(std::move(value_column)), diagnostics_(diagnostics),
          menu_(declaration) {}

    bool read(const Directive& directive) {
        if (!read_heading(directive.lines.front())) return false;
        // An item's names may go on over lines that begin with a string.
        std::vector<SourceLine> item_lines;
        bool after_item = false;
        std::size_t at = 1;
        for (; at < directive.lines.size(); ++at) {
            const SourceLine& line = directive.lines[at];
            const std::vector<Token>& tokens = line.tokens;
            if (tokens.size() >= 2 && tokens[0].kind == Token::Kind::name && is_sign(tokens[1], ':')) break;
            if (after_item && tokens.front().kind == Token::Kind::string) {
                std::vector<Token>& item = item_lines.back().tokens;
                item.insert(item.end(), tokens.begin(), tokens.end());
                continue;
            }
            after_item = is_item_line(line);
            if (after_item) item_lines.push_back(line);
            else read_option(line);
        }
        menu_.script_lines.assign(directive.lines.begin() + static_cast<std::ptrdiff_t>(at), directive.lines.end());
        if (!menu_.back_text) fail(menu_.name.place, what() + " needs its line `back TARGET \"text\"`");
        for (const SourceLine& line : item_lines) read_item(line);
        return good_;
    }

private:
    std::string what() const { return menu_.keyword.text + " " + menu_.name.text; }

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

    bool is_item_line(const SourceLine& line) const {
        const Token& first = line.tokens.front();
        if (first.kind == Token::Kind::character) return true;
        if (is_name(first, "line")) return true;
        return first.kind == Token::Kind::name && first.text.size() == 1;
    }

    // Each option once; `place` is where it was given first.
    bool first_time(const Token& option) {
        const auto [earlier, inserted] = options_.try_emplace(option.text, option.place);
        if (!inserted)
            fail(option.place, option.text + " is given twice (first at " + diagnostics_.where(earlier->second) + ")");
        return inserted;
    }

    void read_option(const SourceLine& line) {
        TokenStream tokens(line.tokens);
        const Token& option = tokens.take();
        const auto one = [&](Token::Kind kind, std::optional<Token>& into, const std::string& form) {
            if (tokens.at_end() || tokens.peek().kind != kind) return fail(option.place, form);
            into = tokens.take();
            if (!tokens.at_end()) fail(tokens.peek().place, describe(tokens.peek()) + " is one too many (" + form + ")");
        };
        const bool letters = menu_.kind == MenuKind::letter_menu;
        if (option.kind != Token::Kind::name) {
            return fail(option.place, "a line of " + what() + " is an option or an item, not " + describe(option));
        }
        if (option.text == "help") {
            if (first_time(option)) one(Token::Kind::string, menu_.help, "help \"SCREEN\"");
        } else if (option.text == "back") {
            if (!first_time(option)) return;
            const std::string form = "back TARGET \"text\"";
            if (tokens.at_end() || tokens.peek().kind != Token::Kind::name) return fail(option.place, form);
            menu_.back_target = tokens.take();
            if (tokens.at_end() || tokens.peek().kind != Token::Kind::string) return fail(option.place, form);
            menu_.back_text = tokens.take();
            if (!tokens.at_end()) fail(tokens.peek().place, describe(tokens.peek()) + " is one too many (" + form + ")");
        } else if (option.text == "intro") {
            if (!first_time(option)) return;
            if (tokens.at_end()) return fail(option.place, "intro needs the text items shown under the title");
            while (!tokens.at_end()) menu_.intro.push_back(tokens.take());
        } else if (option.text == "columns") {
            if (!first_time(option)) return;
            while (!tokens.at_end() && tokens.peek().kind == Token::Kind::number) menu_.columns.push_back(tokens.take());
            const bool one_column = menu_.kind != MenuKind::menu;
            if (!tokens.at_end() || menu_.columns.empty() || (one_column && menu_.columns.size() != 1))
                fail(option.place, one_column ? "columns takes the one column of the values: columns N"
                                              : "columns takes the columns of the names an item leads to: columns N...");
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
                                          " (options: help, back, intro, columns, address, noskip, after_wrong_key, "
                                          "after_edit; items begin with their key)");
        }
    }

    void read_item(const SourceLine& line) {
        TokenStream tokens(line.tokens);
        const Token& key_token = tokens.take();
        Item item;
        item.place = line.place;
        if (is_name(key_token, "line")) {
            if (tokens.at_end()) return fail(line.place, "line needs the text items it shows");
            while (!tokens.at_end()) item.shown.push_back(tokens.take());
            menu_.items.push_back(std::move(item));
            return;
        }
        const char key = key_token.text[0];
        if (key >= 'a' && key <= 'z')
            return fail(key_token.place, "item key " + key_token.text + " is written upper-case (keys are read upper-cased)");
        if (key == kBackKey || key == kHelpKey || key == kAddressKey) {
            const std::string role = key == kBackKey ? "the back key (see `back`)"
                                     : key == kHelpKey ? "the help key (see `help`)"
                                                       : "the address patcher's key";
            return fail(key_token.place, "key " + quote_character(key) + " is " + role + ", not an item's");
        }
        item.key = key;
        if (menu_.kind == MenuKind::letter_menu && key_token.kind == Token::Kind::name) {
            read_letter(key_token, tokens, item);
        } else {
            if (tokens.at_end() || tokens.peek().kind != Token::Kind::string)
                return fail(key_token.place, "item " + key_token.text + " needs its name, a string, after the key");
            item.shown.push_back(tokens.take());
            if (menu_.kind == MenuKind::field_menu) read_field(key_token, tokens, item);
            else read_leads(key_token, tokens, item);
        }
        if (good_) menu_.items.push_back(std::move(item));
    }

    // L ["name"] ADDRESS ["shown after"]
    void read_letter(const Token& letter, TokenStream& tokens, Item& item) {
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
    void read_leads(const Token& key, TokenStream& tokens, Item& item) {
        if (!read_action(key, tokens, item, {})) return;
        const std::vector<Token>& columns = menu_.columns.empty() ? menu_columns_ : menu_.columns;
        for (std::size_t i = 0; !tokens.at_end(); ++i) {
            const Token& lead = tokens.take();
            if (lead.kind != Token::Kind::string)
                return fail(lead.place, "after the action come the names of what item " + key.text +
                                            " leads to, as strings, not " + describe(lead));
            const std::size_t column = i % columns.size();
            if (column == 0 && i > 0) item.shown.push_back(name_token("NEWLINE", lead.place));
            item.shown.push_back(name_token(i == 0 ? "DOTSTO" : "PADTO", lead.place));
            item.shown.push_back(columns[column]);
            item.shown.push_back(lead);
        }
    }

    // K "name" LAYOUT [operands] FIELD ["label"] ACTION
    void read_field(const Token& key, TokenStream& tokens, Item& item) {
        const CodedItem* layout = nullptr;
        if (!tokens.at_end() && tokens.peek().kind == Token::Kind::name)
            layout = find_coded_item(layout_codes(), tokens.peek().text);
        std::size_t operands = 0;
        while (layout != nullptr && operands < layout->operands.size() && layout->operands[operands] != OperandKind::none)
            ++operands;
        const bool shows_a_field = operands > 0 && (layout->operands[operands - 1] == OperandKind::user_address ||
                                                    layout->operands[operands - 1] == OperandKind::number16);
        if (!shows_a_field)
            return fail(key.place, "item " + key.text + " needs the layout code that shows its field after its name "
                                   "(BYTEVAL, WORDVAL, ONOFF, BITVAL MASK, CHARVAL, HEXNUM, ...)");
        item.shown.push_back(name_token("DOTSTO", key.place));
        item.shown.push_back(value_column());
        item.shown.push_back(tokens.take());
        for (std::size_t i = 0; i + 1 < operands && !tokens.at_end(); ++i) item.shown.push_back(tokens.take());
        const std::vector<Token> field = take_address(tokens);
        if (field.empty()) return fail(key.place, "item " + key.text + " needs its field after " + layout->name.data());
        item.shown.insert(item.shown.end(), field.begin(), field.end());
        take_trailing_label(tokens, item);
        if (!read_action(key, tokens, item, field)) return;
        if (!item.action.empty() && item.action.front().text != "NATIVE")
            while (!tokens.at_end()) item.action.push_back(tokens.take());
        if (!tokens.at_end())
            fail(tokens.peek().place, describe(tokens.peek()) + " is one too many for item " + key.text);
    }

    void take_trailing_label(TokenStream& tokens, Item& item) {
        if (!tokens.at_end() && tokens.peek().kind == Token::Kind::string) item.shown.push_back(tokens.take());
    }

    // TARGET, NATIVE ROUTINE, or (with a field) a field opcode, whose
    // address is the field's.
    bool read_action(const Token& key, TokenStream& tokens, Item& item, const std::vector<Token>& field) {
        const std::string form = field.empty() ? "a script label or NATIVE ROUTINE"
                                               : "a field opcode (EDITBYTE MIN MAX, TOGGLE, ...), NATIVE ROUTINE or a "
                                                 "script label";
        if (tokens.at_end() || tokens.peek().kind != Token::Kind::name) {
            fail(tokens.at_end() ? key.place : tokens.peek().place, "item " + key.text + " needs what its key does: " + form);
            return false;
        }
        const Token& word = tokens.take();
        if (word.text == "NATIVE") {
            item.action.push_back(word);
            if (!tokens.at_end()) item.action.push_back(tokens.take());
            return true;
        }
        if (const script::OpcodeInfo* opcode = script::find_opcode(word.text)) {
            const bool edits_a_field = opcode->operand_count > 0 && (opcode->operands[0] == script::OperandKind::address ||
                                                                     opcode->operands[0] == script::OperandKind::window_address);
            if (field.empty() || !edits_a_field) {
                fail(word.place, "item " + key.text + " needs " + form + "; " + word.text + " is none");
                return false;
            }
            item.action.push_back(word);
            item.action.insert(item.action.end(), field.begin(), field.end());
            return true;
        }
        item.target = word;
        return true;
    }

    Token value_column() const {
        if (!menu_.columns.empty()) return menu_.columns.front();
        return value_column_;
    }

    std::vector<Token> menu_columns_;
    Token value_column_;
    Diagnostics& diagnostics_;
    Declaration& menu_;
    std::map<std::string, SourcePlace, std::less<>> options_;
    bool good_ = true;
};

// Builds the expansion's lines.
class Expansion {
public:
    Expansion(const Declaration& menu, const std::vector<Token>& prompt, std::optional<Token> help_line,
              std::optional<Token> address_line, const Token& wrong_key)
        : menu_(menu), prompt_(prompt), help_line_(std::move(help_line)), address_line_(std::move(address_line)),
          wrong_key_(wrong_key), at_(menu.name.place) {}

    std::vector<Directive> build() {
        build_texts();
        std::vector<Directive> directives;
        directives.push_back(script());
        for (std::size_t i = 0; i < texts_.size(); ++i) {
            Directive text;
            std::vector<Token> tokens{name_token("text", at_), name_token(text_label(i), at_)};
            tokens.insert(tokens.end(), texts_[i].begin(), texts_[i].end());
            text.lines.push_back(line_of(at_, std::move(tokens)));
            text.lines.front().indented = false;
            directives.push_back(std::move(text));
        }
        return directives;
    }

private:
    bool letters() const { return menu_.kind == MenuKind::letter_menu; }
    bool has_address() const { return letters() || menu_.address; }
    std::string name() const { return menu_.name.text; }
    std::string text_label(std::size_t i) const { return name() + "_text" + (i == 0 ? "" : "_" + std::to_string(i + 1)); }

    Token key_line_text(char key, const Token& text) const {
        return string_token(std::string(1, key) + std::string(kKeyGap) + text.text, text.place);
    }
    void add_line(std::vector<Token>& to, std::initializer_list<Token> tokens) const {
        to.insert(to.end(), tokens.begin(), tokens.end());
        to.push_back(name_token("NEWLINE", at_));
    }

    // The screen: the title, what the intro shows (split at each PRINTTGT,
    // which the script runs between the texts), the items and the frame.
    void build_texts() {
        texts_.push_back({name_token("CLS", at_), menu_.title, name_token("NEWLINE", at_), name_token("NEWLINE", at_)});
        TokenStream intro(menu_.intro);
        while (!intro.at_end()) {
            const Token& token = intro.take();
            if (is_name(token, "PRINTTGT")) {
                std::vector<Token> address = take_address(intro);
                if (address.empty()) address.push_back(token);  // read as a text item, reported there
                printed_targets_.push_back(std::move(address));
                texts_.emplace_back();
                continue;
            }
            texts_.back().push_back(token);
        }
        std::vector<Token>& body = texts_.back();
        if (menu_.skip) body.push_back(name_token("SKIPIFKEY", at_));
        for (const Item& item : menu_.items) {
            if (item.key != 0) body.push_back(string_token(std::string(1, item.key) + std::string(kKeyGap), item.place));
            body.insert(body.end(), item.shown.begin(), item.shown.end());
            body.push_back(name_token("NEWLINE", item.place));
        }
        if (menu_.address && address_line_) add_line(body, {key_line_text(kAddressKey, *address_line_)});
        body.push_back(name_token("NEWLINE", at_));
        if (letters() && address_line_) add_line(body, {key_line_text(kAddressKey, *address_line_)});
        add_line(body, {key_line_text(kBackKey, *menu_.back_text)});
        if (menu_.help && help_line_) add_line(body, {key_line_text(kHelpKey, *help_line_)});
        if (menu_.skip) body.push_back(name_token("RESUME", at_));
        body.insert(body.end(), prompt_.begin(), prompt_.end());
    }

    void instruction(Directive& script, std::vector<Token> tokens, SourcePlace place) const {
        script.lines.push_back(line_of(place, std::move(tokens)));
    }
    void label(Directive& script, const std::string& label, SourcePlace place) const {
        instruction(script, {name_token(label, place), sign_token(':', place)}, place);
    }
    void key_entry(Directive& script, char key, Token target, SourcePlace place) const {
        instruction(script, {character_token(key, place), std::move(target)}, place);
    }
    Token back_to(const std::optional<Token>& option, const Token& otherwise) const {
        return option ? *option : otherwise;
    }

    Directive script() const {
        Directive script;
        script.lines.push_back(line_of(at_, {name_token("script", at_), menu_.name}));
        script.lines.front().indented = false;
        for (std::size_t i = 0; i < texts_.size(); ++i) {
            instruction(script, {name_token("PRINT", at_), name_token(text_label(i), at_)}, at_);
            if (i < printed_targets_.size()) {
                std::vector<Token> print_target{name_token("PRINTTGT", at_)};
                print_target.insert(print_target.end(), printed_targets_[i].begin(), printed_targets_[i].end());
                instruction(script, std::move(print_target), at_);
            }
        }
        const Token self = name_token(name(), at_);
        if (letters()) {
            instruction(script, {name_token("LETTERS", at_), name_token(name() + "_edit", at_)}, at_);
            for (const Item& item : menu_.items) {
                if (!item.letter) continue;
                std::vector<Token> letter{name_token(std::string(1, item.key), item.place)};
                letter.insert(letter.end(), item.address.begin(), item.address.end());
                instruction(script, std::move(letter), item.place);
            }
        } else {
            instruction(script, {name_token("CHOICE", at_)}, at_);
        }
        for (const Item& item : menu_.items) {
            if (item.key == 0 || item.letter) continue;
            key_entry(script, item.key, item.target ? *item.target : name_token(stanza_name(name(), item.key), item.place),
                      item.place);
        }
        if (has_address()) key_entry(script, kAddressKey, name_token(name() + "_address", at_), at_);
        key_entry(script, kBackKey, *menu_.back_target, menu_.back_target->place);
        if (menu_.help) key_entry(script, kHelpKey, name_token(name() + "_help", at_), menu_.help->place);
        instruction(script, {name_token("default", at_), name_token(name() + "_wrong_key", at_)}, at_);

        const Token after_edit = back_to(menu_.after_edit, self);
        if (letters()) {
            label(script, name() + "_edit", at_);
            instruction(script, {name_token("NATIVE", at_), name_token(std::string(kItemEditor), at_)}, at_);
            instruction(script, {name_token("GOTO", at_), after_edit}, at_);
        }
        for (const Item& item : menu_.items) {
            if (item.action.empty()) continue;
            label(script, stanza_name(name(), item.key), item.place);
            instruction(script, item.action, item.place);
            instruction(script, {name_token("GOTO", item.place), self}, item.place);
        }
        script.lines.insert(script.lines.end(), menu_.script_lines.begin(), menu_.script_lines.end());
        if (has_address()) {
            label(script, name() + "_address", at_);
            instruction(script, {name_token("NATIVE", at_), name_token(std::string(kAddressPatcher), at_)}, at_);
            instruction(script, {name_token("NATIVE", at_), name_token(std::string(kItemEditor), at_)}, at_);
            instruction(script, {name_token("GOTO", at_), after_edit}, at_);
        }
        if (menu_.help) {
            const SourcePlace place = menu_.help->place;
            label(script, name() + "_help", place);
            instruction(script, {name_token("SHOW", place), *menu_.help}, place);
            instruction(script, {name_token("GOTO", place), self}, place);
        }
        label(script, name() + "_wrong_key", at_);
        instruction(script, {name_token("GOSUB", at_), wrong_key_}, at_);
        instruction(script, {name_token("GOTO", at_), back_to(menu_.after_wrong_key, letters() ? *menu_.back_target : self)},
                    at_);
        return script;
    }

    const Declaration& menu_;
    const std::vector<Token>& prompt_;
    std::optional<Token> help_line_;
    std::optional<Token> address_line_;
    Token wrong_key_;
    SourcePlace at_;
    std::vector<std::vector<Token>> texts_;
    std::vector<std::vector<Token>> printed_targets_;
};

}  // namespace

bool is_menu_keyword(std::string_view keyword) {
    for (const MenuKeyword& menu : kMenuKeywords)
        if (menu.keyword == keyword) return true;
    return false;
}

void MenuExpander::read_frame(const Directive& directive) {
    const Token& keyword = directive.keyword();
    if (frame_.declared) {
        diagnostics_.error(keyword.place, "menu_frame is declared twice (first at " + diagnostics_.where(frame_.place) + ")");
        return;
    }
    frame_.declared = true;
    frame_.place = keyword.place;
    if (directive.lines.front().tokens.size() > 1)
        diagnostics_.error(keyword.place, "menu_frame stands alone on its line; its lines follow, indented");
    for (std::size_t at = 1; at < directive.lines.size(); ++at) {
        TokenStream tokens(directive.lines[at].tokens);
        const Token& option = tokens.take();
        const auto one = [&](Token::Kind kind, std::optional<Token>& into, const std::string& form) {
            if (tokens.at_end() || tokens.peek().kind != kind) return diagnostics_.error(option.place, form);
            into = tokens.take();
            if (!tokens.at_end()) diagnostics_.error(tokens.peek().place, describe(tokens.peek()) + " is one too many (" + form + ")");
        };
        const auto numbers = [&](std::vector<Token>& into, const std::string& form, bool just_one) {
            while (!tokens.at_end() && tokens.peek().kind == Token::Kind::number) into.push_back(tokens.take());
            if (!tokens.at_end() || into.empty() || (just_one && into.size() != 1)) diagnostics_.error(option.place, form);
        };
        if (is_name(option, "help_line")) one(Token::Kind::string, frame_.help_line, "help_line \"text\"");
        else if (is_name(option, "address_line")) one(Token::Kind::string, frame_.address_line, "address_line \"text\"");
        else if (is_name(option, "wrong_key")) one(Token::Kind::name, frame_.wrong_key, "wrong_key TARGET");
        else if (is_name(option, "menu_columns")) numbers(frame_.menu_columns, "menu_columns N...", false);
        else if (is_name(option, "value_column")) numbers(frame_.value_column, "value_column N", true);
        else if (is_name(option, "prompt")) {
            while (!tokens.at_end()) frame_.prompt.push_back(tokens.take());
        } else {
            diagnostics_.error(option.place, "unknown line " + describe(option) +
                                                 " in menu_frame (help_line, address_line, prompt, wrong_key, "
                                                 "menu_columns, value_column)");
        }
    }
    const auto needs = [&](bool given, std::string_view line) {
        if (!given) diagnostics_.error(keyword.place, "menu_frame lacks its line " + std::string(line));
    };
    needs(frame_.help_line.has_value(), "help_line \"text\"");
    needs(frame_.address_line.has_value(), "address_line \"text\"");
    needs(!frame_.prompt.empty(), "prompt ITEMS...");
    needs(frame_.wrong_key.has_value(), "wrong_key TARGET");
    needs(!frame_.menu_columns.empty(), "menu_columns N...");
    needs(!frame_.value_column.empty(), "value_column N");
}

std::optional<std::vector<Directive>> MenuExpander::expand(const Directive& directive) {
    const Token& keyword = directive.keyword();
    if (!frame_.declared) {
        diagnostics_.error(keyword.place, keyword.text + " needs the menu_frame directive, which no source declares");
        return std::nullopt;
    }
    if (!frame_.wrong_key || frame_.menu_columns.empty() || frame_.value_column.empty())
        return std::nullopt;  // the frame's error is reported
    Declaration menu;
    for (const MenuKeyword& kind : kMenuKeywords)
        if (kind.keyword == keyword.text) menu.kind = kind.kind;
    DeclarationReader reader(diagnostics_, menu, frame_.menu_columns, frame_.value_column.front());
    if (!reader.read(directive)) return std::nullopt;
    if (menu.after_edit && !menu.address && menu.kind != MenuKind::letter_menu) {
        diagnostics_.error(menu.after_edit->place, "after_edit names where the item editor goes on; " + keyword.text +
                                                       " " + menu.name.text + " has none (no letters, no address)");
        return std::nullopt;
    }
    return Expansion(menu, frame_.prompt, frame_.help_line, frame_.address_line, *frame_.wrong_key).build();
}

}  // namespace qx::assembler
