// Placeholder start-up: shows one line, waits for a key, ends.
#include "run/installer.h"

#include <string_view>

#include "platform/termination.h"

namespace qx::run {

[[noreturn]] void run_installer(platform::Pc& pc) {
    for (const char c : std::string_view("QXINSTAL  14 Mar 86\r\n")) pc.screen.teletype(static_cast<std::uint8_t>(c));
    pc.keyboard.dos_read_char();
    platform::terminate_program(0);
}

}  // namespace qx::run
