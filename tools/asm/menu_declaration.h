// A declared menu as its lines give it, between reading them
// (menu_declaration_reader.h) and expanding it into a script and its texts
// (menu_expansion.h); the frame that every declared menu shares; and the
// tokens that both make.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/asm/lexer.h"
#include "tools/asm/token_stream.h"

namespace qx::assembler {

enum class MenuKind : std::uint8_t { menu, field_menu, letter_menu };

// Every item line begins with its key and these two blanks.
inline constexpr std::string_view kKeyGap = "  ";
inline constexpr char kBackKey = 'X';
inline constexpr char kHelpKey = '?';
inline constexpr char kAddressKey = '=';

// What `menu_frame` declares.
struct MenuFrame {
    bool declared = false;
    SourcePlace place;
    std::optional<Token> help_line;
    std::optional<Token> address_line;
    std::vector<Token> prompt;
    std::optional<Token> wrong_key;
    std::vector<Token> menu_columns;
    std::vector<Token> value_column;
};

// One pair of a preset's PATCHLIST: the address and the raw items of the
// counted string written there.
struct PatchPair {
    std::vector<Token> address;
    std::vector<Token> bytes;
};

struct MenuItem {
    SourcePlace place;
    char key = 0;                    // 0: a line of text without a key
    bool letter = false;             // a letter of a letter menu's list
    std::vector<Token> shown;        // the screen line after the key and its blanks
    std::vector<Token> address;      // a letter's item address
    std::optional<Token> target;     // the key goes straight there
    std::vector<Token> action;       // or runs this instruction, then comes back
    std::vector<PatchPair> patches;  // the pairs of a PATCHLIST action
};

// An item keyed by a letter, A to Z.
inline bool is_lettered(const MenuItem& item) { return item.key >= 'A' && item.key <= 'Z'; }

struct MenuDeclaration {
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
    std::vector<Token> entry;  // an instruction run on every entry, before the screen
    std::vector<Token> columns;
    std::optional<Token> two_columns;  // the column of the second half of the lettered items
    bool address = false;
    bool skip = true;
    std::vector<MenuItem> items;
    std::vector<SourceLine> script_lines;  // the menu's own script, from its first label on
};

inline Token make_token(Token::Kind kind, std::string text, SourcePlace place) {
    Token token;
    token.kind = kind;
    token.text = std::move(text);
    token.place = place;
    return token;
}
inline Token name_token(std::string text, SourcePlace place) {
    return make_token(Token::Kind::name, std::move(text), place);
}
inline Token string_token(std::string text, SourcePlace place) {
    return make_token(Token::Kind::string, std::move(text), place);
}
inline Token character_token(char c, SourcePlace place) {
    return make_token(Token::Kind::character, std::string(1, c), place);
}
inline Token sign_token(char c, SourcePlace place) { return make_token(Token::Kind::sign, std::string(1, c), place); }

inline bool is_name(const Token& token, std::string_view text) {
    return token.kind == Token::Kind::name && token.text == text;
}

// The tokens of one address as written: NUMBER, NAME, NAME+N or NAME-N;
// none when the next token cannot begin one. What they mean is checked where
// the expansion is read.
inline std::vector<Token> take_address(TokenStream& tokens) {
    std::vector<Token> address;
    if (tokens.at_end()) return address;
    const Token& first = tokens.peek();
    if (first.kind != Token::Kind::name && first.kind != Token::Kind::number) return address;
    address.push_back(tokens.take());
    if (first.kind == Token::Kind::name && !tokens.at_end() &&
        (is_sign(tokens.peek(), '+') || is_sign(tokens.peek(), '-'))) {
        address.push_back(tokens.take());
        if (!tokens.at_end() && tokens.peek().kind == Token::Kind::number) address.push_back(tokens.take());
    }
    return address;
}

}  // namespace qx::assembler
