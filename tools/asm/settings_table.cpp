/*
 * Walks the menu tree depth first from the root menu and turns its declarations into two lists,
 * one of items and one of settings. A builder first indexes menus by name and stanzas by label, so
 * that the walk can follow an item's target to either. A field menu's item is judged by its own
 * opcode and operands, other items by following the stanza they jump to and gathering the texts it
 * edits. Both routes for text end in the same checks. Contradictions are reported to the shared
 * diagnostics, and the item then stays in the table as an ordinary one.
 */
#include "tools/asm/settings_table.h"

#include <map>
#include <set>
#include <string_view>

#include "tools/asm/token_stream.h"

namespace qx::assembler {
namespace {

// Deeper than this, a stanza's jumps are taken for a loop: no setting.
constexpr int kDeepestStanza = 16;
constexpr std::uint16_t kLongestLine = 80;  // what line input takes at most

struct StringModeName {
    std::string_view name;
    std::uint8_t mode;
};
// The numbers 0 to 3 are also accepted as they stand by read_text_operands, whose upper bound of 3
// must grow with this list.
constexpr StringModeName kStringModes[] = {{"text0", 0}, {"counted", 1}, {"counted0", 2}, {"line_text", 3}};

// Joins the tokens without spaces, so NAME, + and 2 come out as "NAME+2".
std::string written(const std::vector<Token>& tokens) {
    std::string text;
    for (const Token& token : tokens) text += token.text;
    return text;
}

// Exactly two tokens, a name and a colon. A line with anything after the colon is not taken for a
// label, neither when indexing nor when walking.
bool is_label_line(const SourceLine& line) {
    return line.tokens.size() == 2 && line.tokens[0].kind == Token::Kind::name && is_sign(line.tokens[1], ':');
}

// One INPUTSTR or EDITSTR that a stanza runs.
struct TextEdit {
    std::string editor;
    // Kept as tokens and resolved in text_row, so that messages can quote the field as it was
    // written.
    std::vector<Token> field;
    std::uint32_t maximum = 0;
    std::uint8_t mode = 0;
    SourcePlace place;
};

// Keeps pointers into the menus and scripts it is given, so both vectors must stay alive and
// unchanged until build() has returned.
class TableBuilder {
public:
    TableBuilder(const std::vector<MenuDeclaration>& menus, const std::vector<Directive>& scripts,
                 const UserAreaNames* names, Diagnostics& diagnostics)
        : names_(names), diagnostics_(diagnostics) {
        for (const MenuDeclaration& menu : menus) {
            // emplace keeps the first entry under a name, so a later menu with the same name does
            // not replace it. The same holds for labels, which share one map across all menus and
            // scripts.
            menus_.emplace(menu.name.text, &menu);
            index_labels(menu.script_lines, 0);
        }
        for (const Directive& script : scripts) {
            const std::vector<Token>& heading = script.lines.front().tokens;
            if (heading.size() >= 2) labels_.emplace(heading[1].text, Stanza{&script.lines, 1});
            index_labels(script.lines, 1);
        }
    }

    SettingsTable build() {
        // The root gets no row of its own; its title begins every title list and its items begin
        // with a bare letter. The table is moved out, so a builder serves for one call.
        const auto root = menus_.find(kSettingsRoot);
        if (root != menus_.end()) visit(*root->second, "", {root->second->title.text});
        return std::move(table_);
    }

private:
    struct Stanza {
        const std::vector<SourceLine>* lines;
        // Index of the first line to run. It equals the number of lines when a label stands last;
        // walk then finds nothing to run and refuses the stanza.
        std::size_t at;
    };

    void index_labels(const std::vector<SourceLine>& lines, std::size_t from) {
        for (std::size_t i = from; i < lines.size(); ++i)
            if (is_label_line(lines[i])) labels_.emplace(lines[i].tokens[0].text, Stanza{&lines, i + 1});
    }

    void fail(SourcePlace place, const std::string& message) { diagnostics_.error(place, message); }

