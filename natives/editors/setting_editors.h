// The native routines of the setting editors.
#pragma once

#include "script/machine.h"

namespace qx::editors {

// Shows the bytes of the image buffer from the patch pointer on, in rows of
// 16, and lets the user type new values over them.
void item_editor(script::Machine& m);

// Asks for a user-area address as an address equation and points the patch
// pointer at it.
void address_patcher(script::Machine& m);

// Shows the valid disk drives (LGLDRV) and lets the user enter a new list,
// drive by drive.
void disk_drives(script::Machine& m);

// After a warning and a yes, copies the supplied defaults of the built-in
// copy over the whole user area, UDATE to its end.
void reset_settings(script::Machine& m);

// The file name editor: a new FCB file name (drive, name, type) for the 12
// bytes at the patch pointer, behind the caption that the script printed.
void file_name_editor(script::Machine& m);

// The directory pattern editor: a new name and type pattern for the 11 bytes
// at the patch pointer; a typed drive is dropped.
void directory_pattern_editor(script::Machine& m);

// The file type editor: a new three-character type for the 3 bytes at the
// patch pointer.
void file_type_editor(script::Machine& m);

// The find options editor: the default find and replace options, INIFIN.
void find_options_editor(script::Machine& m);

// The tab stop editors: the regular or the decimal tab stops of the ruler
// defaults, entered afresh.
void tab_stop_editor(script::Machine& m);
void decimal_tab_stop_editor(script::Machine& m);

// The suppressed-types editor: the file types left out of the directory,
// NOTYPE, entered afresh.
void suppressed_types_editor(script::Machine& m);

// The non-document tabbing editor: tab width, variable tabbing and
// auto-indent by file type, EDCOND, entered afresh.
void nondocument_tabbing_editor(script::Machine& m);

// The word-character editor: the characters that are part of a word, LGLCHR.
void word_character_editor(script::Machine& m);

// Prints the name of the printer output device whose code is the byte at
// the patch pointer (LST, AUX, LPT1 to LPT3, COM1, COM2).
void printer_device_name(script::Machine& m);

// Asks whether to turn the printer busy test (ULOSTA) ON or OFF, and does.
void busy_test_switch(script::Machine& m);

// Asks whether to turn the function key labels (FUNLAB) ON or OFF, and does.
void function_key_labels_switch(script::Machine& m);

}  // namespace qx::editors
