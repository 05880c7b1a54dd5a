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
    printer_device_name = 5,         // prints the output device named by the byte at the patch pointer
    busy_test_switch = 6,            // turns the printer busy test ON or OFF
    function_key_labels_switch = 7,  // turns the on-screen function key labels ON or OFF
    printer_overlay = 8,             // builds a smaller printer overlay of the drivers kept
};

struct NativeInfo {
    NativeRoutine routine;
    std::string_view name;
};

inline constexpr std::array<NativeInfo, 8> kNativeRoutines{{
    {NativeRoutine::closing_name, "closing_name"},
    {NativeRoutine::not_yet_available, "not_yet_available"},
    {NativeRoutine::item_editor, "item_editor"},
    {NativeRoutine::address_patcher, "address_patcher"},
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