    // Adds the rows of one menu and, through recursion, of the menus below it. `keys` is the path
    // to this menu: with "A.C", an item on key B becomes "A.C.B". `titles` already ends with this
    // menu's own title.
    void visit(const MenuDeclaration& menu, const std::string& keys, const std::vector<std::string>& titles) {
        // Holds just the menus between the root and the current one. The erase at the end lets a
        // menu that two routes lead to be listed under both, while a jump back to an ancestor
        // cannot recurse without end.
        on_the_way_.insert(menu.name.text);
        for (const MenuItem& item : menu.items) {
            // Without a key there is no path to write. The check for an empty line also protects
            // the front() calls below.
            if (item.key == 0 || item.shown.empty()) continue;
            const std::string item_keys = keys.empty() ? std::string(1, item.key) : keys + "." + item.key;
            const std::string name = item.shown.front().kind == Token::Kind::string ? item.shown.front().text : "";
            if (item.target) {
                const auto leads_to = menus_.find(item.target->text);
                if (leads_to != menus_.end()) {
                    if (on_the_way_.count(item.target->text) != 0) continue;  // a way back up is no item of its own
                    std::vector<std::string> deeper = titles;
                    deeper.push_back(leads_to->second->title.text);
                    // The row is added before the recursion to keep a menu ahead of its items. It
                    // takes the title of the menu it leads to, not the text on the item's line.
                    table_.items.push_back({item_keys, deeper, leads_to->second->title.text, MenuItemKind::menu});
                    visit(*leads_to->second, item_keys, deeper);
                    continue;
                }
            }
            std::optional<SettingRow> setting;
            // A field opcode decides before the target does. A NATIVE item is left to its target,
            // if it has one, and is otherwise listed as `other`.
            if (menu.kind == MenuKind::field_menu && !item.action.empty() && item.action.front().text != "NATIVE")
                setting = field_setting(menu, item);
            else if (item.target)
                setting = stanza_setting(menu, item);
            if (setting) {
                // The two routes fill in what is edited; the path, titles, name and place are the
                // same work for both and are set here. The setting also gets a row in `items`
                // below, under the same keys.
                setting->keys = item_keys;
                setting->menus = titles;
                setting->name = name;
                setting->place = item.place;
                table_.settings.push_back(*setting);
            }
            table_.items.push_back({item_keys, titles, name, setting ? MenuItemKind::setting : MenuItemKind::other});
        }
        on_the_way_.erase(menu.name.text);
    }

    std::string what(const MenuDeclaration& menu, const MenuItem& item) const {
        return "item " + std::string(1, item.key) + " of " + menu.name.text;
    }

    // Turns a number, NAME, or NAME with a signed offset into an address. An empty list or an
    // unknown name gives no address and no message from here; an address out of range is reported.
    std::optional<std::uint16_t> address_of(const std::vector<Token>& tokens, SourcePlace place) {
        if (tokens.empty()) return std::nullopt;
        // Signed and 64 bits wide, so an offset that leads below zero shows as negative instead of
        // wrapping: 0x0100 - 0x0101 gives -1 and is refused. The narrowing cast comes after the
        // range check.
        std::int64_t value = 0;
        if (tokens[0].kind == Token::Kind::number) {
            value = tokens[0].number;
        } else {
            const std::optional<UserAreaField> field =
                names_ != nullptr ? names_->field(tokens[0].text) : std::optional<UserAreaField>{};
            if (!field) return std::nullopt;  // the parser names the unknown field
            value = field->address;
            if (tokens.size() == 3) value += (is_sign(tokens[1], '-') ? -1 : 1) * std::int64_t{tokens[2].number};
        }
        if (value < 0 || value > kUserAreaEnd) {
            fail(place, "the field " + written(tokens) + " lies outside the user area");
            return std::nullopt;
        }
        return static_cast<std::uint16_t>(value);
    }

