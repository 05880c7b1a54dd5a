// The DOS loader's share of starting the program: the command tail and the
// first word of the command line parsed into an FCB file name, both as they
// stand in the program-segment prefix.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/fcb.h"
#include "platform/pc.h"
#include "platform/result.h"

namespace qx::platform {

// The longest command tail DOS passes: the count byte, 126 characters and CR.
inline constexpr std::size_t kMaxCommandTail = 126;

// Parses a file name as DOS's parse-filename service does: an optional drive
// letter and colon (any letter gives its number, A = 1), a name of up to 8
// characters and after a point a type of up to 3, each ended by a blank, a
// point or one of the separators " / \ [ ] < > | + = ; , : and control
// characters; further characters of a field are skipped; "*" fills the rest
// of its field with "?"; letters are upper-cased, the fields blank-padded.
// Leading blanks and tabs are passed over.
FcbFileName parse_dos_file_name(std::string_view text);

// The prefix for a program started with `words`: they form the command tail,
// joined by single blanks and preceded by one; the first is parsed into the
// first word's FCB file name. No words give an empty tail and a blank name.
// A tail longer than kMaxCommandTail, or a word holding a carriage return,
// is an error.
Result<ProgramPrefix> load_program_prefix(std::span<const std::string> words);

}  // namespace qx::platform
