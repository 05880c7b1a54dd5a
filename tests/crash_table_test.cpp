// Every file a run writes reaches its name whole or not at all: the run is
// killed, or one of its services fails for good, at each step of each way of
// writing, and every file it writes then holds its old bytes or all of its new
// ones; the next ordinary run clears what a killed run left. Signals from
// outside, unusual targets (links, FIFOs, devices, read-only folders) and a
// second run on a locked program file keep the same promise.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/child_process.h"
#include "tests/sanitized_build.h"
#include "tests/temp_folder.h"
#include "tests/tool_process.h"
#include "tests/whole_file.h"

namespace qx::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

const std::string kInstaller = std::string(QX_BUILD_DIR) + "/qxinstal";
const std::string kPatch = "HITE=1E\r\n";

std::string text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }
Bytes bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

std::optional<Bytes> read_if_any(const fs::path& path) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) return std::nullopt;
    return read_whole_file(path);
}

// The names in `folder` that are staged files of the installer (of the
// process `pid` only, when given).
std::vector<std::string> staged_files(const fs::path& folder, pid_t pid = 0) {
    const std::string prefix = ".qxinstal-" + (pid == 0 ? std::string() : std::to_string(pid) + "-");
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) found.push_back(name);
    }
    return found;
}

// Starts the installer in `folder` with `arguments`; standard input is
// /dev/null, standard output `out`, standard error `errors`. The child's
// environment is this process's without the installer's test hooks, plus
// `extra_environment` ("NAME=VALUE").
pid_t start_installer(const fs::path& folder, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& extra_environment, const std::string& out,
                      const std::string& errors) {
    ChildSetup setup;
    setup.words = {kInstaller};
    setup.words.insert(setup.words.end(), arguments.begin(), arguments.end());
    setup.folder = folder.string();
    setup.input = "/dev/null";
    setup.output = out;
    setup.errors = errors;
    setup.environment = extra_environment;
    setup.removed_variable_prefixes = {"QXINSTAL_"};
    return start_child(setup);
}

struct Outcome {
    int wait_status = 0;
    std::string errors;

    bool exited(int code) const { return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == code; }
    bool killed_by(int signal) const { return WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == signal; }
    std::string describe() const {
        if (WIFEXITED(wait_status)) return "exit " + std::to_string(WEXITSTATUS(wait_status));
        if (WIFSIGNALED(wait_status)) return "signal " + std::to_string(WTERMSIG(wait_status));
        return "status " + std::to_string(wait_status);
    }
};

// The installer run to its end in `folder`; standard error is caught in
// `scratch`.
Outcome run_installer(const fs::path& folder, const TempFolder& scratch, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& extra_environment = {}) {
    const std::string errors = scratch.file("errors.txt");
    const pid_t pid = start_installer(folder, arguments, extra_environment, "/dev/null", errors);
    Outcome outcome;
    outcome.wait_status = wait_for_child(pid);
    outcome.errors = text(scratch.read("errors.txt"));
    return outcome;
}

Bytes sample_program(const TempFolder& scratch, std::size_t size = 24576) {
    const ToolRun made = run_tool("qxsample", {"program", scratch.file("sample.exe"), std::to_string(size)}, scratch);
    EXPECT_EQ(made.status, 0) << made.errors;
    Bytes bytes = scratch.read("sample.exe");
    fs::remove(scratch.file("sample.exe"));
    return bytes;
}

// One way a run writes files: the command line after `--drive C=DISK`, the
// files that are on the disk before it, and the files it writes (those on the
// disk beforehand keep their old bytes or get all of their new ones).
struct WritePath {
    std::string name;
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, Bytes>> old_files;  // besides QX.EXE and G.PAT
    std::vector<std::string> outputs;                      // QX.EXE is always checked too
    std::string keys;                                      // a menu run's key script
    // For failing services: only the calls on this file count ("@T.TXT"), as
    // a trace tells of the failures of the run it traces.
    std::string faults_on;
};

