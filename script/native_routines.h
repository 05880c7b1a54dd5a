// The native routines that the menu script calls by NATIVE, each named by a
// 16-bit number. The assembler takes the names from this list; the machine
// maps each number to its function.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qx::script {

enum class NativeRoutine : std::uint16_t {
    closing_name = 1,  // prints the output file's name on the closing screen
    not_yet_available = 2,  // a tool of a later version: says so and returns
    item_editor = 3,        // shows and changes the bytes from the patch pointer on
    address_patcher = 4,    // asks for an address and points the patch pointer at it
    auto_patcher = 5,       // applies a patch file to the user area
    save_function_keys = 6, // saves the function keys and their labels as a patch file
    save_colors = 7,        // saves the colour table as a patch file
    save_settings = 8,      // saves the whole user area, or chosen items, as a patch file
    disk_drives = 9,        // shows the valid disk drives and takes a new list
    config_sys_check = 10,  // makes sure that the boot disk's CONFIG.SYS says FILES=20
    reset_settings = 11,    // puts the supplied defaults back into the whole user area
    function_key_editor = 12,  // the IBM PC function keys and their labels, full screen
    colour_editor = 13,        // the IBM PC colours of the kinds of text, full screen
};

struct NativeInfo {
    NativeRoutine routine;
    std::string_view name;
};

inline constexpr std::array<NativeInfo, 13> kNativeRoutines{{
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
}};

constexpr const NativeInfo* find_native(std::string_view name) {
    for (const NativeInfo& info : kNativeRoutines)
        if (info.name == name) return &info;
    return nullptr;
}

}  // namespace qx::script
