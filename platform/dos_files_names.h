// DOS file names as the file services see them: which host names are DOS
// names, how an FCB name (with "?") matches one, and the DOS paths of the
// handle services. Pure text rules; nothing here touches the host.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/fcb.h"

namespace qx::platform::dos_names {

// A-Z a-z 0-9 and $ # & @ ! % ( ) - { } ' ` _
bool is_name_char(char c);

// The blank-padded, upper-case 8+3 form of a host name (drive byte 0), or
// nullopt when the host name is no valid DOS name: 1-8 name characters,
// optionally a point and 1-3 type characters.
std::optional<FcbFileName> from_host_name(std::string_view host_name);

bool has_wildcard(const FcbFileName& name);

// Whether `candidate` (an upper-case name from `from_host_name`) matches
// `pattern`: letters of the pattern count in either case, "?" matches any
// character at its place, a padding blank included. Drive bytes are ignored.
bool matches(const FcbFileName& pattern, const FcbFileName& candidate);

// The upper-case host name "NAME.TYP" (or "NAME") for a new file, or nullopt
// unless the FCB name is 1-8 name characters then blanks and 0-3 type
// characters then blanks. This is the only way from FCB bytes to a host path.
std::optional<std::string> host_name_for_new_file(const FcbFileName& name);

// "X:\NAME.TYP", "X:NAME.TYP", "\NAME.TYP" or "NAME.TYP" (any case, X from A
// to P, the root of the drive only) as an FCB name whose drive byte is 0 for
// no letter, 1 for A ... 16 for P; nullopt for anything else.
std::optional<FcbFileName> parse_root_path(std::string_view dos_path);

}  // namespace qx::platform::dos_names
