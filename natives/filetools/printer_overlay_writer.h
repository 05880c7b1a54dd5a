// Writing the new printer overlay into the temporary file (the old name
// with the type $$$) and putting it in the old overlay's place, the old one
// keeping its name with the type BAK. The old overlay is only read until
// the renames at the very end; a temporary file that cannot be completed is
// deleted.
#pragma once

#include <cstdint>

#include "natives/filetools/printer_overlay_reader.h"
#include "natives/filetools/printer_overlay_table.h"
#include "platform/dos_files.h"

namespace qx::filetools::overlay {

enum class WriteResult : std::uint8_t {
    complete,
    cannot_create,        // the temporary file
    cannot_store,         // a write, the flush to the disk or the close of the temporary file failed
    cannot_read,          // a record of the old overlay failed on the second reading
    bad_overlay,          // the directory is not what it was on the first reading
    not_renamed,          // the old overlay could not become the BAK file; nothing has changed
    backup_only,          // the old overlay is also the BAK file, but the new one could not replace it
    names_not_committed,  // both renamed, but the folder could not be flushed to the disk
};

platform::FcbFileName with_type(const platform::FcbFileName& name, const char (&type)[4]);

// Writes the overlay of the groups that the table keeps and renames. `old`
// is the open old overlay, `old_records` its length in records.
WriteResult write_new_overlay(platform::DosFiles& dos, OverlayReader& old, std::uint32_t old_records,
                              const DriverTable& table);

}  // namespace qx::filetools::overlay