// What a menu's file tool adds to a path. The tool tells a failure on its
// screen and the run goes on, so a failed service shows in the run's trace:
// a run whose trace is the clean run's never reached the failing call.
struct ToolChecks {
    std::vector<std::string> messages;  // one of these is on the screen after a failure
    // When the first file holds its new bytes, the second holds its new ones
    // too: what the tool keeps of the old files is never lost.
    std::vector<std::pair<std::string, std::string>> new_together;
    std::vector<std::string> cleared;  // gone once the next ordinary run is over
};

struct ToolPath {
    WritePath path;
    ToolChecks checks;
};

// Where a path's arguments name the disk of the run ("A=" + kDisk).
const std::string kDisk = "<disk>";

// The disk and the scratch folder of one row of a table: the rows run side
// by side, each on folders of its own.
struct Lane {
    TempFolder disk;
    TempFolder scratch;
};

class WriteTable : public ::testing::Test {
protected:
    void SetUp() override { program = sample_program(scratch); }

    static std::vector<std::string> command(const Lane& lane, const WritePath& path, bool traced = false) {
        std::vector<std::string> words = {"--drive", "C=" + lane.disk.path().string()};
        if (!path.keys.empty())
            words.insert(words.end(), {"--current-drive", "C", "--keys", lane.scratch.file("keys.txt")});
        if (traced) words.insert(words.end(), {"--trace", lane.scratch.file("trace.txt")});
        for (std::string word : path.arguments) {
            if (const std::size_t at = word.find(kDisk); at != std::string::npos)
                word.replace(at, kDisk.size(), lane.disk.path().string());
            words.push_back(word);
        }
        return words;
    }

    // The disk as it is before a run of `path`.
    void lay_out(const Lane& lane, const WritePath& path) const {
        for (const auto& entry : fs::directory_iterator(lane.disk.path())) fs::remove_all(entry.path());
        lane.disk.write("QX.EXE", program);
        lane.disk.write("G.PAT", bytes_of(kPatch));
        for (const auto& [name, bytes] : path.old_files) lane.disk.write(name, bytes);
        lane.scratch.write("keys.txt", bytes_of(path.keys));
    }

    std::vector<std::string> checked(const WritePath& path) const {
        std::vector<std::string> names = path.outputs;
        if (std::find(names.begin(), names.end(), "QX.EXE") == names.end()) names.push_back("QX.EXE");
        return names;
    }

    static std::vector<std::optional<Bytes>> contents(const Lane& lane, const std::vector<std::string>& names) {
        std::vector<std::optional<Bytes>> all;
        for (const std::string& name : names) all.push_back(read_if_any(lane.disk.path() / name));
        return all;
    }

