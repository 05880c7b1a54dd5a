/*
 * Writes out a menu that was read without error as a script with its texts and counted strings.
 * build_texts goes first and splits the screen into texts_, with the instructions that run after
 * each text in steps_; script() then prints them in that order, writes the key table and adds the
 * stanzas that the keys lead to. Labels are built from the menu's name, and a label has to be
 * built the same way where it is used and where it is defined.
 */
#include "tools/asm/menu_expansion.h"

#include <string>

#include "tools/asm/text_escapes.h"

namespace qx::assembler {
namespace {

// The native routines of the "=" key and of a letter.
constexpr std::string_view kAddressPatcher = "address_patcher";
constexpr std::string_view kItemEditor = "item_editor";

// The label of the stanza that a key runs.
std::string stanza_name(const std::string& menu, char key) {
    const bool plain = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
    std::string label = std::string(menu).append("_");
    if (plain) return label.append(1, key);
    // A key that is no letter or digit is spelled by its code in hex: for a menu `main`, A gives
    // `main_A` and # gives `main_key_23`. substr(2) drops the prefix that hex writes, and the cast
    // keeps a char above 127 from turning negative.
    return label.append("key_").append(hex(static_cast<unsigned char>(key), 2).substr(2));
}

// A source line of the expansion: `tokens` at `place`.
SourceLine line_of(SourcePlace place, std::vector<Token> tokens) {
    SourceLine line;
    line.place = place;
    // This suits the lines inside a directive; build and script() clear the flag on the first line
    // of the directives they make.
    line.indented = true;
    line.tokens = std::move(tokens);
    return line;
}

// Builds the expansion's lines.
class Expansion {
public:
    // Keeps references to the menu and the prompt, so both must outlive the object; the other
    // frame tokens are copied.
    Expansion(const MenuDeclaration& menu, const std::vector<Token>& prompt, std::optional<Token> help_line,
              std::optional<Token> address_line, const Token& wrong_key)
        : menu_(menu),
          prompt_(prompt),
          help_line_(std::move(help_line)),
          address_line_(std::move(address_line)),
          wrong_key_(wrong_key),
          at_(menu.name.place) {}

    // build_texts must run before script(), which reads texts_ and steps_. It appends to them, so
    // build is good for one call per object.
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
        for (const MenuItem& item : menu_.items)
            for (std::size_t i = 0; i < item.patches.size(); ++i) {
                Directive counted;
                std::vector<Token> tokens{name_token("counted", item.place),
                                          name_token(patch_label(item, i), item.place)};
                tokens.insert(tokens.end(), item.patches[i].bytes.begin(), item.patches[i].bytes.end());
                counted.lines.push_back(line_of(item.place, std::move(tokens)));
                counted.lines.front().indented = false;
                directives.push_back(std::move(counted));
            }
        return directives;
    }

private:
    bool letters() const { return menu_.kind == MenuKind::letter_menu; }
    bool has_address() const { return letters() || menu_.address; }
    std::string name() const { return menu_.name.text; }
    std::string text_label(std::size_t i) const {
        // Index 0 gives `main_text` for a menu `main`, and index 1 gives `main_text_2`.
        std::string label = name().append("_text");
        if (i != 0) label.append("_").append(std::to_string(i + 1));
        return label;
    }

    // The counted string of pair `i` of an item's PATCHLIST.
    std::string patch_label(const MenuItem& item, std::size_t i) const {
        // Used both for the PATCHLIST row that names the string and for the directive that defines
        // it; the first pair of item A in `main` is `main_A_1`.
        return stanza_name(name(), item.key).append("_").append(std::to_string(i + 1));
    }

    Token key_line_text(char key, const Token& text) const {
        return string_token(std::string(1, key) + std::string(kKeyGap) + text.text, text.place);
    }
    void add_line(std::vector<Token>& to, std::initializer_list<Token> tokens) const {
        to.insert(to.end(), tokens.begin(), tokens.end());
        to.push_back(name_token("NEWLINE", at_));
    }

