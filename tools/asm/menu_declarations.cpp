#include "tools/asm/menu_declarations.h"

#include <array>
#include <string>

#include "tools/asm/menu_declaration_reader.h"
#include "tools/asm/menu_expansion.h"
#include "tools/asm/token_stream.h"

namespace qx::assembler {
namespace {

struct MenuKeyword {
    std::string_view keyword;
    MenuKind kind;
};
constexpr std::array<MenuKeyword, 3> kMenuKeywords{{
    {"menu", MenuKind::menu},
    {"field_menu", MenuKind::field_menu},
    {"letter_menu", MenuKind::letter_menu},
}};

}  // namespace

// Matches the whole keyword against the table; `menu_frame` is not in it and gives false.
bool is_menu_keyword(std::string_view keyword) {
    for (const MenuKeyword& menu : kMenuKeywords)
        if (menu.keyword == keyword) return true;
    return false;
}

void MenuExpander::read_frame(const Directive& directive) {
    const Token& keyword = directive.keyword();
    if (frame_.declared) {
        diagnostics_.error(keyword.place,
                           "menu_frame is declared twice (first at " + diagnostics_.where(frame_.place) + ")");
        return;
    }
    // Set before the lines are read, so a frame with errors still counts as declared: later menus
    // then do not claim that it is missing, and a second frame is refused.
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
            if (!tokens.at_end())
                diagnostics_.error(tokens.peek().place, describe(tokens.peek()) + " is one too many (" + form + ")");
        };
        const auto numbers = [&](std::vector<Token>& into, const std::string& form, bool just_one) {
            while (!tokens.at_end() && tokens.peek().kind == Token::Kind::number) into.push_back(tokens.take());
            if (!tokens.at_end() || into.empty() || (just_one && into.size() != 1))
                diagnostics_.error(option.place, form);
        };
        if (is_name(option, "help_line"))
            one(Token::Kind::string, frame_.help_line, "help_line \"text\"");
        else if (is_name(option, "address_line"))
            one(Token::Kind::string, frame_.address_line, "address_line \"text\"");
        else if (is_name(option, "wrong_key"))
            one(Token::Kind::name, frame_.wrong_key, "wrong_key TARGET");
        else if (is_name(option, "menu_columns"))
            numbers(frame_.menu_columns, "menu_columns N...", false);
        else if (is_name(option, "value_column"))
            numbers(frame_.value_column, "value_column N", true);
        else if (is_name(option, "prompt")) {
            while (!tokens.at_end()) frame_.prompt.push_back(tokens.take());
        } else {
            diagnostics_.error(option.place, "unknown line " + describe(option) +
                                                 " in menu_frame (help_line, address_line, prompt, wrong_key, "
                                                 "menu_columns, value_column)");
        }
    }
    // Runs after the loop because the lines have no fixed order. A line whose first operand is
    // missing or wrong leaves its member empty, so it is reported here as lacking too.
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
    MenuDeclaration menu;
    for (const MenuKeyword& kind : kMenuKeywords)
        if (kind.keyword == keyword.text) menu.kind = kind.kind;
    if (!read_menu_declaration(directive, frame_, diagnostics_, menu)) return std::nullopt;
    if (menu.after_edit && !menu.address && menu.kind != MenuKind::letter_menu) {
        diagnostics_.error(menu.after_edit->place, "after_edit names where the item editor goes on; " + keyword.text +
                                                       " " + menu.name.text + " has none (no letters, no address)");
        return std::nullopt;
    }
    std::vector<Directive> expansion = expand_menu(menu, frame_);
    declarations_.push_back(std::move(menu));
    return expansion;
}

}  // namespace qx::assembler
