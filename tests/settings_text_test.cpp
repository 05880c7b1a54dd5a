// The settings file writer's text: the exact output of Save Colors, Save
// Function Keys and whole-area Save Settings over the default user area,
// the record fill, the refusals of damaged tables, and the round trip
// through the auto patcher's reader back to the same bytes.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data/user_area_data.h"
#include "natives/filetools/patch_file.h"
#include "natives/filetools/settings_text.h"
#include "tests/patch_memory.h"
#include "userarea/label_table.h"

namespace qx::filetools {
namespace {

using Image = std::array<std::uint8_t, 4224>;

// Turns a user area address into an index of the image, in 16 bits as the cast keeps it. 0x0E7F
// gives 0x107F, or 4223, the last byte of the image; 0xFE00 wraps round to index 0.
std::size_t position(std::uint16_t address) { return static_cast<std::uint16_t>(address + 0x200); }

// All zeros except for the default copy, which is laid down at the index its first address gives.
// Each caller gets an image of its own and may damage it freely.
Image default_image() {
    Image image{};
    std::copy(userarea::kDefaultCopy.begin(), userarea::kDefaultCopy.end(),
              image.begin() + static_cast<std::ptrdiff_t>(position(userarea::kCopyFirst)));
    return image;
}

// What one save came to. The file text is kept after a failure too, so a test can see how much got
// out before it.
struct Saved {
    SaveStatus status;
    std::string file;  // the records as written, Ctrl-Z fill included

