// What the run gives the script machine: the console, the image buffer and
// the patch pointer of the run state, the help file through the help reader,
// the native routines, and the exits (cancel, and FINISH's checks and
// writing back).
#pragma once

#include "run/run_state.h"
#include "script/environment.h"

namespace qx::run {

class MachineHost final : public script::HelpSource, public script::NativeRoutines, public script::Exits {
public:
    explicit MachineHost(RunState& state) : state_(state) {}
    MachineHost(const MachineHost&) = delete;
    MachineHost& operator=(const MachineHost&) = delete;

    script::Environment environment();

    std::span<const std::uint8_t> directory() const override { return state_.help_directory; }
    void seek(std::uint16_t position) override;
    std::uint8_t next_byte() override;

    bool has(std::uint16_t number) const override;
    void run(std::uint16_t number, script::Machine& m) override;

    [[noreturn]] void cancel() override;
    void finish() override;

private:
    RunState& state_;
};

}  // namespace qx::run
