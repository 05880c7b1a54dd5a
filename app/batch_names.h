// The names of a batch run checked before it starts, so that a mistake is
// told as what it is: a drive that has no folder, a program file that is no
// regular file, an --output that is no DOS file name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/fcb.h"
#include "platform/host_error.h"

namespace qx::app {

// Whether `word` ([X:]NAME[.TYP]) is a DOS file name as it stands: a name of
// 1 to 8 characters and a type of at most 3, so that nothing is cut off.
bool is_whole_dos_name(std::string_view word);

// The drive of `name` has no folder: a message that names --drive.
std::optional<platform::HostError> drive_without_folder(const platform::FcbFileName& name,
                                                        const platform::DriveMap& drives, std::string_view what);

// The entry that `name` designates is there but is no regular file (a FIFO,
// a device, a folder).
std::optional<platform::HostError> not_a_regular_file(const platform::FcbFileName& name,
                                                      const platform::DriveMap& drives, std::string_view what);

}  // namespace qx::app