    // The text before the fill, cut into lines without their CR LF.
    std::vector<std::string> lines() const {
        // Text that ends on a record boundary has no Ctrl-Z; find then gives npos and substr takes
        // the whole text.
        const std::string text = file.substr(0, file.find('\x1A'));
        std::vector<std::string> all;
        for (std::size_t at = 0; at < text.size();) {
            // Relies on every line ending in CR LF, since the next line is taken to start two
            // characters after the end found here.
            const std::size_t end = text.find("\r\n", at);
            all.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        return all;
    }
};

// Runs one writer function over a fresh sink and record buffer. The failing record is counted from
// 0, and the default of -1 matches no record.
template <typename Write>
Saved save(Write write, int failing_record = -1) {
    qx::testing::MemorySink sink(failing_record);
    std::array<std::uint8_t, kPatchRecordSize> record{};
    PatchTextWriter writer(sink, record);
    Saved saved{write(writer), {}};
    // The fill belongs to a save that went through. A refused one is not finished, so text still
    // waiting in the record is not pushed out.
    if (saved.status == SaveStatus::written) writer.finish();
    // Asked after finish, because the last partly filled record is written there and can fail as
    // well. A failed write replaces the status the writer function returned.
    if (writer.failed()) saved.status = SaveStatus::write_failed;
    saved.file = sink.text;
    return saved;
}

// A view of the characters without their closing 0. Nothing is copied, so the text must outlive
// the span, as the literals passed here do.
std::span<const std::uint8_t> name(const char* text) {
    return {reinterpret_cast<const std::uint8_t*>(text), std::char_traits<char>::length(text)};
}

// Joins the copies with commas and puts none at the end, so a run of n bytes is 3n - 1 characters
// long: three times "41" gives "41,41,41", 8 characters.
std::string hex_run(std::size_t count, const std::string& byte) {
    std::string run;
    for (std::size_t i = 0; i < count; ++i) run += (i ? "," : "") + byte;
    return run;
}

// --- exact texts ------------------------------------------------------------

TEST(SaveColors, TheDefaultTableIsOneRecordOfOneLine) {
    const Image image = default_image();
    const Saved saved = save([&](PatchTextWriter& w) { return write_colors(w, image); });
    ASSERT_EQ(saved.status, SaveStatus::written);
    // 24 values make 71 characters; with "VCOLOR=" and CR LF the line is 80 bytes, which leaves 48
    // of the 128 for Ctrl-Z.
    const std::string line = "VCOLOR=00,07,FF,08,FF,80,FF,00,F8,01,FF,08,FF,08,FF,08,FF,08,00,00,00,00,00,00\r\n";
    EXPECT_EQ(saved.file, line + std::string(128 - line.size(), '\x1A'));
}

TEST(SaveFunctionKeys, TheDefaultTableWalksBothPartsAndTheLabels) {
    const Image image = default_image();
    const Saved saved = save([&](PatchTextWriter& w) { return write_function_keys(w, image); });
    ASSERT_EQ(saved.status, SaveStatus::written);
    const std::vector<std::string> lines = saved.lines();
    // In order: FUNDLY, 40 lines of the first part, its link, 40 lines of the second part, its
    // end, the FUNLAB line, and four lines for each of the two labels, 92 in all.
    ASSERT_EQ(lines.size(), 1u + 40 + 1 + 40 + 1 + 1 + 4 + 4);
    EXPECT_EQ(lines[0], "FUNDLY=FE");
    // An entry takes two lines, each a counted string: first the key's bytes (two of them, 00 48),
    // then what the key gives (one byte, 05).
    EXPECT_EQ(lines[1], "FUNTBL=02,00,48");
    EXPECT_EQ(lines[2], "=01,05");
    EXPECT_EQ(lines[14], "=02,11,05");  // Home: 00 47 gives 11 05
    EXPECT_EQ(lines[41], "=00,31,03");
    EXPECT_EQ(lines[42], "0331=02,00,3B");
    EXPECT_EQ(lines[43], "=01,0A");
    EXPECT_EQ(lines[82], "=00,00,00");
    // The number of labels, then the address of each, low byte first: 0x0D1E and 0x0D82.
    EXPECT_EQ(lines[83], "FUNLAB=02,1E,0D,82,0D");
    // Each default label line is 99 bytes with its 0: 32, 32, 32 and 3.
    EXPECT_EQ(lines[84].substr(0, 14), "0D1E=20,02,41,");
    // "0D1E=" is 5 characters and 32 bytes take 95. The last line of the label has a bare "=" and
    // its remaining 3 bytes, the closing 0 among them.
    EXPECT_EQ(lines[84].size(), 5u + 32 * 3 - 1);
    EXPECT_EQ(lines[87].size(), 1u + 3 * 3 - 1);
    EXPECT_EQ(lines[87].substr(lines[87].size() - 3), ",00");
    EXPECT_EQ(lines[88].substr(0, 5), "0D82=");
    EXPECT_EQ(saved.file.size() % 128, 0u);
}

TEST(SaveFunctionKeys, LabelCountZeroAndALabelOf32Characters) {
    Image image = default_image();
    // 0x0D19 holds the number of labels. With 0 there, no address and no label text follows.
    image[position(0x0D19)] = 0;
    Saved saved = save([&](PatchTextWriter& w) { return write_function_keys(w, image); });
    EXPECT_EQ(saved.lines().back(), "FUNLAB=00");

    image = default_image();
    image[position(0x0D19)] = 1;
    // 32 characters fill a line exactly, so the closing 0 has to go on a line by itself. This
    // catches a writer that stops when the line is full.
    for (int i = 0; i < 32; ++i) image[position(static_cast<std::uint16_t>(0x0D1E + i))] = 'A';
    image[position(0x0D1E + 32)] = 0;
    saved = save([&](PatchTextWriter& w) { return write_function_keys(w, image); });
    const std::vector<std::string> lines = saved.lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "FUNLAB=01,1E,0D");
    EXPECT_EQ(lines[lines.size() - 2], "0D1E=" + hex_run(32, "41"));
    EXPECT_EQ(lines.back(), "=00");
}

TEST(SaveSettings, WholeAreaModeWritesEveryNamedItemWithItsExtent) {
    const Image image = default_image();
    const Saved saved = save([&](PatchTextWriter& w) { return write_whole_area(w, image); });
    ASSERT_EQ(saved.status, SaveStatus::written);
    const std::vector<std::string> lines = saved.lines();
    std::vector<std::string> names;
    // A line that starts with "=" continues the item before it, so what is collected is one name
    // for each item.
    for (const std::string& line : lines)
        if (line[0] != '=') names.push_back(line.substr(0, line.find('=')));
    ASSERT_EQ(names.size(), 154u - 16u);
    EXPECT_EQ(names.front(), "LGLDRV");
    EXPECT_EQ(names.back(), "FUNLAB");
    EXPECT_EQ(lines[0], "LGLDRV=41,42,43,44,45,46,47,48,49,4A,4B,4C,4D,4E,4F,50,00");
    EXPECT_EQ(lines[1], "DELSTR=01,7F,00,00,00");  // the unnamed entry at 0x0130 ends it
    EXPECT_EQ(lines[2], "SHYSTR=01,3D,00,00,00");
    EXPECT_EQ(lines[3], "FUNDLY=FE");

    // Gives an item's first line and its continuation lines. The "=" is part of the comparison, so
    // a longer name that starts the same way is not taken.
    const auto item_lines = [&](const std::string& item) {
        std::vector<std::string> found;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind(item + "=", 0) != 0) continue;
            found.push_back(lines[i]);
            for (std::size_t j = i + 1; j < lines.size() && lines[j][0] == '='; ++j) found.push_back(lines[j]);
        }
        return found;
    };
    const std::vector<std::string> extra = item_lines("EXTRA");
    // 32 lines of 32 bytes are 1024 bytes. Full first and last lines show that the run is neither
    // cut nor split unevenly.
    ASSERT_EQ(extra.size(), 32u);
    EXPECT_EQ(extra[0], "EXTRA=" + hex_run(32, "00"));
    EXPECT_EQ(extra[31], "=" + hex_run(32, "00"));
    const std::vector<std::string> labels = item_lines("FUNLAB");
    // FUNLAB runs from 0x0D19 up to 0x0E4A, the end of the user area, so here it is one plain run
    // of bytes, unlike the text Save Function Keys makes of it.
    ASSERT_EQ(labels.size(), 10u);  // 305 bytes: nine lines of 32 and one of 17
    EXPECT_EQ(labels[0].substr(0, 22), "FUNLAB=02,1E,0D,82,0D,");
    EXPECT_EQ(labels[9].size(), 1u + 17 * 3 - 1);
    // 126 characters and CR LF are 128 bytes, the size of one record.
    for (const std::string& line : lines) EXPECT_LE(line.size(), 126u) << line;
}