    // What went wrong with the outputs: empty when each holds its old bytes or
    // all of its new ones (`only_new`: its new ones).
    static std::string torn(const std::vector<std::string>& names, const std::vector<std::optional<Bytes>>& before,
                            const std::vector<std::optional<Bytes>>& after,
                            const std::vector<std::optional<Bytes>>& now, bool only_new) {
        std::string wrong;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (now[i] == after[i]) continue;
            if (!only_new && now[i] == before[i]) continue;
            wrong += " " + names[i] + (now[i] ? " holds " + std::to_string(now[i]->size()) + " bytes" : " is missing");
        }
        return wrong;
    }

    // The pairs of files of which the first holds its new bytes and the
    // second does not.
    static std::string apart(const std::vector<std::string>& names, const std::vector<std::optional<Bytes>>& after,
                             const std::vector<std::optional<Bytes>>& now,
                             const std::vector<std::pair<std::string, std::string>>& together) {
        const auto index = [&](const std::string& name) {
            return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
        };
        std::string wrong;
        for (const auto& [first, second] : together) {
            const std::size_t a = index(first);
            const std::size_t b = index(second);
            if (now[a] == after[a] && now[b] != after[b]) wrong += " " + first + " is new but " + second + " is not";
        }
        return wrong;
    }

    // An ordinary run on the program file after a broken one: it clears the
    // staged files the broken run left and works.
    static std::string clears_up(const Lane& lane, const std::string& label,
                                 const std::vector<std::string>& cleared = {}) {
        const fs::path& disk = lane.disk.path();
        const Outcome next = run_installer(disk, lane.scratch, {"--drive", "C=" + disk.string(), "--save", "-", "QX"});
        std::string wrong;
        if (!next.exited(0))
            wrong += label + ": the next run ended with " + next.describe() + ": " + next.errors + "\n";
        for (const std::string& name : staged_files(disk)) wrong += label + ": " + name + " left\n";
        for (const std::string& name : cleared)
            if (read_if_any(disk / name)) wrong += label + ": " + name + " left after the next run\n";
        return wrong;
    }

    struct Tally {
        int cases = 0;
        int torn = 0;
        std::string failures;
    };

    // Runs `path` with `hook=SERVICE=N` for every service and every N up to
    // the number of calls the path makes of it.
    Tally table(const std::vector<WritePath>& paths, const std::string& hook, bool crash) const {
        std::vector<ToolPath> rows;
        for (const WritePath& path : paths) rows.push_back({path, {}});
        return table(rows, hook, crash);
    }

    // The rows run side by side, a few at a time, each on a lane of its own;
    // their tallies add up in the rows' order.
    Tally table(const std::vector<ToolPath>& rows, const std::string& hook, bool crash) const {
        std::vector<Tally> tallies(rows.size());
        std::atomic<std::size_t> next{0};
        const auto work = [&] {
            for (std::size_t i; (i = next++) < rows.size();) {
                try {
                    const Lane lane;
                    tallies[i] = row(lane, rows[i], hook, crash);
                } catch (const std::exception& e) {
                    tallies[i].failures += rows[i].path.name + ": " + e.what() + "\n";
                }
            }
        };
        const unsigned lanes = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
        std::vector<std::thread> helpers;
        for (unsigned i = 1; i < lanes; ++i) helpers.emplace_back(work);
        work();
        for (std::thread& helper : helpers) helper.join();
        Tally total;
        for (const Tally& tally : tallies) {
            total.cases += tally.cases;
            total.torn += tally.torn;
            total.failures += tally.failures;
        }
        return total;
    }

    Tally row(const Lane& lane, const ToolPath& table_row, const std::string& hook, bool crash) const {
        const auto& [path, tool] = table_row;
        Tally tally;
        // Under AddressSanitizer every run is slower: the first steps only.
        constexpr int kCap = kSanitized ? 12 : 60;
        const bool traced = !tool.messages.empty();
        const std::vector<std::string> names = checked(path);
        lay_out(lane, path);
        const std::vector<std::optional<Bytes>> before = contents(lane, names);
        const Outcome clean = run_installer(lane.disk.path(), lane.scratch, command(lane, path, traced));
        if (!clean.exited(0)) {
            tally.failures += path.name + ": the clean run ended with " + clean.describe() + ": " + clean.errors;
            return tally;
        }
        const std::vector<std::optional<Bytes>> after = contents(lane, names);
        const std::string clean_trace = traced ? text(lane.scratch.read("trace.txt")) : "";
        for (const char* service : {"create", "write", "sync", "rename", "close", "open", "read", "delete"}) {
            for (int n = 1; n <= kCap; ++n) {
                const std::string setting =
                    std::string(service) + (crash ? "" : path.faults_on) + "=" + std::to_string(n);
                const std::string label = path.name + " " + hook + "=" + setting;
                lay_out(lane, path);
                fs::remove(lane.scratch.file("trace.txt"));
                const Outcome r =
                    run_installer(lane.disk.path(), lane.scratch, command(lane, path, traced), {hook + "=" + setting});
                const std::string trace = traced ? text(lane.scratch.read("trace.txt")) : "";
                // A tool that failed says so on its screen and the run
                // goes on to its end.
                const bool told = traced && r.exited(0) && trace != clean_trace;
                const bool reached = crash ? r.killed_by(SIGKILL) : (!r.exited(0) || told);
                const std::vector<std::optional<Bytes>> now = contents(lane, names);
                const std::string wrong =
                    torn(names, before, after, now, !reached) + apart(names, after, now, tool.new_together);
                if (!reached) {
                    if (!wrong.empty()) tally.failures += label + " (not reached):" + wrong + "\n";
                    break;
                }
                ++tally.cases;
                if (!wrong.empty()) {
                    ++tally.torn;
                    tally.failures += label + ":" + wrong + "\n";
                }
                if (!crash) {
                    // A trace that cannot be written is a failure of the
                    // host's side of the run, as a key script that cannot
                    // be read is: status 2. Any other failed write is 1.
                    const int failed = path.faults_on.empty() ? 1 : 2;
                    if (told) {
                        const bool said = std::any_of(tool.messages.begin(), tool.messages.end(),
                                                      [&](const std::string& m) { return shows(trace, m); });
                        if (!said) tally.failures += label + ": the screen tells no failure\n";
                    } else if (!r.exited(failed)) {
                        tally.failures += label + ": ended with " + r.describe() + "\n";
                    }
                    if ((path.keys.empty() || !path.faults_on.empty()) && r.errors.empty())
                        tally.failures += label + ": no message\n";
                }
                // The tool's own scratch names are cleared by a run that
                // fails: a killed run may leave one, whole, for the
                // tool's next run to replace.
                tally.failures += clears_up(lane, label, crash ? std::vector<std::string>{} : tool.cleared);
            }
        }
        return tally;
    }

    // Whether a screen of `trace` shows `message`, a text of one line.
    static bool shows(const std::string& trace, const std::string& message) {
        return trace.find(message) != std::string::npos;
    }

    std::vector<WritePath> paths() const {
        Bytes other_program = program;
        other_program.resize(program.size() / 2);
        other_program[100] ^= 0xFF;
        const Bytes old_settings = bytes_of("old settings\r\n");
        const Bytes old_trace = bytes_of("an old trace\n");
        const std::string change = "A A C A \"30\" RET X X X X N";
        return {
            {"batch in place", {"--apply", "G.PAT", "QX"}, {}, {"QX.EXE"}, "", ""},
            {"batch --output new", {"--apply", "G.PAT", "--output", "NEW", "QX"}, {}, {"NEW.EXE"}, "", ""},
            {"batch --output over",
             {"--apply", "G.PAT", "--output", "OLD", "QX"},
             {{"OLD.EXE", other_program}},
             {"OLD.EXE"},
             "",
             ""},
            {"batch --save new", {"--save", "s.pat", "QX"}, {}, {"s.pat"}, "", ""},
            {"batch --apply --save over",
             {"--apply", "G.PAT", "--save", "s.pat", "QX"},
             {{"s.pat", old_settings}},
             {"QX.EXE", "s.pat"},
             "",
             ""},
            {"batch --apply --output --save",
             {"--apply", "G.PAT", "--save", "s.pat", "--output", "NEW", "QX"},
             {},
             {"NEW.EXE", "s.pat"},
             "",
             ""},
            {"--trace new", {"--trace", "t.txt", "--", "QX"}, {}, {"t.txt"}, "X N", "@T.TXT"},
            {"--trace over", {"--trace", "t.txt", "--", "QX"}, {{"t.txt", old_trace}}, {"t.txt"}, "X N", "@T.TXT"},
            {"menus in place", {"--", "QX"}, {}, {"QX.EXE"}, change, ""},
            {"menus copy", {}, {}, {"NEW.EXE"}, "\"QX\" RET \"NEW\" RET " + change, ""},
            {"menus copy over", {}, {{"OLD.EXE", other_program}}, {"OLD.EXE"}, "\"QX\" RET \"OLD\" RET " + change, ""},
        };
    }

    // The file tools of the menus, each run from the main menu and left
    // with ^C at a menu, so that the program file is only read.
    std::vector<ToolPath> tool_paths() const {
        const ToolRun made = run_tool("qxsample", {"overlay", scratch.file("overlay")}, scratch);
        EXPECT_EQ(made.status, 0) << made.errors;
        const Bytes overlay = scratch.read("overlay");
        const Bytes older_backup(300, 0xEE);
        const Bytes old_settings = bytes_of("old settings\r\n");
        const ToolChecks settings = {{"Save error: the settings file was not written."}, {}, {}};
        const ToolChecks config = {{"CONFIG.SYS cannot be checked."}, {}, {}};
        // The overlay's name holds a whole overlay all along, and the old one
        // is the BAK file before the new one takes its place. The new one is
        // made under the type $$$ first, a name that a failed run leaves
        // behind nowhere (a killed one may leave it, whole).
        const ToolChecks extraction = {
            {"Can't find that printer overlay.", "Can't create the new printer overlay.",
             "Can't store the new printer overlay", "Can't read the printer overlay.",
             "This file is not a usable printer overlay.", "Can't rename the printer overlays.",
             "Can't give the new printer overlay its name",
             "The new printer overlay is in place, but the disk did not confirm the"},
            {{"QXPRINT.OVR", "QXPRINT.BAK"}},
            {"QXPRINT.$$$"}};
        const std::vector<std::string> overlay_files = {"QXPRINT.OVR", "QXPRINT.BAK"};
        const std::string extract = "B B \"QXPRINT.OVR\" RET \"1,3\" RET SPACE ^C";
        // The boot disk is drive A, which the check asks for.
        const std::vector<std::string> boot_disk = {"--drive", "A=" + kDisk, "--", "QX"};
        return {
            {{"Save Settings new", {"--", "QX"}, {}, {"S.PAT"}, "E B \"S.PAT\" RET Y SPACE ^C", ""}, settings},
            {{"Save Settings over",
              {"--", "QX"},
              {{"S.PAT", old_settings}},
              {"S.PAT"},
              "E B \"S.PAT\" RET Y Y SPACE ^C",
              ""},
             settings},
            {{"CONFIG.SYS added", boot_disk, {}, {"CONFIG.SYS"}, "C F Y A SPACE ^C", ""}, config},
            {{"CONFIG.SYS changed",
              boot_disk,
              {{"CONFIG.SYS", bytes_of("FILES=10\r\n")}},
              {"CONFIG.SYS"},
              "C F Y A SPACE ^C",
              ""},
             config},
            {{"driver extraction", {"--", "QX"}, {{"QXPRINT.OVR", overlay}}, overlay_files, extract, ""}, extraction},
            {{"driver extraction over a BAK",
              {"--", "QX"},
              {{"QXPRINT.OVR", overlay}, {"QXPRINT.BAK", older_backup}},
              overlay_files,
              extract,
              ""},
             extraction},
        };
    }

    Bytes program;
    TempFolder scratch;
};

