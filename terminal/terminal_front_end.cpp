// The interactive front end: the PC screen in a curses terminal, the
// terminal's keys as PC keys, busy waits as real time.
#include "terminal/terminal_front_end.h"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/scripted_front_end.h"
#include "platform/termination.h"
#include "terminal/terminal_key_reader.h"
#include "terminal/terminal_painter.h"
#include "terminal/terminal_restore.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace qx::platform {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr int kEscapeDelayMs = 25;
// How long a wait for a key blocks before it looks at the signal flag again.
constexpr int kKeyWaitSliceMs = 100;
// How long a busy wait sleeps between looks at the terminal.
constexpr microseconds kBusyWaitSlice = milliseconds(20);
// A busy wait step: one pass of a tight loop on the old PC.
constexpr microseconds kLoopStep{3};
// Reads for a key that fail at once this many times in a row: the terminal
// has gone (end of file on its input).
constexpr int kFailuresOfALostTerminal = 50;
constexpr milliseconds kFastFailure{10};

constexpr const char* kNoTerminalAdvice = "use --keys FILE for a run without a terminal";
constexpr const char* kOtherTermAdvice =
    "set TERM to the type of your terminal (such as xterm-256color or linux), or use --keys FILE for a run "
    "without a terminal";

// Whether TERM names a terminal that can place the cursor anywhere, which
// the 80x25 screen needs (a "dumb" one cannot). Reads the terminal's
// description only: nothing is sent to the terminal.
bool can_place_the_cursor() {
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) return false;
    char cup[] = "cup";
    const char* move = tigetstr(cup);
    const bool can = move != nullptr && move != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    return can;
}

// The lines of the last screen for the normal screen: its rows, trailing
// blanks and trailing empty rows left out.
std::string last_screen_text(const TextScreen& screen) {
    std::string text = render_snapshot(screen, false);
    while (text.ends_with("\n\n")) text.pop_back();
    if (text == "\n") text.clear();
    return text;
}

// A terminfo string, or nothing where the terminal has none. Padding marks
// ("$<2>"), which only curses' own output understands, are left out: the
// emergency restore writes the string as it stands.
std::string capability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    std::string text = value;
    for (std::size_t mark = text.find("$<"); mark != std::string::npos; mark = text.find("$<", mark)) {
        const std::size_t end = text.find('>', mark);
        if (end == std::string::npos) break;
        text.erase(mark, end - mark + 1);
    }
    return text;
}