    // The screen: the title, what the intro shows (split at its
    // instructions, PRINTTGT, SETPTR and NATIVE, which the script runs
    // between the texts), the items and the frame.
    void build_texts() {
        texts_.push_back({name_token("CLS", at_), menu_.title, name_token("NEWLINE", at_), name_token("NEWLINE", at_)});
        // steps_ and texts_ grow together, because script() indexes both with one counter.
        steps_.emplace_back();
        TokenStream intro(menu_.intro);
        // Delays a new text until there is something to show after an instruction. For "a" SETPTR
        // P PRINTTGT Q "b" both instructions go to the first text's list and "b" opens the second
        // text; a new text at each instruction would put an empty one between them.
        bool after_step = false;
        while (!intro.at_end()) {
            const Token& token = intro.take();
            if (is_name(token, "PRINTTGT") || is_name(token, "SETPTR") || is_name(token, "NATIVE")) {
                std::vector<Token> step{token};
                if (is_name(token, "NATIVE"))
                    step.push_back(intro.take());  // the reader saw that one follows
                else
                    for (const Token& address : take_address(intro)) step.push_back(address);
                steps_.back().push_back(std::move(step));
                after_step = true;
                continue;
            }
            if (after_step) start_text();
            after_step = false;
            texts_.back().push_back(token);
        }
        // When the intro ends with an instruction, the items need a new text, or they would be
        // printed before it runs. `body` is bound after this, because start_text may reallocate
        // texts_.
        if (after_step) start_text();
        std::vector<Token>& body = texts_.back();
        if (menu_.skip) body.push_back(name_token("SKIPIFKEY", at_));
        std::vector<const MenuItem*> lettered;
        for (const MenuItem& item : menu_.items)
            if (is_lettered(item)) lettered.push_back(&item);
        for (const MenuItem& item : menu_.items) {
            // The first lettered item writes the whole block and the others are skipped. This
            // keeps the declared order because the reader has checked that nothing stands between
            // them.
            if (menu_.two_columns && is_lettered(item)) {
                if (&item == lettered.front()) add_two_columns(body, lettered);
                continue;
            }
            add_item(body, item);
            body.push_back(name_token("NEWLINE", item.place));
        }
        // Outside letter menus the address line follows the items directly, above the blank line;
        // in a letter menu it stands below it, with the back and help lines.
        if (menu_.address && address_line_) add_line(body, {key_line_text(kAddressKey, *address_line_)});
        body.push_back(name_token("NEWLINE", at_));
        if (letters() && address_line_) add_line(body, {key_line_text(kAddressKey, *address_line_)});
        add_line(body, {key_line_text(kBackKey, *menu_.back_text)});
        if (menu_.help && help_line_) add_line(body, {key_line_text(kHelpKey, *help_line_)});
        // SKIPIFKEY and RESUME are written as a pair under the same flag. The prompt comes after
        // RESUME and so lies outside the pair.
        if (menu_.skip) body.push_back(name_token("RESUME", at_));
        body.insert(body.end(), prompt_.begin(), prompt_.end());
    }

    void start_text() {
        texts_.emplace_back();
        steps_.emplace_back();
    }

    void add_item(std::vector<Token>& body, const MenuItem& item) const {
        if (item.key != 0) body.push_back(string_token(std::string(1, item.key) + std::string(kKeyGap), item.place));
        body.insert(body.end(), item.shown.begin(), item.shown.end());
    }