TEST_F(WriteTable, AKillAtAnyStepLeavesEachFileOldOrWholeNew) {
    const Tally tally = table(paths(), "QXINSTAL_CRASH", true);
    std::printf("%d crash cases, %d left a torn file\n", tally.cases, tally.torn);
    EXPECT_GT(tally.cases, 0);
    EXPECT_EQ(tally.torn, 0);
    EXPECT_EQ(tally.failures, "");
}

TEST_F(WriteTable, AServiceThatFailsForGoodLeavesEachFileOldOrWholeNewAndSaysSo) {
    const Tally tally = table(paths(), "QXINSTAL_FAULTS", false);
    std::printf("%d fault cases, %d left a torn file\n", tally.cases, tally.torn);
    EXPECT_GT(tally.cases, 0);
    EXPECT_EQ(tally.torn, 0);
    EXPECT_EQ(tally.failures, "");
}

TEST_F(WriteTable, AKillAtAnyStepOfAMenuFileToolLeavesEachFileOldOrWholeNew) {
    const Tally tally = table(tool_paths(), "QXINSTAL_CRASH", true);
    std::printf("%d crash cases, %d left a torn file\n", tally.cases, tally.torn);
    EXPECT_GT(tally.cases, 0);
    EXPECT_EQ(tally.torn, 0);
    EXPECT_EQ(tally.failures, "");
}