class TerminalFrontEnd final : public FrontEnd {
public:
    TerminalFrontEnd() {
        // The glyphs need a UTF-8 locale for the wide curses.
        if (const char* current = std::setlocale(LC_CTYPE, nullptr)) previous_locale_ = current;
        if (std::setlocale(LC_CTYPE, "") == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
            std::setlocale(LC_CTYPE, "C.UTF-8");
    }

    ~TerminalFrontEnd() override {
        give_back();
        std::setlocale(LC_CTYPE, previous_locale_.c_str());
    }

    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

    // Takes the terminal; false when curses cannot use it.
    bool start() {
        terminal_ = newterm(nullptr, stdout, stdin);
        if (terminal_ == nullptr) return false;
        set_term(terminal_);
        raw();
        noecho();
        nonl();
        intrflush(stdscr, FALSE);
        keypad(stdscr, TRUE);
        meta(stdscr, TRUE);
        set_escdelay(kEscapeDelayMs);
        guards_->arm(capability("sgr0") + capability("cnorm") + capability("rmkx") + capability("rmcup"));
        painter_.emplace();
        reader_.emplace();
        return true;
    }

    void poll(KeyBuffer& keyboard) override {
        end_run_on_signal();
        take_input(0);
        deliver(keyboard);
    }

    void wait(KeyBuffer& keyboard, const TextScreen& screen) override {
        while (true) {
            end_run_on_signal();
            painter_->draw(screen);
            deliver(keyboard);
            if (!keyboard.empty()) return;
            take_input(kKeyWaitSliceMs);
        }
    }

    void busy_wait(std::uint32_t loop_steps, const TextScreen& screen) override {
        end_run_on_signal();
        auto left = microseconds(static_cast<microseconds::rep>(loop_steps) * kLoopStep.count());
        while (true) {
            show_when_it_fits(screen);
            if (left <= microseconds::zero()) return;
            const microseconds slice = std::min(left, kBusyWaitSlice);
            std::this_thread::sleep_for(slice);
            left -= slice;
            end_run_on_signal();
            take_input(0);
        }
    }

    void finish(int /*status*/, const TextScreen& screen) override {
        if (terminal_ == nullptr) return;
        painter_->draw(screen);  // rings the last bells
        give_back();
        // The last screen stays readable on the normal screen.
        const std::string text = last_screen_text(screen);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }

private:
    // SIGINT, SIGTERM, SIGHUP and SIGQUIT end the run like a break.
    static void end_run_on_signal() {
        if (const int signal_number = TerminalGuards::stop_signal(); signal_number != 0)
            terminate_program(128 + signal_number);
    }

    // Draws the screen; while the terminal is too small, says so and waits
    // until it has grown.
    void show_when_it_fits(const TextScreen& screen) {
        painter_->draw(screen);
        while (!TerminalPainter::terminal_fits()) {
            take_input(kKeyWaitSliceMs);
            end_run_on_signal();
            painter_->draw(screen);
        }
    }

    // Reads what the terminal has sent within `timeout_ms`. The keys reach
    // the program only while the terminal is big enough to show the screen.
    void take_input(int timeout_ms) {
        std::vector<KeyCode> keys;
        const auto started = std::chrono::steady_clock::now();
        const TerminalKeyReader::Result result = reader_->read(timeout_ms, keys);
        if (result.resized) painter_->invalidate();
        const bool failed_at_once = timeout_ms > 0 && !result.input && !result.resized &&
                                    std::chrono::steady_clock::now() - started < kFastFailure;
        note_lost_terminal(failed_at_once);
        // Keys typed while the terminal is too small wait here (as many as
        // the keyboard holds) until it is large enough again.
        for (const KeyCode key : keys) {
            if (pending_.size() < KeyBuffer::kCapacity)
                pending_.push_back(key);
            else
                beep();
        }
    }

    // A terminal whose input has ended ends the run as a hang-up would.
    void note_lost_terminal(bool failed_at_once) {
        failures_in_a_row_ = failed_at_once ? failures_in_a_row_ + 1 : 0;
        if (failures_in_a_row_ >= kFailuresOfALostTerminal) terminate_program(128 + SIGHUP);
    }

    // Keys read earlier go into the keyboard; a full keyboard drops them
    // with a beep, as the BIOS does.
    void deliver(KeyBuffer& keyboard) {
        if (!TerminalPainter::terminal_fits()) return;
        bool dropped = false;
        for (const KeyCode key : pending_) dropped = !keyboard.push(key) || dropped;
        pending_.clear();
        if (dropped) beep();
    }

    // Leaves curses, sets the terminal's modes back as they were and removes
    // the signal handlers.
    void give_back() {
        if (terminal_ == nullptr) return;
        endwin();
        guards_->restore_modes();
        delscreen(terminal_);
        terminal_ = nullptr;
        reader_.reset();
        painter_.reset();
        // From here on a signal has its usual effect.
        guards_.reset();
    }

    // Installed before curses starts, so that curses leaves SIGINT and
    // SIGTERM to them.
    std::optional<TerminalGuards> guards_{std::in_place};
    std::string previous_locale_ = "C";
    SCREEN* terminal_ = nullptr;
    std::optional<TerminalPainter> painter_;
    std::optional<TerminalKeyReader> reader_;
    std::vector<KeyCode> pending_;
    int failures_in_a_row_ = 0;
};

}  // namespace

Result<std::unique_ptr<FrontEnd>> make_terminal_front_end() {
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0)
        return HostError{"standard input and output must be a terminal; " + std::string(kNoTerminalAdvice)};
    // A terminal without cursor addressing is refused as an unknown one is,
    // before curses takes it.
    const bool addressable = can_place_the_cursor();
    auto front_end = addressable ? std::make_unique<TerminalFrontEnd>() : nullptr;
    if (!front_end || !front_end->start()) {
        const char* term = std::getenv("TERM");
        HostError error{"cannot use the terminal"};
        if (term != nullptr) error.message += " \"" + std::string(term) + '"';
        error.message += "; " + std::string(kOtherTermAdvice);
        return error;
    }
    return front_end;
}

}  // namespace qx::platform
