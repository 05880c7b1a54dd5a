#include "app/host_batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/batch_names.h"
#include "app/host_patch_files.h"
#include "app/standard_streams.h"
#include "platform/best_effort.h"
#include "platform/file_replacement.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/program_loader.h"
#include "platform/termination.h"
#include "platform/text_screen.h"
#include "records/file_names.h"
#include "run/batch.h"
#include "run/run_state.h"

namespace qx::app {
namespace {

using namespace qx::platform;

namespace fs = std::filesystem;

constexpr int kFailedStatus = 1;
constexpr std::uint8_t kEndOfText = 0x1A;

// A batch run reads no keys: a wait for one is a fault of the program.
class NoKeysFrontEnd final : public FrontEnd {
public:
    void poll(KeyBuffer&) override {}
    void wait(KeyBuffer&, const TextScreen&) override { terminate_program(kInternalErrorStatus); }
    void busy_wait(std::uint32_t, const TextScreen&) override {}
    void finish(int, const TextScreen&) override {}
};

class MemorySink final : public filetools::RecordSink {
public:
    bool write(std::span<const std::uint8_t, filetools::kPatchRecordSize> record) override {
        bytes.insert(bytes.end(), record.begin(), record.end());
        return true;
    }
    std::vector<std::uint8_t> bytes;
};

// The saved settings: held in memory, written whole beside the target under
// a temporary name and flushed (staged) before the program file is touched,
// then renamed over the target (committed), the old target kept under a
// second name until the run has ended, so that a run that fails afterwards
// puts it back. A FIFO or a device is written straight through at the end.
// Every step counts in the run's service calls under the target's file name.
class BatchSave final : public run::BatchHost {
public:
    BatchSave(std::optional<std::string> target, ServiceCalls& calls) : target_(std::move(target)), calls_(calls) {}
    // A save that the run did not finish (a signal ended it) goes back.
    ~BatchSave() { restore_save(); }
    BatchSave(const BatchSave&) = delete;
    BatchSave& operator=(const BatchSave&) = delete;

    void message(std::string_view line) override { tell(line); }
    void output(std::string_view line) override {
        write_output(line);
        write_output("\n");
    }
    filetools::RecordSink& save_sink() override { return sink_; }

    bool stage_save() override {
        if (!to_a_file()) return true;
        if (counted_fault(FileService::create)) return fail_save(std::strerror(EIO));
        replacement_ = FileReplacement::begin(*target_, OldBytes::dropped);
        if (!replacement_) return fail_save(std::strerror(errno));
        if (replacement_->way() != WriteWay::replace) return true;
        return write_records() && flushed();
    }

    bool commit_save() override {
        if (!to_a_file()) return true;
        if (replacement_->way() != WriteWay::replace) {
            // Written straight through, or in place where no second name of
            // the file can be made: only now, once all else is ready.
            const bool written = write_records() && (replacement_->way() != WriteWay::in_place || flushed());
            replacement_.reset();
            return written;
        }
        if (counted_fault(FileService::rename) || !replacement_->rename_into_place()) {
            replacement_.reset();
            return fail_save(std::strerror(EIO));
        }
        renamed_ = true;
        if (counted_fault(FileService::sync) || !replacement_->flush_folder()) {
            restore_save();
            return fail_save(kNotOnTheDisk);
        }
        // Held until the run ends, for restore_save().
        return true;
    }

    void restore_save() override {
        // The run has failed already and says so; where the host refuses to
        // put the old file back, the new one keeps the name, and the user
        // is told, since a failed run promised to change no file.
        if (replacement_ && renamed_ && !replacement_->undo_rename())
            tell("qxinstal: --save " + *target_ +
                 ": the old file could not be put back; the new settings are in its place");
        replacement_.reset();
    }

    bool finish_save() override {
        replacement_.reset();
        if (!target_ || *target_ != "-") return true;
        // Standard output gets the text without the Ctrl-Z fill.
        std::size_t length = sink_.bytes.size();
        while (length > 0 && sink_.bytes[length - 1] == kEndOfText) --length;
        write_output(std::string_view(reinterpret_cast<const char*>(sink_.bytes.data()), length));
        if (!output_flushed()) return fail_save("standard output cannot be written");
        return true;
    }

private:
    static constexpr const char* kNotOnTheDisk = "it could not be flushed to the disk";

    bool to_a_file() const { return target_ && *target_ != "-"; }
    std::string target_name() const { return fs::path(*target_).filename().string(); }
    bool counted_fault(FileService service) { return calls_.fails_host_file(service, target_name()); }