TEST_F(WriteTable, AServiceThatFailsForGoodInAMenuFileToolLeavesEachFileOldOrWholeNewAndSaysSo) {
    const Tally tally = table(tool_paths(), "QXINSTAL_FAULTS", false);
    std::printf("%d fault cases, %d left a torn file\n", tally.cases, tally.torn);
    EXPECT_GT(tally.cases, 0);
    EXPECT_EQ(tally.torn, 0);
    EXPECT_EQ(tally.failures, "");
}

// A program file of `size` bytes on a disk of its own, G.PAT beside it.
class OneDisk : public ::testing::Test {
protected:
    void make_program(std::size_t size = 24576) {
        const ToolRun made = run_tool("qxsample", {"program", disk.file("QX.EXE"), std::to_string(size)}, scratch);
        ASSERT_EQ(made.status, 0) << made.errors;
        disk.write("G.PAT", bytes_of(kPatch));
    }
    std::vector<std::string> drive() const { return {"--drive", "C=" + disk.path().string()}; }
    std::vector<std::string> with_drive(const std::vector<std::string>& words) const {
        std::vector<std::string> all = drive();
        all.insert(all.end(), words.begin(), words.end());
        return all;
    }
    Outcome run(const std::vector<std::string>& words) const {
        return run_installer(disk.path(), scratch, with_drive(words));
    }
    // The settings file a plain --save writes.
    Bytes plain_save() const {
        const Outcome r = run({"--save", "plain.pat", "QX"});
        EXPECT_TRUE(r.exited(0)) << r.describe() << r.errors;
        Bytes saved = disk.read("plain.pat");
        fs::remove(disk.path() / "plain.pat");
        return saved;
    }