TEST(SaveSettings, ItemsByTheirTypedNames) {
    const Image image = default_image();
    // The name is written as it was typed, while the address alone chooses the bytes and how far
    // they run.
    Saved saved = save([&](PatchTextWriter& w) { return write_item(w, name("CRTID+2"), 0x01EE, image); });
    std::vector<std::string> lines = saved.lines();
    ASSERT_EQ(lines.size(), 2u);  // 38 bytes from 0x01EE to 0x0213
    EXPECT_EQ(lines[0].substr(0, 20), "CRTID+2=4D,20,50,43,");
    EXPECT_EQ(lines[0].size(), 8u + 32 * 3 - 1);
    EXPECT_EQ(lines[1].size(), 1u + 6 * 3 - 1);

    saved = save([&](PatchTextWriter& w) { return write_item(w, name("HITE"), 0x01E6, image); });
    EXPECT_EQ(saved.lines(), std::vector<std::string>{"HITE=19"});

    // The first address past the user area, the last byte of the image, and an address that wraps
    // to index 0 when 0x200 is added. The last would pass a check made on the index alone.
    for (const std::uint16_t past : {std::uint16_t{0x0E4A}, std::uint16_t{0x0E7F}, std::uint16_t{0xFE00}}) {
        saved = save([&](PatchTextWriter& w) { return write_item(w, name("X"), past, image); });
        EXPECT_EQ(saved.status, SaveStatus::past_user_area) << past;
        EXPECT_TRUE(saved.file.empty());
    }
}

