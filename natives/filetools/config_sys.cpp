// The CONFIG.SYS check: the boot drive's X:\CONFIG.SYS must hold a FILES
// statement of at least 20. The file is read whole into the work buffer and
// written back only when the whole updated text fits there; a file that is
// missing is created, but never one that is there and merely failed to open.
#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "data/data_space.h"
#include "natives/filetools/files_statement.h"
#include "natives/native_routines.h"
#include "platform/dos_files.h"

namespace qx::filetools {
namespace {

using platform::DosFiles;
using platform::FileHandle;

enum class Outcome : std::uint8_t { already_correct, changed, added, not_checked };

constexpr std::uint8_t kFirstDrive = 'A';
constexpr std::uint8_t kLastDrive = 'P';
constexpr std::string_view kPathPattern = "X:\\CONFIG.SYS";

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The drive letter that the user names for the boot disk, A to P.
std::uint8_t ask_boot_drive(console::Console& console) {
    for (;;) {
        console.print(data::pos::config_boot_drive_question);
        const std::uint8_t key = console.read_menu_key();
        console.drop_scan_code(key);
        if (key >= kFirstDrive && key <= kLastDrive) return key;
    }
}

// There is no such file, or it failed to open: only a file that is not there
// at all is created.
Outcome add_file(DosFiles& files, std::string_view path) {
    const std::optional<FileHandle> handle = files.handle_create_new(path);
    if (!handle) return Outcome::not_checked;
    const bool written = files.handle_write(*handle, bytes_of(kFilesStatement)) && files.handle_commit(*handle);
    const bool closed = files.handle_close(*handle);
    return written && closed ? Outcome::added : Outcome::not_checked;
}

Outcome check_open_file(DosFiles& files, FileHandle handle, std::span<std::uint8_t> buffer) {
    const std::optional<std::size_t> read = files.handle_read(handle, buffer);
    // A file that fills the buffer is 1024 bytes or longer: it is not checked.
    if (!read || *read >= buffer.size()) return Outcome::not_checked;
    const FilesUpdate update = update_files_statement(buffer, *read);
    switch (update.check) {
    case FilesCheck::correct: return Outcome::already_correct;
    case FilesCheck::too_long: return Outcome::not_checked;
    case FilesCheck::updated: break;
    }
    // The file is not shortened: a text that became shorter leaves the old
    // last bytes behind its Ctrl-Z.
    if (!files.handle_seek(handle, 0, platform::SeekOrigin::start)) return Outcome::not_checked;
    if (!files.handle_write(handle, buffer.first(update.write_length))) return Outcome::not_checked;
    // Changed means changed on the disk.
    if (!files.handle_commit(handle)) return Outcome::not_checked;
    return Outcome::changed;
}

Outcome check_file(DosFiles& files, std::string_view path, std::span<std::uint8_t> buffer) {
    const std::optional<FileHandle> handle = files.handle_open(path, platform::HandleAccess::read_write);
    if (!handle) return add_file(files, path);
    const Outcome outcome = check_open_file(files, *handle, buffer);
    const bool closed = files.handle_close(*handle);
    return closed ? outcome : Outcome::not_checked;
}

std::uint16_t message_of(Outcome outcome) {
    switch (outcome) {
    case Outcome::already_correct: return data::pos::config_already_correct;
    case Outcome::changed: return data::pos::config_changed;
    case Outcome::added: return data::pos::config_added;
    case Outcome::not_checked: break;
    }
    return data::pos::config_not_checked;
}

}  // namespace

void config_sys_check(script::Machine& m, run::ToolFiles& files) {
    console::Console& console = m.console();
    std::array<char, kPathPattern.size()> path{};
    std::copy(kPathPattern.begin(), kPathPattern.end(), path.begin());
    path[0] = static_cast<char>(ask_boot_drive(console));
    console.newline();
    const std::string_view path_text(path.data(), path.size());

    const Outcome outcome = check_file(files.dos, path_text, files.work_buffer);

    // The message names the file: "C:\CONFIG.SYS has been changed."
    console.newline();
    for (const char c : path_text) console.character_output(static_cast<std::uint8_t>(c));
    console.print(message_of(outcome));
    if (outcome == Outcome::changed || outcome == Outcome::added) console.print(data::pos::config_reset_needed);
    console.print(data::pos::config_reminder);
    console.drop_scan_code(console.read_command_key());
}

}  // namespace qx::filetools
