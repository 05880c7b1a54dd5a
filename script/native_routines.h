// The native routines' numbers and names, made from the one list in
// script/native_list.h: the assembler resolves the names the menus write,
// the disassembler names the numbers back. The machine is given the
// routines behind the numbers (run/native_table.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/native_list.h"

namespace qx::script {

enum class NativeRoutine : std::uint16_t {
#define QX_NATIVE_ENUM(number, name, module, given, effect) name = number,
    QX_NATIVE_ROUTINES(QX_NATIVE_ENUM)
#undef QX_NATIVE_ENUM
};

struct NativeInfo {
    NativeRoutine routine;
    std::string_view name;
};

namespace native_rows {
#define QX_NATIVE_ROW(number, name, module, given, effect) NativeInfo{NativeRoutine::name, #name},
inline constexpr NativeInfo kRows[] = {QX_NATIVE_ROUTINES(QX_NATIVE_ROW)};
#undef QX_NATIVE_ROW
}  // namespace native_rows

inline constexpr std::array<NativeInfo, std::size(native_rows::kRows)> kNativeRoutines =
    std::to_array(native_rows::kRows);

constexpr const NativeInfo* find_native(std::string_view name) {
    for (const NativeInfo& info : kNativeRoutines)
        if (info.name == name) return &info;
    return nullptr;
}

// One past the largest number: the size of a table indexed by number.
constexpr std::size_t native_slots() {
    std::size_t slots = 0;
    for (const NativeInfo& info : kNativeRoutines)
        if (static_cast<std::size_t>(info.routine) >= slots) slots = static_cast<std::size_t>(info.routine) + 1;
    return slots;
}
inline constexpr std::size_t kNativeSlots = native_slots();

constexpr bool each_number_once() {
    for (std::size_t i = 0; i < kNativeRoutines.size(); ++i) {
        for (std::size_t k = 0; k < i; ++k)
            if (kNativeRoutines[k].routine == kNativeRoutines[i].routine) return false;
    }
    return true;
}
static_assert(each_number_once(), "each native routine number once");
// Numbers index the run's table of routines: they stay few and dense.
static_assert(kNativeSlots <= 2 * kNativeRoutines.size());

}  // namespace qx::script
