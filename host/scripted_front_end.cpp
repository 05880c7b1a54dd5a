// The scripted front end: each key wait reads the script's next step, the
// screen is written as text snapshots, busy waits take no time.
#include "host/scripted_front_end.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include <unistd.h>

#include "platform/best_effort.h"
#include "platform/file_replacement.h"
#include "platform/termination.h"

namespace qx::platform {
namespace {

// A snapshot file (or standard output for "-"), written as the run goes under
// a temporary name and given its name whole when it is closed (see
// file_replacement.h). Its steps count in the run's service calls under its
// file name upper-cased.
class SnapshotFile {
public:
    // Prepares the file; what is wrong when it cannot be created.
    static Result<std::unique_ptr<SnapshotFile>> create(const std::string& path, std::string_view what,
                                                        ServiceCalls* calls) {
        if (path == "-") return std::unique_ptr<SnapshotFile>(new SnapshotFile(std::nullopt, path, what, calls));
        std::optional<FileReplacement> replacement;
        ServiceCalls none;
        if (!(calls != nullptr ? *calls : none).fails_host_file(FileService::create, file_name_of(path)))
            replacement = FileReplacement::begin(path, OldBytes::dropped);
        else
            errno = EIO;
        if (!replacement)
            return HostError{"cannot create the " + std::string(what) + " file " + path + ": " + std::strerror(errno)};
        return std::unique_ptr<SnapshotFile>(new SnapshotFile(std::move(replacement), path, what, calls));
    }

    SnapshotFile(const SnapshotFile&) = delete;
    SnapshotFile& operator=(const SnapshotFile&) = delete;
    // A file never closed is abandoned: the old one stays.
    ~SnapshotFile() = default;

    // Writes `text`; false, with failure() filled in, on failure.
    bool write(std::string_view text) {
        if (!open_) return false;
        bool written = false;
        if (!replacement_) {
            written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
        } else if (counted_fault(FileService::write)) {
            errno = ENOSPC;  // an injected write is a full disk
        } else {
            written = write_all(replacement_->descriptor(), text);
        }
        if (!written) {
            report_failure();
            open_ = false;
            replacement_.reset();
        }
        return written;
    }

    // Gives the file its name, whole and on the disk; false, with failure()
    // filled in, when that fails (the old file then stays).
    bool close() {
        if (!open_) return true;
        open_ = false;
        if (!replacement_) return true;
        bool closed = step(FileService::sync) && replacement_->flush() && step(FileService::rename) &&
                      replacement_->rename_into_place();
        if (closed && !(step(FileService::sync) && replacement_->flush_folder())) {
            const int error = errno;
            // The close fails and is reported either way.
            best_effort(replacement_->undo_rename());
            errno = error;
            closed = false;
        }
        replacement_.reset();
        if (!closed) report_failure();
        return closed;
    }

private:
    SnapshotFile(std::optional<FileReplacement> replacement, std::string path, std::string_view what,
                 ServiceCalls* calls)
        : replacement_(std::move(replacement)), path_(std::move(path)), what_(what), calls_(calls) {}

    static std::string file_name_of(const std::string& path) {
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }
    // A step of giving the file its name; an injected failure is an I/O error.
    bool step(FileService service) {
        if (!counted_fault(service)) return true;
        errno = EIO;
        return false;
    }
    bool counted_fault(FileService service) {
        return (calls_ != nullptr ? *calls_ : own_calls_).fails_host_file(service, file_name_of(path_));
    }

