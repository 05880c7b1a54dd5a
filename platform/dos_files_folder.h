// Looking up DOS names in a drive's host folder.
#pragma once

#include <optional>
#include <string>

#include "platform/fcb.h"

namespace qx::platform::dos_folder {

struct Entry {
    std::string host_name;  // as the folder lists it
    FcbFileName dos_name;   // its upper-case 8+3 form, drive byte 0
};

// The first visible file of the folder, in byte order of the host names, that
// matches `pattern` ("?" allowed). Visible: the host name is a DOS name and
// the entry is a regular file (a symlink to one counts). Of two host names
// that differ only in case, the one in upper case comes first in byte order,
// so it is the one a name without "?" designates.
std::optional<Entry> first_match(const std::string& folder, const FcbFileName& pattern);

// Whether any entry of the folder (a file, a folder, anything) has the DOS
// name `name` (no "?"); true as well when the folder cannot be listed, so
// that a caller that creates only under a free name never creates then.
bool name_taken(const std::string& folder, const FcbFileName& name);

// The host path of an entry of the folder.
std::string path_in(const std::string& folder, const std::string& host_name);

}  // namespace qx::platform::dos_folder
