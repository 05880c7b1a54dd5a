// qxibmprobe: one of the IBM PC module's editors in a real terminal, for the
// tests under tmux. It runs the editor over the built-in copy of the user
// area through the terminal front end and, when the run ends, writes to
// FILE every PC key code that reached the keyboard and the bytes the
// editors work on, as lines of hex:
//
//   qxibmprobe function-keys|colours FILE
//
//   keys 5E00 1E61 ...
//   MORPAT 02 00 3B ...      (the 255 bytes of the second table part's room)
//   FUNLAB 02 1E 0D ...      (305 bytes)
//   VCOLOR 00 07 ...         (24 bytes)
//   status 0
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/user_area_data.h"
#include "natives/native_routines.h"
#include "platform/pc.h"
#include "platform/termination.h"
#include "run/machine_host.h"
#include "run/run_state.h"
#include "script/machine.h"
#include "terminal/terminal_front_end.h"
#include "userarea/stamps.h"

namespace {

using namespace qx;

// Notes every key that the terminal front end puts into the keyboard.
class RecordingFrontEnd final : public platform::FrontEnd {
public:
    explicit RecordingFrontEnd(std::unique_ptr<platform::FrontEnd> inner) : inner_(std::move(inner)) {}

    void poll(platform::KeyBuffer& keyboard) override {
        const std::size_t before = keyboard.size();
        inner_->poll(keyboard);
        note_new_keys(keyboard, before);
    }
    void wait(platform::KeyBuffer& keyboard, const platform::TextScreen& screen) override {
        const std::size_t before = keyboard.size();
        inner_->wait(keyboard, screen);
        note_new_keys(keyboard, before);
    }
    void busy_wait(std::uint32_t loop_steps, const platform::TextScreen& screen) override {
        inner_->busy_wait(loop_steps, screen);
    }
    void finish(int status, const platform::TextScreen& screen) override { inner_->finish(status, screen); }

    const std::vector<platform::KeyCode>& keys() const { return keys_; }

private:
    // The keys past the first `before` are new: taken out and put back in order.
    void note_new_keys(platform::KeyBuffer& keyboard, std::size_t before) {
        std::vector<platform::KeyCode> all;
        while (const std::optional<platform::KeyCode> key = keyboard.pop()) all.push_back(*key);
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (i >= before) keys_.push_back(all[i]);
            keyboard.push(all[i]);
        }
    }

    std::unique_ptr<platform::FrontEnd> inner_;
    std::vector<platform::KeyCode> keys_;
};

std::string hex_line(std::string_view name, const std::uint8_t* bytes, std::size_t count) {
    std::string line(name);
    char digits[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, " %02X", bytes[i]);
        line += digits;
    }
    return line + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::string_view(argv[1]) != "function-keys" && std::string_view(argv[1]) != "colours")) {
        std::fputs("usage: qxibmprobe function-keys|colours FILE\n", stderr);
        return 2;
    }
    platform::Result<std::unique_ptr<platform::FrontEnd>> terminal = platform::make_terminal_front_end();
    if (!terminal) {
        std::fprintf(stderr, "qxibmprobe: %s\n", terminal.error().message.c_str());
        return terminal.error().status;
    }
    RecordingFrontEnd front_end(std::move(*terminal));
    platform::TextScreen screen;
    platform::Keyboard keyboard(front_end, screen);
    platform::DosFiles files(platform::DriveMap{}, platform::FaultPlan{});
    platform::Pc pc{screen, keyboard, files, front_end, {}, {}};
    run::RunState state(pc);
    std::copy(userarea::kDefaultCopy.begin(), userarea::kDefaultCopy.end(),
              state.image.begin() + userarea::kCopyFirst + userarea::kImageOffset);
    const script::ScriptData data{};
    run::MachineHost host(state);
    script::Machine machine(host.environment(), data);

    int status = 0;
    try {
        if (std::string_view(argv[1]) == "function-keys")
            ibmpc::function_key_editor(machine, pc);
        else
            ibmpc::colour_editor(machine, pc);
    } catch (const platform::ProgramTermination& end) {
        status = end.status;
    }
    front_end.finish(status, screen);

    std::string report = "keys";
    char code[8];
    for (const platform::KeyCode key : front_end.keys()) {
        std::snprintf(code, sizeof code, " %04X", key);
        report += code;
    }
    report += "\n";
    const auto image_at = [&state](std::uint16_t address) {
        return state.image.data() + address + userarea::kImageOffset;
    };
    report += hex_line("MORPAT", image_at(userarea::label::MORPAT), 255);
    report += hex_line("FUNLAB", image_at(userarea::label::FUNLAB), 305);
    report += hex_line("VCOLOR", image_at(userarea::label::VCOLOR), 24);
    report += "status " + std::to_string(status) + "\n";
    std::ofstream(argv[2], std::ios::binary) << report;
    return status;
}
