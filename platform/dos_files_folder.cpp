/*
 * Reads a host folder with readdir and turns each entry into its 8+3 form, so that lookups compare
 * DOS names and not host spellings. first_match gathers the matches, sorts them and only then asks
 * for their type, while name_taken stops at the first match of any type. No listing is kept
 * between calls.
 */
#include "platform/dos_files_folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/dos_files_names.h"

namespace qx::platform::dos_folder {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

bool is_regular_file(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string path_in(const std::string& folder, const std::string& host_name) { return folder + "/" + host_name; }

std::optional<Entry> first_match(const std::string& folder, const FcbFileName& pattern) {
    const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) return std::nullopt;
    std::vector<Entry> candidates;
    while (const dirent* item = readdir(dir.get())) {
        const std::string host_name = item->d_name;
        // "." and ".." drop out here, as their part before the first point is empty.
        const std::optional<FcbFileName> dos_name = dos_names::from_host_name(host_name);
        if (dos_name && dos_names::matches(pattern, *dos_name)) {
            candidates.push_back(Entry{host_name, *dos_name});
        }
    }
    // readdir promises no order, so without the sort the same folder could give different answers.
    std::ranges::sort(candidates, {}, &Entry::host_name);
    for (Entry& candidate : candidates) {
        // A folder or a dangling symlink fails this test, and the next candidate is tried.
        if (is_regular_file(path_in(folder, candidate.host_name))) return std::move(candidate);
    }
    return std::nullopt;
}

bool name_taken(const std::string& folder, const FcbFileName& name) {
    const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) return true;
    while (const dirent* item = readdir(dir.get())) {
        const std::optional<FcbFileName> dos_name = dos_names::from_host_name(item->d_name);
        if (dos_name && dos_names::matches(name, *dos_name)) return true;
    }
    return false;
}

}  // namespace qx::platform::dos_folder
