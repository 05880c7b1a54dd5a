// The script machine: the interpreter of the menu script. Its dispatch loop
// is the program's only loop once start-up is over.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "console/console.h"
#include "script/environment.h"
#include "script/opcodes.h"
#include "userarea/image.h"

namespace qx::script {

inline constexpr int kMaxDepth = 10;

struct MachineState {
    std::uint16_t position = 0;  // of the next opcode byte
    std::uint8_t depth = 0;      // 0 to 10
    std::array<std::uint16_t, kMaxDepth> returns{};
};

// What the machine needs of its data space: the script with its texts, and
// the places where it starts, closes and finds its in-memory help.
struct ScriptData {
    std::span<const std::uint8_t> space;
    std::uint16_t main_menu = 0;
    std::uint16_t closing_screen = 0;
    // The three module help directories (the second is the IBM module's).
    std::array<std::uint16_t, 3> module_help{};
};

class Machine {
public:
    Machine(const Environment& environment, const ScriptData& data) : env_(environment), data_(data) {}

    // Runs from the main menu until an exit ends the program. ^X anywhere goes
    // on at the closing screen with an empty call stack; ^C and every failure
    // that leaves the installation in doubt take the cancel exit.
    [[noreturn]] void run();

    // Runs the instruction at the script position: moves the position past
    // it, then runs its handler, which may jump.
    void step();

    console::Console& console() { return env_.console; }
    const MachineTexts& texts() const { return env_.texts; }
    HelpSource& help() { return env_.help; }
    Exits& exits() { return env_.exits; }
    MachineState& state() { return state_; }
    const ScriptData& data() const { return data_; }

    // Bytes of the data space; past its end they read as 0.
    std::uint8_t byte_at(std::uint32_t position) const;
    std::uint16_t word_at(std::uint32_t position) const;
    // The position of the instruction that is running (its opcode byte).
    std::uint16_t instruction() const { return instruction_; }
    // Operand `index` (from 0) of the running instruction, an `opcode`, at
    // the place the opcode list gives it: a user-area address, a byte, a
    // 16-bit number or position, a screen name's bytes, or the position
    // where a table starts.
    template <Opcode opcode, int index>
    auto operand() const;
    // The data space from `position` on (empty past its end).
    std::span<const std::uint8_t> data_from(std::uint32_t position) const;

    // The image buffer, and the part of it from user-area address `address`
    // + `plus` on (empty when the buffer does not hold it). Writers never go
    // past its end.
    std::span<std::uint8_t> image() { return env_.image; }
    std::span<std::uint8_t> image_from(userarea::UserAddress address, std::uint32_t plus = 0) {
        return userarea::image_from(env_.image, address, plus);
    }
    userarea::ImageOffset& patch_pointer() { return env_.patch_pointer; }

    // Moves the script position.
    void jump(std::uint16_t position) { state_.position = position; }
    // GOSUB: a call to `target` that returns to the next instruction; depth
    // 10 cancels.
    void call(std::uint16_t target);
    // The call half of NATIVE: the next instruction is pushed as the return
    // position, and the position stays.
    void push_return();
    // RETURN: depth 0 cancels.
    void return_from_call();
    // The cancel exit, for a failure that leaves the installation in doubt.
    [[noreturn]] void cancel();
    // Empties the call stack and goes on at the closing screen (^X).
    void reset_to_closing_screen();
    // Empties the call stack and goes on at the main menu.
    void reset_to_main_menu();
    // Runs the native routine of `number`; a number that names none cancels.
    void run_native(std::uint16_t number);

private:
    Environment env_;
    const ScriptData& data_;
    MachineState state_;
    std::uint16_t instruction_ = 0;
};

using Handler = void (*)(Machine&);

template <Opcode opcode, int index>
auto Machine::operand() const {
    using Operand = OperandOf<opcode, index>;
    constexpr OperandKind kind = Operand::kind;
    const std::uint32_t at = instruction_ + 1u + Operand::offset;
    if constexpr (kind == OperandKind::address || kind == OperandKind::window_address) {
        return userarea::UserAddress{word_at(at)};
    } else if constexpr (kind == OperandKind::screen_name) {
        std::array<std::uint8_t, kScreenNameSize> name{};
        for (std::uint32_t i = 0; i < name.size(); ++i) name[i] = byte_at(at + i);
        return name;
    } else if constexpr (is_table(kind)) {
        return at;
    } else if constexpr (operand_kind(kind).size == 1) {
        return byte_at(at);
    } else {
        static_assert(operand_kind(kind).size == 2);
        return word_at(at);
    }
}

}  // namespace qx::script
