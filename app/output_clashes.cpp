/*
 * Resolves the file names of the command line to host paths, sorts them into inputs and outputs,
 * and looks for an output that shares its file with an input or a later output. The program file
 * and --output are DOS names, looked up through the drive map; the other options give host paths.
 * Files that exist are matched by device and inode, so two links to one file count as the same;
 * files that do not exist are matched by path. The search ends at the first clash.
 */
#include "app/output_clashes.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/program_loader.h"
#include "records/file_names.h"

namespace qx::app {
namespace {

using platform::FcbFileName;
using platform::HostError;

// One file named on the command line, as the user wrote it.
struct NamedFile {
    std::string option;  // "--save", or "the program file"
    std::string name;
    std::optional<std::string> path;  // on the host; none for standard input or output
};

// Holds one of two identities: device and inode when `exists` is true, `canonical` when it is
// false. The other fields keep their defaults.
struct HostFile {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string canonical;  // where it does not exist yet: the path it would have
};

// stat follows symbolic links, so a link gets the identity of its target. A stat that fails for
// whatever reason counts as a file that does not exist.
HostFile host_file(const std::string& path) {
    HostFile file;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        file.exists = true;
        file.device = info.st_dev;
        file.inode = info.st_ino;
        return file;
    }
    std::error_code error;
    file.canonical = std::filesystem::weakly_canonical(path, error).string();
    if (error) file.canonical = path;
    return file;
}

bool same(const HostFile& a, const HostFile& b) {
    if (a.exists != b.exists) return false;
    if (a.exists) return a.device == b.device && a.inode == b.inode;
    return a.canonical == b.canonical;
}

// The host path a DOS name designates now, or the one a file created under
// it would get.
std::optional<std::string> dos_name_path(platform::DosFiles& files, const platform::DriveMap& drives,
                                         const std::string& word) {
    FcbFileName name = platform::parse_dos_file_name(word);
    // A name field that starts with a blank holds no name, so there is nothing to compare.
    if (name.name[0] == ' ') return std::nullopt;
    run::apply_default_type(name);
    if (const std::optional<std::string> path = files.host_path(name)) return path;
    // Drive 0 stands for the current drive and 1 for the first folder: a name with drive 3 takes
    // folder index 2.
    const int drive = name.drive == 0 ? drives.current_drive : name.drive - 1;
    if (drive < 0 || drive >= platform::kDriveCount) return std::nullopt;
    const std::optional<std::string>& folder = drives.folders[static_cast<std::size_t>(drive)];
    // The name and type fields are padded with blanks, which must go before the two form a host
    // name: "GAME    " and "COM" become "GAME.COM".
    std::string file_name(name.name.begin(), name.name.end());
    while (!file_name.empty() && file_name.back() == ' ') file_name.pop_back();
    std::string type(name.type.begin(), name.type.end());
    while (!type.empty() && type.back() == ' ') type.pop_back();
    if (!type.empty()) file_name += "." + type;
    const std::string base = folder ? *folder : std::filesystem::current_path().string();
    return base + "/" + file_name;
}

std::optional<std::string> host_path(const std::string& word) {
    if (word == "-") return std::nullopt;
    return word;
}

}  // namespace

// Outputs are tried in the order --save, --trace, --screen, --output, each against the inputs
// first; this decides which clash is reported when there are several.
std::optional<HostError> output_clash(const platform::HostOptions& options, const platform::DriveMap& drives) {
    // Without a file to write, nothing can clash, and no folder needs looking at.
    if (!options.save_file && !options.trace_file && !options.screen_file && !options.output_name) return std::nullopt;
    platform::DosFiles files(drives, platform::FaultPlan{});
    std::vector<NamedFile> inputs;
    std::vector<NamedFile> outputs;
    if (!options.dos_words.empty() && options.dos_words.front().front() != '-') {
        inputs.push_back(
            {"the program file", options.dos_words.front(), dos_name_path(files, drives, options.dos_words.front())});
    }
    for (const std::string& patch : options.apply_files) inputs.push_back({"--apply", patch, host_path(patch)});
    if (options.key_file) inputs.push_back({"--keys", *options.key_file, host_path(*options.key_file)});
    if (options.save_file) outputs.push_back({"--save", *options.save_file, host_path(*options.save_file)});
    if (options.trace_file) outputs.push_back({"--trace", *options.trace_file, host_path(*options.trace_file)});
    if (options.screen_file) outputs.push_back({"--screen", *options.screen_file, host_path(*options.screen_file)});
    if (options.output_name) {
        outputs.push_back({"--output", *options.output_name, dos_name_path(files, drives, *options.output_name)});
    }

    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (!outputs[i].path) continue;
        const HostFile output = host_file(*outputs[i].path);
        // A device or a FIFO is written straight through, as often as asked.
        struct stat info {};
        // For a path that does not exist stat fails, and the output stays in the comparison.
        if (::stat(outputs[i].path->c_str(), &info) == 0 && !S_ISREG(info.st_mode)) continue;
        const std::string said = outputs[i].option + " " + outputs[i].name;
        for (const NamedFile& input : inputs) {
            if (input.path && same(output, host_file(*input.path)))
                return HostError{said + ": it names the same file as " +
                                 (input.option.starts_with("--") ? input.option + " " + input.name : input.option)};
        }
        // Starting after i compares a pair of outputs only once.
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (outputs[j].path && same(output, host_file(*outputs[j].path)))
                return HostError{said + " and " + outputs[j].option + " " + outputs[j].name + " name the same file"};
        }
    }
    return std::nullopt;
}

}  // namespace qx::app
