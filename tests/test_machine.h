// A whole stand-in PC for tests: the screen, a keyboard fed by a key script,
// and the file services on folders of the test's choice.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "host/scripted_front_end.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/text_screen.h"

namespace qx::testing {

// The script's text, once it is known to be a good one.
inline std::string checked_key_script(const std::string& keys) {
    const platform::Result<platform::KeyScript> script = platform::parse_key_script(keys);
    if (!script) throw std::runtime_error("bad key script: " + script.error().message);
    return keys;
}

struct TestMachine {
    // A front end without snapshot files never fails.
    explicit TestMachine(const std::string& keys = "", platform::DriveMap drives = {}, platform::FaultPlan faults = {})
        : front_end(*platform::make_scripted_front_end(checked_key_script(keys), {})),
          keyboard(*front_end, screen),
          files(std::move(drives), faults),
          pc{screen, keyboard, files, *front_end, {}, {}} {}

    // The characters of a row, trailing blanks removed; bytes as they are.
    std::string row(int r) const {
        std::string text;
        for (int c = 0; c < platform::kScreenColumns; ++c) text += static_cast<char>(screen.cell(r, c).character);
        return text.erase(text.find_last_not_of(' ') + 1);
    }

    platform::TextScreen screen;
    std::unique_ptr<platform::FrontEnd> front_end;
    platform::Keyboard keyboard;
    platform::DosFiles files;
    platform::Pc pc;
};

}  // namespace qx::testing