    TempFolder disk;
    TempFolder scratch;
};

using OutsideSignals = OneDisk;

TEST_F(OutsideSignals, ASignalAtAnyMomentLeavesTheCopyAbsentOldOrWhole) {
    // Under AddressSanitizer each run is many times slower: a smaller file and
    // fewer runs keep the test short.
    const std::size_t size = kSanitized ? (std::size_t{4} << 20) : (std::size_t{64} << 20);
    const int runs = kSanitized ? 24 : 100;
    make_program(size);
    const std::vector<std::string> words = {"--apply", "G.PAT", "--output", "NEW", "QX"};
    const auto started = std::chrono::steady_clock::now();
    const Outcome clean = run(words);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_TRUE(clean.exited(0)) << clean.describe() << clean.errors;
    const Bytes whole = disk.read("NEW.EXE");
    ASSERT_EQ(whole.size(), size);
    const Bytes old(1000, 'O');

    std::mt19937 random(20240501);
    std::uniform_int_distribution<long> moment(0, took.count());
    int finished = 0;
    int caught = 0;
    for (int i = 0; i < runs; ++i) {
        const int signal = i % 2 == 0 ? SIGTERM : SIGKILL;
        const bool existed = i / 2 % 2 == 1;
        if (existed)
            disk.write("NEW.EXE", old);
        else
            fs::remove(disk.path() / "NEW.EXE");
        const pid_t pid = start_installer(disk.path(), with_drive(words), {}, "/dev/null", scratch.file("errors.txt"));
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        kill(pid, signal);
        Outcome r;
        r.wait_status = wait_for_child(pid);
        const std::string label = "run " + std::to_string(i) + " signal " + std::to_string(signal) +
                                  (existed ? " over an old NEW.EXE" : " NEW.EXE new") + ": " + r.describe();
        const std::optional<Bytes> now = read_if_any(disk.path() / "NEW.EXE");
        if (r.exited(0)) {
            ++finished;
            EXPECT_TRUE(now && *now == whole) << label;
            continue;
        }
        if (signal == SIGTERM) {
            // The signal may come before the installer has set up its handler.
            EXPECT_TRUE(r.exited(128 + SIGTERM) || r.killed_by(SIGTERM)) << label;
            if (r.exited(128 + SIGTERM)) {
                ++caught;
                EXPECT_EQ(staged_files(disk.path(), pid), std::vector<std::string>{})
                    << label << ": a SIGTERM leaves no staged file";
                // The run was stopped, and it says nothing of a failed write.
                const std::string errors = text(scratch.read("errors.txt"));
                EXPECT_EQ(errors.find("error"), std::string::npos) << label << ": " << errors;
            }
        } else {
            EXPECT_TRUE(r.killed_by(SIGKILL)) << label;
        }
        const bool fine = existed ? (now && (*now == old || *now == whole)) : (!now || *now == whole);
        EXPECT_TRUE(fine) << label << ": NEW.EXE " << (now ? std::to_string(now->size()) + " bytes" : "missing");
    }
    std::printf(
        "%d signal runs on %zu bytes (a whole run %ld us), %d finished first, %d ended by the SIGTERM handler\n", runs,
        size, long(took.count()), finished, caught);
    const Outcome next = run({"--save", "-", "QX"});
    EXPECT_TRUE(next.exited(0)) << next.describe() << next.errors;
    EXPECT_EQ(staged_files(disk.path()), std::vector<std::string>{});
}