    // The first half of the items (the larger one) down the left, the rest
    // beside them from the second column on.
    void add_two_columns(std::vector<Token>& body, const std::vector<const MenuItem*>& items) const {
        // Rounded up: five items give 3 rows, with 0 beside 3 and 1 beside 4. Item 2 stands alone,
        // as row + rows is then 5 and there is no such item.
        const std::size_t rows = (items.size() + 1) / 2;
        for (std::size_t row = 0; row < rows; ++row) {
            add_item(body, *items[row]);
            if (row + rows < items.size()) {
                body.push_back(name_token("PADTO", items[row + rows]->place));
                body.push_back(*menu_.two_columns);
                add_item(body, *items[row + rows]);
            }
            body.push_back(name_token("NEWLINE", items[row]->place));
        }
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
        if (!menu_.entry.empty()) instruction(script, menu_.entry, menu_.entry.front().place);
        for (std::size_t i = 0; i < texts_.size(); ++i) {
            instruction(script, {name_token("PRINT", at_), name_token(text_label(i), at_)}, at_);
            for (const std::vector<Token>& step : steps_[i]) instruction(script, step, at_);
        }
        const Token self = name_token(name(), at_);
        if (letters()) {
            // The letters get a table of their own, with rows of key and address and `NAME_edit`
            // as their common stanza; that is why the key table below leaves them out.
            instruction(script, {name_token("LETTERS", at_), name_token(name() + "_edit", at_)}, at_);
            for (const MenuItem& item : menu_.items) {
                if (!item.letter) continue;
                std::vector<Token> letter{name_token(std::string(1, item.key), item.place)};
                letter.insert(letter.end(), item.address.begin(), item.address.end());
                instruction(script, std::move(letter), item.place);
            }
        } else {
            instruction(script, {name_token("CHOICE", at_)}, at_);
        }
        for (const MenuItem& item : menu_.items) {
            if (item.key == 0 || item.letter) continue;
            // A key with a target goes straight to it; one with an action goes to the stanza
            // written further down under the same name.
            key_entry(script, item.key,
                      item.target ? *item.target : name_token(stanza_name(name(), item.key), item.place), item.place);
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
        for (const MenuItem& item : menu_.items) {
            // Letters, keyless lines and items with a target have no action and so get no stanza.
            if (item.action.empty()) continue;
            label(script, stanza_name(name(), item.key), item.place);
            instruction(script, item.action, item.place);
            for (std::size_t i = 0; i < item.patches.size(); ++i) {
                // PATCHLIST is followed by rows of address and label, closed by `end`; the bytes
                // themselves stand in the counted directives that build adds.
                std::vector<Token> pair = item.patches[i].address;
                pair.push_back(name_token(patch_label(item, i), item.place));
                instruction(script, std::move(pair), item.place);
            }
            if (!item.patches.empty()) instruction(script, {name_token("end", item.place)}, item.place);
            instruction(script, {name_token("GOTO", item.place), self}, item.place);
        }
        // Copied as they were written, with their own places; their labels can serve as targets
        // for items and options.
        script.lines.insert(script.lines.end(), menu_.script_lines.begin(), menu_.script_lines.end());
        if (has_address()) {
            label(script, name() + "_address", at_);
            // The patcher runs before the editor here, while the letters go to the editor alone.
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
        // Without after_wrong_key a letter menu leaves for its back target, and the other kinds
        // start again from their own label.
        instruction(script,
                    {name_token("GOTO", at_), back_to(menu_.after_wrong_key, letters() ? *menu_.back_target : self)},
                    at_);
        return script;
    }

    const MenuDeclaration& menu_;
    const std::vector<Token>& prompt_;
    std::optional<Token> help_line_;
    std::optional<Token> address_line_;
    Token wrong_key_;
    // The place for tokens that no item or option supplies: that of the menu's name in the
    // heading.
    SourcePlace at_;
    std::vector<std::vector<Token>> texts_;
    std::vector<std::vector<std::vector<Token>>> steps_;  // the intro's instructions after each text
};

}  // namespace

std::vector<Directive> expand_menu(const MenuDeclaration& menu, const MenuFrame& frame) {
    // wrong_key must be set, which MenuExpander::expand has tested. back_target and back_text are
    // dereferenced further in, so the menu has to come from a successful read.
    return Expansion(menu, frame.prompt, frame.help_line, frame.address_line, *frame.wrong_key).build();
}

}  // namespace qx::assembler