    // The layout code of a field menu's line and its mask (BITVAL MASK).
    struct Shown {
        std::string layout;
        std::optional<std::uint32_t> mask;
        std::vector<Token> field;
    };
    static Shown shown_field(const MenuItem& item) {
        // name, DOTSTO, column, LAYOUT [MASK] FIELD... ["label"]
        Shown shown;
        // A line too short to show a value leaves everything empty. needs_layout then reports a
        // line without a value, and text_row skips its comparison of fields.
        if (item.shown.size() < 5 || item.shown[3].kind != Token::Kind::name) return shown;
        shown.layout = item.shown[3].text;
        // Token 4 is the mask for BITVAL and otherwise already the field. With BITVAL, 4, FIELD,
        // "label" from token 3 on, the mask is 4 and the field is FIELD; the string ends it.
        std::size_t at = 4;
        if (shown.layout == "BITVAL" && at < item.shown.size()) shown.mask = item.shown[at++].number;
        for (; at < item.shown.size() && item.shown[at].kind != Token::Kind::string; ++at)
            shown.field.push_back(item.shown[at]);
        return shown;
    }

    // K "name" LAYOUT FIELD ["label"] OPCODE OPERAND...
    std::optional<SettingRow> field_setting(const MenuDeclaration& menu, const MenuItem& item) {
        // The order matters: the opcode first, then take_address for the field, and whatever is
        // left counts as operands. The action must not be empty, which visit has checked.
        TokenStream tokens(item.action);
        const std::string editor = tokens.take().text;
        const std::vector<Token> field_tokens = take_address(tokens);
        std::vector<Token> operands;
        while (!tokens.at_end()) operands.push_back(tokens.take());
        const Shown shown = shown_field(item);
        const std::optional<std::uint16_t> field = address_of(field_tokens, item.place);
        if (!field) return std::nullopt;

        SettingRow row;
        row.layout = shown.layout;
        row.field = *field;
        row.field_written = written(field_tokens);
        row.editor = editor;
        // Reports a mismatch itself, so callers just return. They ask it before `numbers`, so a
        // wrong layout is reported even when the operands are wrong too.
        const auto needs_layout = [&](std::string_view layout) {
            if (shown.layout == layout) return true;
            fail(item.place, what(menu, item) + ": " + editor + " edits what " + std::string(layout) + " shows, not " +
                                 (shown.layout.empty() ? "a line without a value" : shown.layout));
            return false;
        };
        const auto numbers = [&](std::size_t count) {
            // The count must match exactly; numbers(0) therefore refuses an opcode that has any
            // operand.
            bool all = operands.size() == count;
            for (const Token& operand : operands) all = all && operand.kind == Token::Kind::number;
            return all;  // the script parser reports the operands it cannot take
        };
        if (editor == "EDITBYTE" || editor == "EDITWORD") {
            const bool word = editor == "EDITWORD";
            if (!needs_layout(word ? "WORDVAL" : "BYTEVAL") || !numbers(2)) return std::nullopt;
            row.kind = word ? SettingKind::word_number : SettingKind::byte_number;
            row.minimum = static_cast<std::uint16_t>(operands[0].number);
            row.maximum = static_cast<std::uint16_t>(operands[1].number);
            // Equal limits pass, since one value can still be typed. The comparison uses the
            // operands themselves, not the 16-bit copies in the row.
            if (operands[0].number > operands[1].number) {
                fail(item.place, what(menu, item) + ": the limits " + operands[0].text + " and " + operands[1].text +
                                     " are the wrong way round; no value could be typed");
                return std::nullopt;
            }
            return row;
        }
        if (editor == "EDITCHAR") {
            if (!needs_layout("CHARVAL") || !numbers(0)) return std::nullopt;
            row.kind = SettingKind::character;
            row.maximum = 1;
            return row;
        }
        if (editor == "TOGGLE") {
            if (!needs_layout("ONOFF") || !numbers(0)) return std::nullopt;
            row.kind = SettingKind::flag;
            return row;
        }
        if (editor == "TOGGLEBIT") {
            if (!needs_layout("BITVAL") || !numbers(1)) return std::nullopt;
            // The bit shown and the bit switched must be the same: a line with mask 4 and
            // TOGGLEBIT 8 is an error, not a setting.
            if (shown.mask != operands[0].number) {
                fail(item.place, what(menu, item) + ": the line shows the bit of mask " +
                                     (shown.mask ? std::to_string(*shown.mask) : std::string("none")) +
                                     ", TOGGLEBIT switches " + operands[0].text);
                return std::nullopt;
            }
            row.kind = SettingKind::flag_bit;
            row.mask = static_cast<std::uint8_t>(operands[0].number);
            return row;
        }
        if (editor == "EDITSTR" || editor == "INPUTSTR") {
            if (!needs_layout("HEXNUM")) return std::nullopt;
            // Text goes the same way as a stanza's edit from here on. text_row builds a row of its
            // own, and the one begun above is dropped.
            TextEdit edit{editor, field_tokens, 0, 0, item.place};
            if (!read_text_operands(operands, edit)) return std::nullopt;
            return text_row(menu, item, edit, shown);
        }
        fail(item.place, what(menu, item) + ": " + editor +
                             " is no setting's editor (EDITBYTE, EDITWORD, EDITCHAR, TOGGLE, TOGGLEBIT, EDITSTR, "
                             "INPUTSTR); the settings table cannot describe the item");
        return std::nullopt;
    }

