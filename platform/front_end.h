// What differs between a run in a terminal and a scripted run: where keys come
// from, how the screen is shown, and whether busy waits take time.
#pragma once

#include <cstdint>

#include "platform/key_buffer.h"
#include "platform/text_screen.h"

namespace qx::platform {

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // Moves keys that are ready into the keyboard without waiting. A scripted
    // front end never takes a step of its script here.
    virtual void poll(KeyBuffer& keyboard) = 0;

    // Called when the program waits for a key and the keyboard is empty: shows
    // the screen, then returns once at least one key is in the keyboard. A
    // scripted front end whose script is used up ends the program with
    // status 3 (throws ProgramTermination).
    virtual void wait(KeyBuffer& keyboard, const TextScreen& screen) = 0;

    // A busy wait of `loop_steps` steps of a tight loop (the banner wait, the
    // line delay). Takes no time in a scripted run.
    virtual void busy_wait(std::uint32_t loop_steps, const TextScreen& screen) = 0;

    // The run has ended with `status`: leave the last screen readable and give
    // the host back what was borrowed (the terminal). Called once.
    virtual void finish(int status, const TextScreen& screen) = 0;
};

}  // namespace qx::platform