using UnusualTargets = OneDisk;

TEST_F(UnusualTargets, ASaveOntoASymbolicLinkReplacesTheTargetAndKeepsTheLink) {
    make_program();
    const Bytes expected = plain_save();
    fs::create_directory(disk.path() / "real");
    disk.write("real/target.pat", bytes_of("old settings\r\n"));
    fs::create_symlink("real/target.pat", disk.path() / "link.pat");
    const Outcome r = run({"--save", "link.pat", "QX"});
    EXPECT_TRUE(r.exited(0)) << r.describe() << r.errors;
    EXPECT_TRUE(fs::is_symlink(disk.path() / "link.pat"));
    EXPECT_EQ(fs::read_symlink(disk.path() / "link.pat"), fs::path("real/target.pat"));
    EXPECT_EQ(disk.read("real/target.pat"), expected);
    EXPECT_EQ(staged_files(disk.path()), std::vector<std::string>{});
    EXPECT_EQ(staged_files(disk.path() / "real"), std::vector<std::string>{});
}

TEST_F(UnusualTargets, ASaveOntoAFifoGoesStraightToItsReader) {
    make_program();
    const Bytes expected = plain_save();
    const std::string fifo = disk.file("fifo.pat");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string received;
    std::thread reader([&] {
        const int fd = open(fifo.c_str(), O_RDONLY);
        if (fd < 0) return;
        char buffer[4096];
        for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) received.append(buffer, std::size_t(got));
        close(fd);
    });
    const Outcome r = run({"--save", "fifo.pat", "QX"});
    // A reader still waiting for a writer (the FIFO was never opened) is let go.
    const int release = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (release >= 0) close(release);
    reader.join();
    EXPECT_TRUE(r.exited(0)) << r.describe() << r.errors;
    EXPECT_EQ(received, text(expected));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(staged_files(disk.path()), std::vector<std::string>{});
}

