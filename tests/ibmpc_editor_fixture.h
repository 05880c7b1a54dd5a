// A run state for the IBM PC module's editors: the stand-in PC with a key
// script, an image buffer holding the built-in copy of the user area, and a
// machine to call the editors on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data/user_area_data.h"
#include "host/scripted_front_end.h"
#include "platform/termination.h"
#include "run/machine_host.h"
#include "run/run_state.h"
#include "script/machine.h"
#include "tests/test_machine.h"

namespace qx::testing {

using Bytes = std::vector<std::uint8_t>;

// How an editor's run ended.
enum class EditorEnd { returned, cancelled, out_of_keys };

class IbmEditorTest : public ::testing::Test {
protected:
    static constexpr std::uint16_t kImageOffset = 0x200;

    // A fresh run state with the keys; the image holds the default copy.
    void load(const std::string& keys) {
        pc = std::make_unique<TestMachine>(keys);
        state = std::make_unique<run::RunState>(pc->pc);
        std::copy(userarea::kDefaultCopy.begin(), userarea::kDefaultCopy.end(),
                  state->image.begin() + userarea::kCopyFirst + kImageOffset);
        host = std::make_unique<run::MachineHost>(*state);
        machine = std::make_unique<script::Machine>(host->environment(), data);
    }

    // Runs `editor` with the keys over the image as it stands after `load`
    // and whatever the test changed since.
    template <typename Editor>
    EditorEnd run(Editor editor) {
        try {
            editor(*machine, pc->pc);
        } catch (const platform::ProgramTermination& end) {
            return end.status == 3 ? EditorEnd::out_of_keys : EditorEnd::cancelled;
        }
        return EditorEnd::returned;
    }

    std::uint8_t& at(std::uint32_t address) { return state->image[address + kImageOffset]; }
    Bytes peek(std::uint32_t address, std::size_t count) const {
        const auto first = state->image.begin() + address + kImageOffset;
        return Bytes(first, first + static_cast<std::ptrdiff_t>(count));
    }
    void poke(std::uint32_t address, const Bytes& bytes) {
        std::copy(bytes.begin(), bytes.end(), state->image.begin() + address + kImageOffset);
    }

    // The characters of `count` cells from (row, column).
    std::string text_at(int row, int column, int count) const {
        std::string text;
        for (int c = column; c < column + count && c < platform::kScreenColumns; ++c)
            text += static_cast<char>(pc->screen.cell(row, c).character);
        return text;
    }
    // The attributes of `count` cells, when all are the same; else -1.
    int attribute_at(int row, int column, int count) const {
        const int first = pc->screen.cell(row, column).attribute;
        for (int c = column; c < column + count; ++c)
            if (pc->screen.cell(row, c).attribute != first) return -1;
        return first;
    }
    std::string row(int r) const { return pc->row(r); }
    std::string screen() const { return platform::render_snapshot(pc->screen, true); }
    platform::CursorPosition cursor() const { return pc->screen.cursor(); }

    std::unique_ptr<TestMachine> pc;
    std::unique_ptr<run::RunState> state;
    std::unique_ptr<run::MachineHost> host;
    script::ScriptData data;
    std::unique_ptr<script::Machine> machine;
};

// One expected stretch of a screen: its text and the attribute of its cells.
struct ScreenCell {
    int row;
    int column;
    std::string text;
    int attribute;
};

}  // namespace qx::testing