// --- the record fill ----------------------------------------------------------

TEST(PatchTextWriter, FillsTheLastRecordWithCtrlZButWritesNoRecordOfFillAlone) {
    // No text: the fill fills the buffer exactly and nothing is written.
    Saved saved = save([](PatchTextWriter&) { return SaveStatus::written; });
    EXPECT_TRUE(saved.file.empty());
    // Text that ends at a record boundary gets no Ctrl-Z at all.
    saved = save([](PatchTextWriter& w) {
        // 126 characters and CR LF come to 128 bytes, one full record with nothing left over.
        w.text(std::string(126, 'A'));
        w.line_end();
        return SaveStatus::written;
    });
    EXPECT_EQ(saved.file, std::string(126, 'A') + "\r\n");
    saved = save([](PatchTextWriter& w) {
        // One character more: the CR ends the first record and the LF opens the second, which
        // takes 127 Ctrl-Z to fill.
        w.text(std::string(127, 'A'));
        w.line_end();
        return SaveStatus::written;
    });
    EXPECT_EQ(saved.file.size(), 256u);
    EXPECT_EQ(saved.file.substr(129), std::string(127, '\x1A'));
}

TEST(PatchTextWriter, AFailedRecordEndsTheSave) {
    const Image image = default_image();
    // The records before the failing one must be in the file and nothing after them. The case of
    // 83 also needs a text that goes on beyond 83 * 128 = 10624 bytes.
    for (const int failing : {0, 3, 83}) {
        const Saved saved = save([&](PatchTextWriter& w) { return write_whole_area(w, image); }, failing);
        EXPECT_EQ(saved.status, SaveStatus::write_failed) << failing;
        EXPECT_EQ(saved.file.size(), static_cast<std::size_t>(failing) * 128);
    }
}

// --- damaged tables -----------------------------------------------------------

TEST(SaveFunctionKeys, RefusesTablesThatLeaveTheBufferOrNeverEnd) {
    // The bytes are laid over the default image from the address on. The description also selects
    // the extra damage in the loop below, so it can't be reworded in one place alone.
    struct Damage {
        const char* what;
        std::uint16_t address;
        std::vector<std::uint8_t> bytes;
    };
    // 0x01A5 holds the link that ends the first part. A link to 0x0F00 lands behind the image, and
    // one to 0x0138 leads back to the table's own start. 0x0D1A and 0x0D1C hold the two label
    // addresses. A label count of 0xFF would need 510 bytes of addresses from 0x0D1A on, up to
    // 0x0F17, while the image ends at 0x0E7F.
    const std::vector<Damage> damages = {
        {"link past the buffer", 0x01A5, {0x00, 0x00, 0x0F}},
        {"link into a loop", 0x01A5, {0x00, 0x38, 0x01}},
        {"entry running off the end", 0x0138, {0x00, 0x7C, 0x0E}},  // link to 0x0E7C, then a counted string
        {"label line without its end", 0x0D1A, {0x70, 0x0E}},
        {"label line past the buffer", 0x0D1C, {0x00, 0xF0}},
        {"count past the buffer", 0x0D19, {0xFF}},
    };
    for (const Damage& damage : damages) {
        Image image = default_image();
        for (std::size_t i = 0; i < damage.bytes.size(); ++i)
            image[position(static_cast<std::uint16_t>(damage.address + i))] = damage.bytes[i];
        // A count of 32 at 0x0E7C has only three bytes of the image behind it.
        if (std::string(damage.what) == "entry running off the end") image[position(0x0E7C)] = 0x20;
        if (std::string(damage.what) == "label line without its end")
            std::fill(image.begin() + static_cast<std::ptrdiff_t>(position(0x0E70)), image.end(), 'A');
        const Saved saved = save([&](PatchTextWriter& w) { return write_function_keys(w, image); });
        EXPECT_EQ(saved.status, SaveStatus::outside_image) << damage.what;
    }
}

