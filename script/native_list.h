// The native routines that the menu script calls by NATIVE, one row each;
// this is the only list of them. Each row gives the routine's number (the
// operand NATIVE carries), its name as the menus write it, the module whose
// function of that name runs it (qx::MODULE::NAME, in natives/MODULE/), what
// the run gives the function besides the machine, and what it does.
//
//   nothing     void NAME(script::Machine& m)
//   tool_files  void NAME(script::Machine& m, run::ToolFiles& files): the record files of the run
//   pc          void NAME(script::Machine& m, platform::Pc& pc): the PC's BIOS services
//   output      void NAME(script::Machine& m, const run::FileBlock& output): the installed copy's file
//
// script/native_routines.h makes the numbers and names of it (for the
// assembler and the disassembler), natives/native_routines.h the functions'
// declarations, run/native_table.cpp the table of the routine behind each
// number. The list names functions of a layer above the script machine's,
// which is why the machine itself expands only the numbers and names.
#pragma once

// clang-format off
#define QX_NATIVE_ROUTINES(X)                                                                                         \
  /* no  name                         module     given       effect */                                                \
  X( 1, closing_name,               editors,   output,     "prints the output file's name on the closing screen")    \
  X( 2, not_yet_available,          editors,   nothing,    "a tool of a later version: says so, waits for a key and returns") \
  X( 3, item_editor,                editors,   nothing,    "shows the bytes from the patch pointer on, 16 a row, and takes new values over them") \
  X( 4, address_patcher,            editors,   nothing,    "asks for a user-area address as an address equation and points the patch pointer at it") \
  X( 5, auto_patcher,               filetools, tool_files, "applies a patch file that the user names to the user area") \
  X( 6, save_function_keys,         filetools, tool_files, "saves the function-key delay, table and labels as a patch file") \
  X( 7, save_colors,                filetools, tool_files, "saves the colour table as a patch file")                  \
  X( 8, save_settings,              filetools, tool_files, "saves the whole user area, or the items the user names, as a patch file") \
  X( 9, disk_drives,                editors,   nothing,    "shows the valid disk drives, LGLDRV, and takes a new list drive by drive") \
  X(10, config_sys_check,           filetools, tool_files, "makes sure that the boot disk's CONFIG.SYS holds FILES= at least 20: raises, appends or creates") \
  X(11, reset_settings,             editors,   nothing,    "after a warning and a yes, copies the supplied defaults over the whole user area, UDATE to its end") \
  X(12, function_key_editor,        ibmpc,     pc,         "the IBM PC's 40 function keys and their on-screen labels, full screen") \
  X(13, colour_editor,              ibmpc,     pc,         "the IBM PC's colours of the kinds of text, full screen") \
  X(14, file_name_editor,           editors,   nothing,    "a new FCB file name (drive, name, type) for the 12 bytes at the patch pointer") \
  X(15, directory_pattern_editor,   editors,   nothing,    "a new name and type pattern for the 11 bytes at the patch pointer; a typed drive is dropped") \
  X(16, file_type_editor,           editors,   nothing,    "a new three-character file type for the 3 bytes at the patch pointer") \
  X(17, find_options_editor,        editors,   nothing,    "the default find and replace options, INIFIN")         \
  X(18, tab_stop_editor,            editors,   nothing,    "the regular tab stops of the ruler defaults, entered afresh") \
  X(19, decimal_tab_stop_editor,    editors,   nothing,    "the decimal tab stops of the ruler defaults, entered afresh") \
  X(20, suppressed_types_editor,    editors,   nothing,    "the file types left out of the directory, NOTYPE, entered afresh") \
  X(21, nondocument_tabbing_editor, editors,   nothing,    "tab width, variable tabbing and auto-indent by file type, EDCOND, entered afresh") \
  X(22, word_character_editor,      editors,   nothing,    "the characters that are part of a word, LGLCHR")       \
  X(23, printer_device_name,        editors,   nothing,    "prints the output device (LST, AUX, LPT1 to LPT3, COM1, COM2) of the byte at the patch pointer") \
  X(24, busy_test_switch,           editors,   nothing,    "asks whether to turn the printer busy test, ULOSTA, ON or OFF, and does") \
  X(25, function_key_labels_switch, editors,   nothing,    "asks whether to turn the function key labels, FUNLAB, ON or OFF, and does") \
  X(26, printer_overlay,            filetools, tool_files, "builds a smaller printer overlay of the driver groups kept; the old one keeps its name as BAK")
// clang-format on
