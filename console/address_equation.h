// Address equations: label names and hexadecimal numbers joined by + - * /
// and evaluated strictly from left to right, as typed into the line buffer.
#pragma once

#include <cstdint>

#include "console/line_buffer.h"

namespace qx::console {

struct AddressResult {
    bool valid = false;
    std::uint16_t value = 0;     // 0 when not valid
    std::uint16_t position = 0;  // in the image buffer: value + 0x200, modulo 65536; 0 when not valid
};

// Evaluates the typed text of `line`. First every byte of 0x20 or below is
// dropped and a-z are capitalised, in place: the equation is left at the
// start of the text area, ended by 0x00 (the count byte keeps the typed
// length), where a caller may take a label name from it. An equation with
// nothing left, a term that is neither a label nor a hexadecimal number, a
// division by zero and a quotient outside -32768..32767 make it not valid.
// No range check is made on the result.
AddressResult address_equation(LineBuffer& line);

}  // namespace qx::console