    // Expects a maximum and a mode, the mode as a number or a name. A number above 3 falls through
    // to the names, matches none and fails. On failure `edit` may be half filled, so callers
    // discard it.
    static bool read_text_operands(const std::vector<Token>& operands, TextEdit& edit) {
        if (operands.size() != 2 || operands[0].kind != Token::Kind::number) return false;
        edit.maximum = operands[0].number;
        if (operands[1].kind == Token::Kind::number && operands[1].number <= 3) {
            edit.mode = static_cast<std::uint8_t>(operands[1].number);
            return true;
        }
        for (const StringModeName& mode : kStringModes)
            if (operands[1].text == mode.name) {
                edit.mode = mode.mode;
                return true;
            }
        return false;  // the script parser reports the mode
    }

    std::optional<SettingRow> text_row(const MenuDeclaration& menu, const MenuItem& item, const TextEdit& edit,
                                       const Shown& shown) {
        // Errors about the edited field and its length are placed at `edit.place`, which for a
        // stanza is the line of the opcode; a disagreement with the menu line is placed at the
        // item.
        const std::optional<std::uint16_t> field = address_of(edit.field, edit.place);
        if (!field) return std::nullopt;
        if (edit.maximum == 0 || edit.maximum > kLongestLine) {
            fail(edit.place, what(menu, item) + ": " + edit.editor + " takes at most " + std::to_string(edit.maximum) +
                                 " characters; a setting's text takes 1 to " + std::to_string(kLongestLine));
            return std::nullopt;
        }
        if (!shown.field.empty()) {
            const std::optional<std::uint16_t> shown_address = address_of(shown.field, item.place);
            // Addresses are compared, not spellings, so NAME+2 agrees with another name for the
            // same byte. A shown field without an address is not held against the item.
            if (shown_address && *shown_address != *field) {
                fail(item.place, what(menu, item) + ": the line shows " + written(shown.field) +
                                     " but its stanza edits " + written(edit.field));
                return std::nullopt;
            }
        }
        SettingRow row;
        row.layout = shown.layout;
        row.field = *field;
        row.field_written = written(edit.field);
        row.editor = edit.editor;
        row.kind = SettingKind::text;
        row.maximum = static_cast<std::uint16_t>(edit.maximum);
        row.mode = edit.mode;
        return row;
    }

    // An item whose stanza shows the text, may ask whether to change it,
    // and edits exactly one text is a setting; a stanza that does anything
    // else runs a tool of its own.
    std::optional<SettingRow> stanza_setting(const MenuDeclaration& menu, const MenuItem& item) {
        std::vector<TextEdit> edits;
        // A stanza that walk refuses, or that edits nothing, is no error: the item is simply not a
        // setting. Two or more edits in a stanza that walk accepts are reported.
        if (!walk(item.target->text, 0, edits) || edits.empty()) return std::nullopt;
        if (edits.size() > 1) {
            fail(item.place, what(menu, item) + " edits " + std::to_string(edits.size()) +
                                 " texts; the settings table describes an item of one");
            return std::nullopt;
        }
        return text_row(menu, item, edits.front(), item.target ? shown_field(item) : Shown{});
    }

