// The help file QXINSTAL.OVR: its directory, loaded at start-up, and the
// byte reader through which help texts are read one record at a time.
#pragma once

#include <array>
#include <cstdint>

#include "records/file_block.h"
#include "script/environment.h"

namespace qx::run {

inline constexpr int kHelpDirectorySize = 1024;
inline constexpr int kHelpEntrySize = script::kHelpEntrySize;  // a 6-character name and a 16-bit position
inline constexpr int kMaxHelpEntries = 127;

// The help file's DOS name, on the current drive.
inline constexpr platform::FcbFileName kHelpFileName{0, {'Q', 'X', 'I', 'N', 'S', 'T', 'A', 'L'}, {'O', 'V', 'R'}};

class HelpReader {
public:
    // The next byte of the help file from the read position. Past the end of
    // the file, or where a record cannot be read, it gives 0, which ends any
    // text there.
    std::uint8_t next_byte(RecordFiles& files, FileBlock& help);

    // Puts the read position on byte `position` of the file.
    void seek(RecordFiles& files, FileBlock& help, std::uint16_t position);

    // Whether the last byte came from past the end of the file.
    bool past_end() const { return past_end_; }

private:
    void load_record(RecordFiles& files, FileBlock& help);

    std::array<std::uint8_t, kRecordSize> record_{};
    std::uint32_t loaded_record_ = 0;
    int position_ = -1;  // -1: empty, the next byte loads a record
    bool past_end_ = false;
};

// Opens the help file and loads its directory: up to 127 entries, then a 0.
// Without a help file the directory is a single 0 byte. An entry that the
// file's end cuts short is left out.
void load_help_directory(RecordFiles& files, FileBlock& help, HelpReader& reader,
                         std::array<std::uint8_t, kHelpDirectorySize>& directory);

}  // namespace qx::run
