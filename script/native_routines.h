// The native routines that the menu script calls by NATIVE, each named by a
// 16-bit number. The assembler takes the names from this list; the machine
// is given the routines behind the numbers (run/native_table.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qx::script {

enum class NativeRoutine : std::uint16_t {
    closing_name = 1,                 // prints the output file's name on the closing screen
    not_yet_available = 2,            // a tool of a later version: says so and returns
    item_editor = 3,                  // shows and changes the bytes from the patch pointer on
    address_patcher = 4,              // asks for an address and points the patch pointer at it
    auto_patcher = 5,                 // applies a patch file to the user area
    save_function_keys = 6,           // saves the function keys and their labels as a patch file
    save_colors = 7,                  // saves the colour table as a patch file
    save_settings = 8,                // saves the whole user area, or chosen items, as a patch file
    disk_drives = 9,                  // shows the valid disk drives and takes a new list
    config_sys_check = 10,            // makes sure that the boot disk's CONFIG.SYS says FILES=20
    reset_settings = 11,              // puts the supplied defaults back into the whole user area
    function_key_editor = 12,         // the IBM PC function keys and their labels, full screen
    colour_editor = 13,               // the IBM PC colours of the kinds of text, full screen
    file_name_editor = 14,            // a new FCB file name for the 12 bytes at the patch pointer
    directory_pattern_editor = 15,    // a new name and type pattern for the 11 bytes at the patch pointer
    file_type_editor = 16,            // a new file type for the 3 bytes at the patch pointer
    find_options_editor = 17,         // the default find and replace options, INIFIN
    tab_stop_editor = 18,             // the regular tab stops of the ruler defaults
    decimal_tab_stop_editor = 19,     // the decimal tab stops of the ruler defaults
    suppressed_types_editor = 20,     // the file types left out of the directory, NOTYPE
    nondocument_tabbing_editor = 21,  // non-document tabbing and auto-indent by file type, EDCOND
    word_character_editor = 22,       // the characters that are part of a word, LGLCHR
    printer_device_name = 23,         // prints the output device named by the byte at the patch pointer
    busy_test_switch = 24,            // turns the printer busy test ON or OFF
    function_key_labels_switch = 25,  // turns the on-screen function key labels ON or OFF
    printer_overlay = 26,             // builds a smaller printer overlay of the drivers kept
};

struct NativeInfo {
    NativeRoutine routine;
    std::string_view name;
};

inline constexpr std::array<NativeInfo, 26> kNativeRoutines{{
    {NativeRoutine::closing_name, "closing_name"},
    {NativeRoutine::not_yet_available, "not_yet_available"},
    {NativeRoutine::item_editor, "item_editor"},
    {NativeRoutine::address_patcher, "address_patcher"},
    {NativeRoutine::auto_patcher, "auto_patcher"},
    {NativeRoutine::save_function_keys, "save_function_keys"},
    {NativeRoutine::save_colors, "save_colors"},
    {NativeRoutine::save_settings, "save_settings"},
    {NativeRoutine::disk_drives, "disk_drives"},
    {NativeRoutine::config_sys_check, "config_sys_check"},
    {NativeRoutine::reset_settings, "reset_settings"},
    {NativeRoutine::function_key_editor, "function_key_editor"},
    {NativeRoutine::colour_editor, "colour_editor"},
    {NativeRoutine::file_name_editor, "file_name_editor"},
    {NativeRoutine::directory_pattern_editor, "directory_pattern_editor"},
    {NativeRoutine::file_type_editor, "file_type_editor"},
    {NativeRoutine::find_options_editor, "find_options_editor"},
    {NativeRoutine::tab_stop_editor, "tab_stop_editor"},
    {NativeRoutine::decimal_tab_stop_editor, "decimal_tab_stop_editor"},
    {NativeRoutine::suppressed_types_editor, "suppressed_types_editor"},
    {NativeRoutine::nondocument_tabbing_editor, "nondocument_tabbing_editor"},
    {NativeRoutine::word_character_editor, "word_character_editor"},
    {NativeRoutine::printer_device_name, "printer_device_name"},
    {NativeRoutine::busy_test_switch, "busy_test_switch"},
    {NativeRoutine::function_key_labels_switch, "function_key_labels_switch"},
    {NativeRoutine::printer_overlay, "printer_overlay"},
}};

constexpr const NativeInfo* find_native(std::string_view name) {
    for (const NativeInfo& info : kNativeRoutines)
        if (info.name == name) return &info;
    return nullptr;
}

}  // namespace qx::script