// --- the round trip -------------------------------------------------------------

Image read_back(const std::string& file, Image image) {
    // Applies the saved text to the caller's copy of the image and returns the result. If the run
    // stops early, the reader's line is shown with the failure.
    qx::testing::MemorySource source(file);
    std::array<std::uint8_t, kPatchBlockSize> work{};
    console::LineBuffer scratch;
    qx::testing::QuietProgress quiet;
    std::uint16_t pointer = 0;
    const PatchRun run = apply_patch_text(source, work, image, pointer, scratch, quiet);
    EXPECT_EQ(run.status, PatchRunStatus::complete)
        << std::string(run.line.characters().begin(), run.line.characters().end());
    return image;
}

TEST(SettingsRoundTrip, EveryWriterIsReadBackToTheSameBytes) {
    // A fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(12);
    Image changed = default_image();
    // Every byte of the user area but the function-key tables and labels,
    // which must stay well formed, gets a value of its own.
    for (std::uint16_t address = 0x011A; address < 0x0E4A; ++address) {
        // The two ranges hold the counts, links and label addresses that the writers follow.
        // Random values there would make them refuse the image.
        const bool table = (address >= 0x0138 && address < 0x0431) || address >= 0x0D19;
        if (!table) changed[position(address)] = static_cast<std::uint8_t>(random());
    }
    // A known value that is neither the default FE nor the 5A of the image read into, so a FUNDLY
    // that is not carried over shows up.
    changed[position(0x0137)] = 0x42;  // FUNDLY
    changed[position(0x013C)] = 0x19;  // a translation in the first part
    // Seven letters from 0x0D20 to 0x0D26. None is 0, so the first label still ends at 0x0D80 and
    // keeps its 99 bytes.
    for (int i = 0; i < 7; ++i) changed[position(static_cast<std::uint16_t>(0x0D20 + i))] = 'a' + i;  // a label

    Image fresh{};
    // Starting from 5A instead of the defaults means that a byte missing from the saved text can't
    // look right because it was already there.
    fresh.fill(0x5A);
    // Compares a range whose end is not included, and names the first address that differs.
    const auto same = [&](const Image& got, std::uint16_t from, std::uint16_t to) {
        for (std::uint16_t a = from; a < to; ++a)
            if (got[position(a)] != changed[position(a)]) return ::testing::AssertionFailure() << "at address " << a;
        return ::testing::AssertionSuccess();
    };

    const Saved colors = save([&](PatchTextWriter& w) { return write_colors(w, changed); });
    EXPECT_TRUE(same(read_back(colors.file, fresh), 0x02FA, 0x0312));

    const Saved keys = save([&](PatchTextWriter& w) { return write_function_keys(w, changed); });
    const Image keys_back = read_back(keys.file, fresh);
    EXPECT_TRUE(same(keys_back, 0x0137, 0x01A8));  // FUNDLY and the first part with its end
    EXPECT_TRUE(same(keys_back, 0x0331, 0x0331 + 120));
    // The count and two addresses of two bytes each, 5 bytes.
    EXPECT_TRUE(same(keys_back, 0x0D19, 0x0D1E));
    EXPECT_TRUE(same(keys_back, 0x0D1E, 0x0D1E + 99));

    const Saved whole = save([&](PatchTextWriter& w) { return write_whole_area(w, changed); });
    const Image whole_back = read_back(whole.file, fresh);
    // An entry without a name has no line to read back. Its address still matters, as it ends the
    // item before it.
    for (std::size_t i = 16; i < userarea::kLabelTable.size(); ++i) {
        const userarea::LabelEntry& entry = userarea::kLabelTable[i];
        if (entry.name.empty()) continue;
        EXPECT_TRUE(
            same(whole_back, entry.value, static_cast<std::uint16_t>(entry.value + userarea::item_extent(entry.value))))
            << entry.name;
    }
}

}  // namespace
}  // namespace qx::filetools
