// The menu script's instructions as text, for listings and debugging. The
// text has the form the assembler reads: the mnemonic and its operands on
// one line, and for an instruction with a table the table's lines below,
// each indented by four blanks.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace qx::script {

// Names for the values a listing shows; a namer that is not set, or that
// gives an empty name, leaves the value as a number.
struct DisassemblyNames {
    std::function<std::string(std::uint16_t)> position;  // a data-space position (texts, strings, targets)
    std::function<std::string(std::uint16_t)> address;   // a user-area address
};

// The instruction at `position` of `space`; `*next` (when not null)
// receives the position behind it, which wraps to 0 behind the last byte of
// a 64 KiB space. A byte that is no opcode gives "(no opcode N)" and one
// byte; an instruction cut short by the end of `space` ends with
// "(past the end)".
std::string disassemble(std::span<const std::uint8_t> space, std::uint16_t position, std::uint16_t* next,
                        const DisassemblyNames& names = {});

// `value` as `digits` upper-case hexadecimal digits, leading zeros kept.
std::string hex_digits(unsigned value, int digits);

}  // namespace qx::script
