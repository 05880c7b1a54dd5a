// Batch use: patch files applied and the settings saved without the menus,
// through the same reader, writer, checks and writing back as a menu run.
// All or nothing: the patch files go into the image buffer in memory, and
// nothing is written until every one has applied and the checks have passed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "natives/filetools/patch_reader.h"
#include "natives/filetools/patch_writer.h"
#include "platform/fcb.h"
#include "run/run_state.h"

namespace qx::run {

// The patch files of a job, in order. Each is opened when its turn comes and
// closed before the next is opened, so a job takes any number of them
// whatever the host's limit of open files.
class BatchPatchFiles {
public:
    virtual std::size_t count() const = 0;
    // The file's name as the user gave it, for messages.
    virtual std::string_view name(std::size_t index) const = 0;
    // Opens the file (the one open before is closed first); nullptr when it
    // cannot be opened, the host having told why.
    virtual filetools::RecordSource* open(std::size_t index) = 0;
    // Closes the file open, if any.
    virtual void close() = 0;

protected:
    ~BatchPatchFiles() = default;
};

// What the host provides: its messages, and where the saved settings go.
class BatchHost {
public:
    // One line of a message, for standard error.
    virtual void message(std::string_view line) = 0;
    // One line of what the run prints (--show), for standard output.
    virtual void output(std::string_view line) = 0;
    // The saved settings' records, as the menus would write them.
    virtual filetools::RecordSink& save_sink() = 0;
    // The save text is complete: make it ready to replace its file, without
    // touching the file yet. False (with a message) when that fails.
    virtual bool stage_save() = 0;
    // The save takes its file's place, the old file kept aside until the
    // run has ended. False (with a message, the old file in place) on failure.
    virtual bool commit_save() = 0;
    // The run failed after the commit: the old file goes back in its place.
    virtual void restore_save() = 0;
    // The run has gone well: the save is done (standard output gets it now).
    virtual bool finish_save() = 0;

protected:
    ~BatchHost() = default;
};

struct BatchJob {
    platform::FcbFileName program;                // as the first DOS word gives it
    std::optional<platform::FcbFileName> output;  // --output: a separate copy
    BatchPatchFiles& patches;                     // --apply
    bool save = false;                            // --save
    std::span<const std::string> settings;        // --set KEYS=VALUE, after the patch files, in order
    bool changed = false;                         // --changed: save only what differs from the defaults
};

inline constexpr int kBatchSucceeded = 0;
inline constexpr int kBatchFailed = 1;
inline constexpr int kBatchBadKeys = 2;

// Runs the job; returns the exit status. The program file is written only
// when there are patch files, the program file fits and every step passed.
int run_batch(RunState& state, const BatchJob& job, BatchHost& host);

// --show: the line of every setting at or below `keys` (every setting when
// empty), in menu order. kBatchBadKeys when `keys` is no menu item's path,
// kBatchFailed when start-up would refuse the program file.
int run_show(RunState& state, const platform::FcbFileName& program, std::string_view keys, BatchHost& host);

}  // namespace qx::run
