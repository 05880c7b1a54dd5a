// What the script machine works on and through. Whoever runs the machine
// gives it these: the console and where the machine's own texts lie in the
// data space it prints from, the image buffer and the patch pointer, the
// help file's directory and texts, the native routines and the two ways a
// run ends. The machine sees nothing else of the run.
#pragma once

#include <cstdint>
#include <span>

#include "console/console.h"
#include "userarea/image.h"

namespace qx::script {

class Machine;

// A help directory entry: a 6-character screen name and a 16-bit value.
inline constexpr int kHelpEntrySize = 8;

// The help file: the directory loaded at start-up (entries, then a 0 byte)
// and a byte reader over the file's texts.
class HelpSource {
public:
    virtual ~HelpSource() = default;
    virtual std::span<const std::uint8_t> directory() const = 0;
    // Puts the read position on byte `position` of the help file.
    virtual void seek(std::uint16_t position) = 0;
    // The byte at the read position, moving on; 0 past the end of the file.
    virtual std::uint8_t next_byte() = 0;
};

// The routines that NATIVE calls, by their numbers (script/native_routines.h).
class NativeRoutines {
public:
    virtual ~NativeRoutines() = default;
    virtual bool has(std::uint16_t number) const = 0;
    // Runs the routine; it returns when it has done what RETURN would do.
    virtual void run(std::uint16_t number, Machine& m) = 0;
};

// The ends of a run.
class Exits {
public:
    virtual ~Exits() = default;
    // The cancel exit: nothing is written.
    [[noreturn]] virtual void cancel() = 0;
    // FINISH: when the settings fit, writes the records back and ends the
    // run; otherwise says what does not fit, waits for a key and returns.
    virtual void finish() = 0;
};

// The screen texts that the machine prints of its own, as positions in the
// data space the console prints from (Console::print).
struct MachineTexts {
    // The field editors.
    std::uint16_t field_currently = 0;
    std::uint16_t field_new_value = 0;
    std::uint16_t field_short_new_value = 0;
    std::uint16_t field_not_a_number = 0;
    std::uint16_t field_out_of_range = 0;
    std::uint16_t field_on_to_off = 0;
    std::uint16_t field_off_to_on = 0;
    std::uint16_t field_none = 0;
    std::uint16_t field_change_question = 0;
    // SHOW.
    std::uint16_t continue_prompt = 0;
    std::uint16_t help_not_available = 0;
};

struct Environment {
    console::Console& console;
    MachineTexts texts;
    std::span<std::uint8_t> image;
    userarea::ImageOffset& patch_pointer;
    HelpSource& help;
    NativeRoutines& natives;
    Exits& exits;
};

}  // namespace qx::script
