// What the fuzz targets share: the check of an invariant, which stops the run
// at once with what failed (libFuzzer then keeps the input as a crash), and a
// scratch folder for the readers that read through the DOS file services.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>

#include "host/scripted_front_end.h"
#include "platform/dos_files.h"
#include "platform/host_error.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/text_screen.h"

namespace qx::fuzz {

[[noreturn]] inline void invariant_broken(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::abort();
}

#define QX_FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::qx::fuzz::invariant_broken(#condition, __FILE__, __LINE__))

inline std::span<const std::uint8_t> input(const std::uint8_t* data, std::size_t size) { return {data, size}; }

// One scratch folder for the whole run, removed at its end; drive C of the
// machines the targets build.
class ScratchFolder {
public:
    static ScratchFolder& instance() {
        static ScratchFolder folder;
        return folder;
    }

    const std::filesystem::path& path() const { return path_; }

    void write(const std::string& name, std::span<const std::uint8_t> bytes) const {
        std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::string read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    platform::DriveMap drives() const {
        platform::DriveMap map;
        map.folders[2] = path_.string();
        map.current_drive = 2;
        return map;
    }

    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

private:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qxfuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = pattern;
    }

    std::filesystem::path path_;
};

// A stand-in PC with no keys, its drive C the scratch folder.
struct Machine {
    // A front end without snapshot files never fails.
    Machine()
        : front_end(*platform::make_scripted_front_end(std::string(), {})),
          keyboard(*front_end, screen),
          files(ScratchFolder::instance().drives(), {}),
          pc{screen, keyboard, files, *front_end, {}, {}} {}

    platform::TextScreen screen;
    std::unique_ptr<platform::FrontEnd> front_end;
    platform::Keyboard keyboard;
    platform::DosFiles files;
    platform::Pc pc;
};

// One machine for the whole run: its file services hold large buffers, and a
// run state made afresh for each input uses them as a run would. Every
// target leaves no file open.
inline Machine& machine() {
    static Machine pc;
    return pc;
}

}  // namespace qx::fuzz
