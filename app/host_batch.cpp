#include "app/host_batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/host_patch_files.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/program_loader.h"
#include "platform/termination.h"
#include "platform/text_screen.h"
#include "run/batch.h"
#include "run/run_state.h"

namespace qx::app {
namespace {

using namespace qx::platform;

namespace fs = std::filesystem;

constexpr int kFailedStatus = 1;
constexpr std::uint8_t kEndOfText = 0x1A;

void say(const std::string& text) { std::cerr << text << '\n'; }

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

bool write_all(int descriptor, const std::uint8_t* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(descriptor, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

// The saved settings: held in memory, staged in a new file beside the
// target, and put in the target's place by a rename once all else is done,
// so that a failed run leaves the target as it was. The staged file is on the
// disk before the program file is written, and the rename once it is done.
class BatchSave final : public run::BatchHost {
public:
    BatchSave(std::optional<std::string> target, DosFiles& files) : target_(std::move(target)), files_(files) {}
    ~BatchSave() { discard_save(); }
    BatchSave(const BatchSave&) = delete;
    BatchSave& operator=(const BatchSave&) = delete;

    void message(std::string_view line) override { std::cerr << line << '\n'; }
    filetools::RecordSink& save_sink() override { return sink_; }

    bool stage_save() override {
        if (!target_ || *target_ == "-") return true;
        const fs::path target(*target_);
        std::string pattern = (target.parent_path().empty() ? fs::path(".") : target.parent_path()) /
                              std::string(".").append(target.filename().string()).append(".XXXXXX");
        const int descriptor = ::mkstemp(pattern.data());
        if (descriptor < 0) return fail_save(std::strerror(errno));
        staged_ = pattern;
        // The mode a new file would get, or the one the target has.
        struct stat existing {};
        mode_t mode = 0666 & ~current_umask();
        target_existed_ = ::stat(target_->c_str(), &existing) == 0;
        if (target_existed_) mode = existing.st_mode & 07777;
        const bool written =
            ::fchmod(descriptor, mode) == 0 && write_all(descriptor, sink_.bytes.data(), sink_.bytes.size());
        const int error = errno;
        const bool committed = written && files_.commit_host_file(descriptor, target_name());
        if (::close(descriptor) != 0 || !written) return fail_save(std::strerror(written ? errno : error));
        if (!committed) return fail_save(kNotOnTheDisk);
        // The target as it is stays under a second name until the save is on
        // the disk, so that a failed flush can put it back (where the folder
        // allows a second name).
        if (target_existed_) {
            const std::string kept = *staged_ + ".old";
            if (::link(target_->c_str(), kept.c_str()) == 0) kept_ = kept;
        }
        return true;
    }

    bool commit_save() override {
        if (!target_) return true;
        if (*target_ == "-") {
            // Standard output gets the text without the Ctrl-Z fill.
            std::size_t length = sink_.bytes.size();
            while (length > 0 && sink_.bytes[length - 1] == kEndOfText) --length;
            std::cout.write(reinterpret_cast<const char*>(sink_.bytes.data()), static_cast<std::streamsize>(length));
            std::cout.flush();
            if (!std::cout) return fail_save("standard output cannot be written");
            return true;
        }
        if (::rename(staged_->c_str(), target_->c_str()) != 0) return fail_save(std::strerror(errno));
        staged_.reset();
        if (!files_.commit_host_folder(folder_of_target(), target_name())) return fail_save(put_target_back());
        discard_save();
        return true;
    }

    void discard_save() override {
        if (staged_) ::unlink(staged_->c_str());
        staged_.reset();
        if (kept_) ::unlink(kept_->c_str());
        kept_.reset();
    }

private:
    static constexpr const char* kNotOnTheDisk = "it could not be flushed to the disk";

    std::string target_name() const { return fs::path(*target_).filename().string(); }
    std::string folder_of_target() const {
        const fs::path folder = fs::path(*target_).parent_path();
        return folder.empty() ? std::string(".") : folder.string();
    }

    static mode_t current_umask() {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }

    // After the rename: the target as it was, or no target where there was
    // none; the reason of the failure, and whether the target is as it was.
    std::string put_target_back() {
        bool back = false;
        if (kept_) {
            back = ::rename(kept_->c_str(), target_->c_str()) == 0;
            if (back) kept_.reset();
        } else if (!target_existed_) {
            back = ::unlink(target_->c_str()) == 0;
        }
        return std::string(kNotOnTheDisk) + (back ? "" : "; the new settings have taken its place");
    }

    bool fail_save(const std::string& why) {
        say("qxinstal: --save " + *target_ + ": " + why);
        discard_save();
        return false;
    }

    std::optional<std::string> target_;
    std::optional<std::string> staged_;
    std::optional<std::string> kept_;  // a second name of the target as it was
    bool target_existed_ = false;
    DosFiles& files_;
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

}  // namespace

RunEnd run_batch_use(const HostOptions& options, DriveMap drives, FaultPlan faults) {
    std::optional<FcbFileName> output;
    if (options.output_name) {
        output = output_name(*options.output_name);
        if (!output) {
            return failed(
                HostError{"--output " + *options.output_name + ": not a DOS name a file can be created under"});
        }
    }
    if (options.save_file && *options.save_file != "-") {
        std::error_code code;
        if (fs::is_directory(*options.save_file, code)) {
            return failed(HostError{"--save " + *options.save_file + ": it is a folder", kFailedStatus});
        }
    }

    // Each patch file is opened only when its turn comes.
    HostPatchFiles patches(options.apply_files);

    TextScreen screen;
    NoKeysFrontEnd front_end;
    int status = kInternalErrorStatus;
    try {
        Keyboard keyboard(front_end, screen);
        DosFiles files(std::move(drives), faults);
        Pc pc{screen, keyboard, files, front_end, {}, DosVersion{}};
        run::RunState state(pc);
        BatchSave save(options.save_file, files);
        const run::BatchJob job{.program = parse_dos_file_name(options.dos_words.front()),
                                .output = output,
                                .patches = patches,
                                .save = options.save_file.has_value()};
        status = run::run_batch(state, job, save);
    } catch (const ProgramTermination& termination) {
        status = termination.status;
    } catch (const std::exception& exception) {
        return failed(HostError{std::string("internal error: ") + exception.what(), kInternalErrorStatus});
    }
    return {status, std::nullopt};
}

}  // namespace qx::app
