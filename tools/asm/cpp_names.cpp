/*
 * Decides whether a name from the sources would clash with C++ itself, first by the shape of its
 * leading characters and then by an exact search of a fixed list.
 */
#include "tools/asm/cpp_names.h"

#include <algorithm>
#include <array>

namespace qx::assembler {
namespace {

// The search is linear, so entries may stand in any order and a new one can go anywhere.
constexpr auto kReservedNames = std::to_array<std::string_view>({
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
    "case", "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const",
    "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield",
    "decltype", "default", "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit",
    "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int", "long",
    "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq",
    "private", "protected", "public", "register", "reinterpret_cast", "requires", "return", "short",
    "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch", "template",
    "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union",
    "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
    // macros of the standard headers that the generated files may meet
    "NULL", "EOF", "errno", "assert", "stdin", "stdout", "stderr", "BUFSIZ", "CHAR_BIT", "INT_MAX",
    "INT_MIN", "UINT_MAX",
});

}  // namespace

bool is_reserved_name(std::string_view name) {
    // "__x" and "_Foo" are refused by shape; "_foo" and a lone "_" go on to the list. The size
    // test guards the read of the second character.
    if (name.starts_with("__") || (name.size() > 1 && name[0] == '_' && name[1] >= 'A' && name[1] <= 'Z'))
        return true;
    // Case matters: "int" is refused, "Int" is not.
    return std::find(kReservedNames.begin(), kReservedNames.end(), name) != kReservedNames.end();
}

}  // namespace qx::assembler
