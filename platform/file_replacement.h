// Writing a file whole or not at all. The new bytes go into a temporary file
// beside the final name (a host name that is no DOS name, so that DOS never
// sees it), which is flushed and then renamed over the final name in one
// step; until then the old file is untouched, and a write that fails or is
// abandoned deletes the temporary file and leaves the old one as it was.
//
// The replacement keeps the old file's permission bits, and its owner and
// group where the host allows it. A symbolic link is followed: its target is
// replaced and the link stays. A name that is no regular file (a FIFO, a
// character device) is written straight through. A file with more than one
// hard link, or in a folder that cannot be written, is written in place: the
// caller then has to mend what a failure leaves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qx::platform {

enum class WriteWay : std::uint8_t {
    replace,           // a temporary file renamed over the final name
    in_place,          // the file itself
    straight_through,  // no regular file: written as it is
};

// Whether the new file starts as a copy of the old one (a file opened and
// written in part) or empty (a file created anew).
enum class OldBytes : bool { dropped, kept };

class FileReplacement {
public:
    // Prepares writing the file at `path`, which need not exist. With
    // OldBytes::kept the temporary file starts as a copy of `source`, an open
    // descriptor of the old file. nullopt, with errno set, on failure. Where
    // the way is in_place and the old bytes are kept, there is no descriptor:
    // the caller goes on writing through its own.
    [[nodiscard]] static std::optional<FileReplacement> begin(const std::string& path, OldBytes old, int source = -1);

    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&& other) noexcept;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    // What was not put in place is abandoned; what was stays, and the old
    // file's second name goes.
    ~FileReplacement();

    WriteWay way() const { return way_; }
    // The descriptor to write to (read-write), -1 when there is none.
    int descriptor() const { return descriptor_; }
    // The caller takes over the descriptor and closes it itself.
    int release_descriptor();
    // The final name, its symbolic links followed.
    const std::string& final_path() const { return final_path_; }

    // Flushes what was written to the disk (fsync).
    [[nodiscard]] bool flush();
    // Renames the temporary file over the final name; for the other ways
    // there is nothing to do. Closes the descriptor if it is still held. On
    // failure the temporary file is deleted and the old file stays. The old
    // file is kept under a second name (where the host allows links) until
    // the replacement ends, so that undo_rename() can put it back.
    // With Existing::kept the rename fails when a file of the final name has
    // appeared meanwhile (a file created only under a free name).
    enum class Existing : bool { replaced, kept };
    [[nodiscard]] bool rename_into_place(Existing existing = Existing::replaced);
    // Flushes the final name's folder, after the rename.
    [[nodiscard]] bool flush_folder();
    // After the rename, when what was to follow it failed: the old file goes
    // back under its name (or, where there was none, the new one goes).
    // False when the host refuses; the new file then keeps the name.
    [[nodiscard]] bool undo_rename();
    // Deletes the temporary file (nothing else) and closes the descriptor.
    void abandon();

private:
    FileReplacement() = default;
    void forget_temporary();
    void forget_old_file();

    WriteWay way_ = WriteWay::replace;
    int descriptor_ = -1;
    std::string final_path_;
    std::string temporary_path_;  // empty once renamed or deleted
    int held_slot_ = -1;          // its slot among the names a second signal deletes
    std::string old_path_;        // a second name of the old file, during the rename
    int old_held_slot_ = -1;
    bool renamed_ = false;
    bool had_old_file_ = false;  // when not, undoing the rename deletes the new file
};

// Gives the file `existing` the second name `backup` too, in place of any
// file of that name, in one step (a link under a temporary name renamed over
// `backup`): the file keeps its own name all along. False, with nothing
// changed, when the host refuses.
[[nodiscard]] bool link_replacing(const std::string& existing, const std::string& backup);

// Gives the file `existing` a second name of the temporary files' pattern
// beside it (a link), so that it can be put back after the name was
// replaced; nullopt when the host refuses.
[[nodiscard]] std::optional<std::string> link_aside(const std::string& existing);

// Whether a host name is one of the temporary files above.
bool is_temporary_file_name(const std::string& host_name);

// Deletes the temporary files that earlier runs which no longer run left in
// the folder; the files of runs still going are left alone.
void remove_stale_temporaries(const std::string& folder);

}  // namespace qx::platform