    static bool write_all(int descriptor, std::string_view text) {
        while (!text.empty()) {
            const ssize_t n = ::write(descriptor, text.data(), text.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            text.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    void report_failure() {
        failures_.push_back(
            HostError{"cannot write the " + std::string(what_) + " file " + path_ + ": " + std::strerror(errno)});
    }

public:
    const std::vector<HostError>& failures() const { return failures_; }

private:
    std::optional<FileReplacement> replacement_;  // none for standard output
    bool open_ = true;
    std::string path_;
    std::string_view what_;
    ServiceCalls* calls_;
    ServiceCalls own_calls_;  // where the run's count is not given
    std::vector<HostError> failures_;
};

class ScriptedFrontEndImpl final : public ScriptedFrontEnd {
public:
    ScriptedFrontEndImpl(KeyScriptReader script, bool attributes, std::unique_ptr<SnapshotFile> trace,
                         std::unique_ptr<SnapshotFile> screen)
        : script_(std::move(script)), attributes_(attributes), trace_(std::move(trace)), screen_(std::move(screen)) {}

    void poll(KeyBuffer& keyboard) override { start(keyboard); }

    void wait(KeyBuffer& keyboard, const TextScreen& screen) override {
        start(keyboard);
        if (!keyboard.empty()) return;
        ++waits_;
        if (trace_ && !trace_->write(wait_snapshot_header(waits_, screen.cursor()) + '\n' +
                                     render_snapshot(screen, attributes_))) {
            snapshot_failure(trace_);
            terminate_program(kHostErrorStatus);
        }
        const KeyScriptReader::Outcome outcome =
            read_ahead_ ? *std::exchange(read_ahead_, std::nullopt) : script_.next(step_);
        switch (outcome) {
        case KeyScriptReader::Outcome::step: deliver_step(keyboard); return;
        case KeyScriptReader::Outcome::end: terminate_program(3);
        case KeyScriptReader::Outcome::error:
            failures_.push_back(HostError{script_.message()});
            terminate_program(kHostErrorStatus);
        }
    }

    void busy_wait(std::uint32_t, const TextScreen&) override {}

    void finish(int, const TextScreen& screen) override {
        if (finished_) return;
        finished_ = true;
        if (!trace_ && !screen_) return;  // no snapshot is wanted
        const std::string snapshot = render_snapshot(screen, attributes_);
        if (trace_ && !(trace_->write("--- end\n" + snapshot) && trace_->close())) snapshot_failure(trace_);
        if (screen_ && !(screen_->write(snapshot) && screen_->close())) snapshot_failure(screen_);
        trace_.reset();
        screen_.reset();
    }

    bool snapshot_failed() const override { return failed_; }
    const std::vector<HostError>& failures() const override { return failures_; }

private:
    // Before anything reads the keyboard: a burst that opens the script has
    // been typed ahead. Any other first step (or the script's end, or its
    // error) is kept for the first wait.
    void start(KeyBuffer& keyboard) {
        if (started_) return;
        started_ = true;
        const KeyScriptReader::Outcome first = script_.next(step_);
        if (first == KeyScriptReader::Outcome::step && step_.burst) {
            deliver_step(keyboard);
        } else {
            read_ahead_ = first;
        }
    }

    // A snapshot file that failed (and is closed) is given up; its failures
    // are the run's.
    void snapshot_failure(std::unique_ptr<SnapshotFile>& file) {
        failed_ = true;
        static_cast<void>(file->close());
        failures_.insert(failures_.end(), file->failures().begin(), file->failures().end());
        file.reset();
    }

    void deliver_step(KeyBuffer& keyboard) {
        // The keyboard is empty here and a burst holds at most its capacity.
        for (const KeyCode key : step_.keys()) keyboard.push(key);
    }

    KeyScriptReader script_;
    ScriptStep step_;                                     // the step read last
    std::optional<KeyScriptReader::Outcome> read_ahead_;  // the first step's outcome, not yet taken by a wait
    bool attributes_;
    std::unique_ptr<SnapshotFile> trace_;
    std::unique_ptr<SnapshotFile> screen_;
    std::uint32_t waits_ = 0;
    bool started_ = false;
    bool finished_ = false;
    bool failed_ = false;
    std::vector<HostError> failures_;
};

}  // namespace

Result<std::unique_ptr<ScriptedFrontEnd>> make_scripted_front_end(KeyScriptReader script, SnapshotOptions options) {
    std::unique_ptr<SnapshotFile> trace;
    std::unique_ptr<SnapshotFile> screen;
    ServiceCalls* calls = options.calls;
    if (options.trace_file) {
        Result<std::unique_ptr<SnapshotFile>> created = SnapshotFile::create(*options.trace_file, "trace", calls);
        if (!created) return std::move(created).error();
        trace = std::move(*created);
    }
    if (options.screen_file) {
        Result<std::unique_ptr<SnapshotFile>> created = SnapshotFile::create(*options.screen_file, "screen", calls);
        if (!created) return std::move(created).error();
        screen = std::move(*created);
    }
    return std::make_unique<ScriptedFrontEndImpl>(std::move(script), options.attributes, std::move(trace),
                                                  std::move(screen));
}

Result<std::unique_ptr<ScriptedFrontEnd>> make_scripted_front_end(std::string script_text, SnapshotOptions options) {
    return make_scripted_front_end(KeyScriptReader::over_text(std::move(script_text)), std::move(options));
}

}  // namespace qx::platform