    // Follows a stanza as it would run, appending each text edit it meets. True means that each
    // way through ends at a RETURN or a menu and meets only the opcodes handled here; on false,
    // `edits` may hold leftovers and must not be used.
    bool walk(const std::string& label, int depth, std::vector<TextEdit>& edits) {
        // Depths 0 to 16 are walked and 17 is refused, which ends a stanza that jumps to itself.
        if (depth > kDeepestStanza) return false;
        const auto found = labels_.find(label);
        if (found == labels_.end()) return false;
        const std::vector<SourceLine>& lines = *found->second.lines;
        for (std::size_t at = found->second.at; at < lines.size(); ++at) {
            const SourceLine& line = lines[at];
            // Running into the next label simply carries on with the lines below it.
            if (is_label_line(line)) continue;
            const Token& mnemonic = line.tokens.front();
            if (mnemonic.kind != Token::Kind::name) return false;
            const std::string& op = mnemonic.text;
            if (op == "PRINT" || op == "PRINTTGT" || op == "PRINTCNT") continue;
            if (op == "INPUTSTR" || op == "EDITSTR") {
                // Leaves out the mnemonic, so that the stream starts at the field as take_address
                // needs.
                TokenStream tokens(std::vector<Token>(line.tokens.begin() + 1, line.tokens.end()));
                TextEdit edit{op, take_address(tokens), 0, 0, line.place};
                std::vector<Token> operands;
                while (!tokens.at_end()) operands.push_back(tokens.take());
                if (edit.field.empty() || !read_text_operands(operands, edit)) return false;
                edits.push_back(std::move(edit));
                continue;
            }
            if (op == "RETURN") return true;
            if (op == "GOSUB") {
                // True from the called stanza means that it came back, so the walk goes on with
                // the next line. Its edits count toward this item's.
                if (line.tokens.size() != 2 || !walk(line.tokens[1].text, depth + 1, edits)) return false;
                continue;
            }
            if (op == "GOTO") {
                if (line.tokens.size() != 2) return false;
                // Arriving at a menu ends the item's work. Any other GOTO hands over for good: the
                // lines after it are not read, and the target's result is the result here.
                if (menus_.count(line.tokens[1].text) != 0) return true;
                return walk(line.tokens[1].text, depth + 1, edits);
            }
            if (op == "CHOICE") {
                // Each key that does not go back to a menu goes on.
                for (++at; at < lines.size(); ++at) {
                    const std::vector<Token>& entry = lines[at].tokens;
                    if (entry.size() != 2) return false;
                    if (menus_.count(entry[1].text) == 0 && !walk(entry[1].text, depth + 1, edits)) return false;
                    if (is_name(entry[0], "default")) return true;
                }
                return false;
            }
            // An opcode not handled above may do anything, so the whole stanza is refused. A new
            // harmless opcode has to be added to the cases above before its items can be settings.
            return false;
        }
        // The lines ran out before a RETURN or a jump, so where control goes next is unknown.
        return false;
    }

    const UserAreaNames* names_;
    Diagnostics& diagnostics_;
    // std::less<> allows the lookup of kSettingsRoot, a string_view, without building a string.
    std::map<std::string, const MenuDeclaration*, std::less<>> menus_;
    std::map<std::string, Stanza, std::less<>> labels_;
    std::set<std::string> on_the_way_;
    SettingsTable table_;
};

}  // namespace

SettingsTable build_settings_table(const std::vector<MenuDeclaration>& menus, const std::vector<Directive>& scripts,
                                   const UserAreaNames* user_area_names, Diagnostics& diagnostics) {
    // Errors do not empty the result: the table still holds the other items, so the diagnostics
    // tell whether it is complete.
    return TableBuilder(menus, scripts, user_area_names, diagnostics).build();
}

}  // namespace qx::assembler