TEST_F(UnusualTargets, ASaveOntoANullDeviceLeavesTheDevice) {
    make_program();
    // As root a null device of the test's own stands in for /dev/null, so
    // that a run that replaced the device could do no harm outside the test.
    std::string device = "/dev/null";
    if (geteuid() == 0) {
        device = disk.file("null");
        ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
    }
    const Outcome r = run({"--save", device, "QX"});
    EXPECT_TRUE(r.exited(0)) << r.describe() << r.errors;
    struct stat st {};
    ASSERT_EQ(stat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(st.st_rdev, makedev(1, 3));
    EXPECT_EQ(staged_files(disk.path()), std::vector<std::string>{});
}

TEST_F(UnusualTargets, ASaveInAReadOnlyFolderIsWrittenOrRefusedButNeverTorn) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder all the same";
    make_program();
    const Bytes expected = plain_save();
    fs::create_directory(disk.path() / "ro");
    disk.write("ro/s.pat", bytes_of("old settings\r\n"));
    fs::permissions(disk.path() / "ro", fs::perms(0555));
    const Outcome r = run({"--save", "ro/s.pat", "QX"});
    fs::permissions(disk.path() / "ro", fs::perms(0755));
    const Bytes now = disk.read("ro/s.pat");
    if (r.exited(0))
        EXPECT_EQ(now, expected);
    else {
        EXPECT_TRUE(r.exited(1)) << r.describe();
        EXPECT_NE(r.errors, "");
        EXPECT_EQ(text(now), "old settings\r\n");
    }
    EXPECT_EQ(staged_files(disk.path() / "ro"), std::vector<std::string>{});
}

TEST_F(UnusualTargets, AHardLinkedProgramFileIsWrittenUnderBothNames) {
    make_program();
    const Bytes old = disk.read("QX.EXE");
    fs::create_hard_link(disk.path() / "QX.EXE", disk.path() / "LINK.EXE");
    const Outcome r = run({"--apply", "G.PAT", "QX"});
    EXPECT_TRUE(r.exited(0)) << r.describe() << r.errors;
    const Bytes now = disk.read("QX.EXE");
    ASSERT_EQ(now.size(), old.size());
    EXPECT_EQ(now[0x01E6 + 0x200], 0x1E);
    EXPECT_EQ(disk.read("LINK.EXE"), now);
    EXPECT_EQ(fs::hard_link_count(disk.path() / "QX.EXE"), 2u);
}

TEST_F(UnusualTargets, PermissionBitsOfReplacedFilesStay) {
    make_program();
    disk.write("s.pat", bytes_of("old settings\r\n"));
    disk.write("OLD.EXE", bytes_of("an old copy"));
    for (const char* name : {"QX.EXE", "s.pat", "OLD.EXE"}) fs::permissions(disk.path() / name, fs::perms(0640));
    const Outcome r = run({"--apply", "G.PAT", "--save", "s.pat", "QX"});
    EXPECT_TRUE(r.exited(0)) << r.describe() << r.errors;
    const Outcome copy = run({"--apply", "G.PAT", "--output", "OLD", "QX"});
    EXPECT_TRUE(copy.exited(0)) << copy.describe() << copy.errors;
    for (const char* name : {"QX.EXE", "s.pat", "OLD.EXE"})
        EXPECT_EQ(fs::status(disk.path() / name).permissions(), fs::perms(0640)) << name;
    EXPECT_EQ(disk.read("QX.EXE").at(0x01E6 + 0x200), 0x1E);
    EXPECT_EQ(disk.read("OLD.EXE"), disk.read("QX.EXE"));
}

using TwoRuns = OneDisk;

TEST_F(TwoRuns, ARunOnAProgramFileThatIsInUseIsRefused) {
    make_program();
    const Bytes before = disk.read("QX.EXE");
    const int held = open(disk.file("QX.EXE").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--apply", "G.PAT", "QX"},
          std::vector<std::string>{"--apply", "G.PAT", "--save", "s.pat", "--output", "NEW", "QX"}}) {
        const Outcome r = run(words);
        EXPECT_TRUE(r.exited(1)) << r.describe();
        EXPECT_NE(r.errors.find("The program file is in use by another QXINSTAL."), std::string::npos) << r.errors;
        EXPECT_EQ(disk.read("QX.EXE"), before);
        EXPECT_FALSE(disk.exists("s.pat"));
        EXPECT_FALSE(disk.exists("NEW.EXE"));
    }
    close(held);
    const Outcome r = run({"--apply", "G.PAT", "QX"});
    EXPECT_TRUE(r.exited(0)) << r.describe() << r.errors;
    EXPECT_EQ(disk.read("QX.EXE").at(0x01E6 + 0x200), 0x1E);
}

}  // namespace
}  // namespace qx::testing