    // One write a record, each counted.
    bool write_records() {
        const std::span<const std::uint8_t> bytes = sink_.bytes;
        for (std::size_t at = 0; at < bytes.size(); at += filetools::kPatchRecordSize) {
            const std::span<const std::uint8_t> record = bytes.subspan(at, filetools::kPatchRecordSize);
            if (counted_fault(FileService::write) || !write_all(replacement_->descriptor(), record)) {
                replacement_.reset();
                return fail_save(std::strerror(ENOSPC));
            }
        }
        return true;
    }

    bool flushed() {
        if (!counted_fault(FileService::sync) && replacement_->flush()) return true;
        replacement_.reset();
        return fail_save(kNotOnTheDisk);
    }

    static bool write_all(int descriptor, std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(descriptor, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            bytes = bytes.subspan(static_cast<std::size_t>(n));
        }
        return true;
    }

    bool fail_save(const std::string& why) {
        tell("qxinstal: --save " + *target_ + ": " + why);
        return false;
    }

    std::optional<std::string> target_;
    ServiceCalls& calls_;
    std::optional<FileReplacement> replacement_;
    bool renamed_ = false;  // the save has taken the target's name
    MemorySink sink_;
};

RunEnd failed(HostError error) { return {error.status, std::move(error)}; }

// The DOS name of --output, as a name to create: no "?" and no blank name.
std::optional<FcbFileName> output_name(const std::string& word) {
    const FcbFileName name = parse_dos_file_name(word);
    if (name.name[0] == ' ') return std::nullopt;
    for (const std::uint8_t c : name.name)
        if (c == '?') return std::nullopt;
    for (const std::uint8_t c : name.type)
        if (c == '?') return std::nullopt;
    return name;
}

// A run without a screen or keys: the PC is set up over the drives and
// `work` runs in it with the run state and the --save target (none:
// nullopt). The program's own end, or a fault of the program, ends it.
template <typename Work>
RunEnd run_without_screen(DriveMap drives, ServiceCalls& calls, const std::optional<std::string>& save_file,
                          Work work) {
    TextScreen screen;
    NoKeysFrontEnd front_end;
    int status = kInternalErrorStatus;
    try {
        Keyboard keyboard(front_end, screen);
        DosFiles files(std::move(drives), calls);
        Pc pc{screen, keyboard, files, front_end, {}, DosVersion{}};
        run::RunState state(pc);
        BatchSave save(save_file, calls);
        status = work(state, save);
    } catch (const ProgramTermination& termination) {
        status = termination.status;
    } catch (const std::exception& exception) {
        return failed(HostError{std::string("internal error: ") + exception.what(), kInternalErrorStatus});
    }
    return {status, std::nullopt};
}

}  // namespace

RunEnd run_batch_use(const HostOptions& options, DriveMap drives, ServiceCalls& calls) {
    std::optional<FcbFileName> output;
    if (options.output_name) {
        output = output_name(*options.output_name);
        if (!output || !is_whole_dos_name(*options.output_name)) {
            return failed(HostError{"--output " + *options.output_name +
                                    ": not a DOS file name a file can be created under (a name of 1 to 8 characters, "
                                    "a type of at most 3, no \"?\")"});
        }
    }
    // Mistakes that the DOS services could only report as a missing file or
    // a full disk are told as what they are.
    FcbFileName program = parse_dos_file_name(options.dos_words.front());
    run::apply_default_type(program);
    const std::string program_word = options.dos_words.front();
    if (auto problem = drive_without_folder(program, drives, program_word)) return failed(*problem);
    if (auto problem = not_a_regular_file(program, drives, program_word)) return failed(*problem);
    if (output) {
        if (auto problem = drive_without_folder(*output, drives, "--output " + *options.output_name))
            return failed(*problem);
    }
    if (options.save_file && *options.save_file != "-") {
        std::error_code code;
        if (fs::is_directory(*options.save_file, code)) {
            return failed(HostError{"--save " + *options.save_file + ": it is a folder", kFailedStatus});
        }
    }

    // Each patch file is opened only when its turn comes.
    HostPatchFiles patches(options.apply_files);

    return run_without_screen(std::move(drives), calls, options.save_file, [&](run::RunState& state, BatchSave& save) {
        const run::BatchJob job{.program = parse_dos_file_name(options.dos_words.front()),
                                .output = output,
                                .patches = patches,
                                .save = options.save_file.has_value(),
                                .settings = options.set_items,
                                .changed = options.changed};
        return run::run_batch(state, job, save);
    });
}

RunEnd run_show_use(const HostOptions& options, DriveMap drives, ServiceCalls& calls) {
    const RunEnd end =
        run_without_screen(std::move(drives), calls, std::nullopt, [&](run::RunState& state, BatchSave& no_save) {
            return run::run_show(state, parse_dos_file_name(options.dos_words.front()), *options.show_keys, no_save);
        });
    if (end.failure) return end;
    if (!output_flushed()) return failed(HostError{"cannot write to standard output", kFailedStatus});
    return end;
}

}  // namespace qx::app
