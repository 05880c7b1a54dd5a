// The printer overlay tool: asks for the printer overlay, lists its driver
// groups, asks which to keep and writes a new overlay of those alone. The
// old overlay is only read until it is renamed to the type BAK at the very
// end; every failure before leaves it as it was under its own name. Each
// failure ends with its message and a key wait, and the menu is shown again.
#include <algorithm>
#include <cstdint>

#include "data/data_space.h"
#include "natives/filetools/printer_overlay_reader.h"
#include "natives/filetools/printer_overlay_selection.h"
#include "natives/filetools/printer_overlay_table.h"
#include "natives/filetools/printer_overlay_writer.h"
#include "natives/native_routines.h"
#include "records/file_names.h"

namespace qx::filetools {
namespace {

using namespace overlay;

constexpr int kNameLineMaximum = 14;
constexpr int kSelectionLineMaximum = 80;

// How a run of the tool ends.
enum class Outcome : std::uint8_t {
    back,  // straight back to the menu, no message
    not_found,
    type_refused,
    wildcard_refused,
    too_many,
    bad_overlay,
    bad_selection,
    cannot_create,
    cannot_store,
    cannot_read,
    not_renamed,
    backup_only,
    names_not_committed,
    complete,
};

bool has_type(const platform::FcbFileName& name, const char (&type)[4]) {
    return std::equal(name.type.begin(), name.type.end(), type);
}

// The tool deletes and renames by this name: it must designate one file.
bool has_wildcard(const platform::FcbFileName& name) {
    return std::find(name.name.begin(), name.name.end(), '?') != name.name.end() ||
           std::find(name.type.begin(), name.type.end(), '?') != name.type.end();
}

class PrinterOverlayTool {
public:
    PrinterOverlayTool(script::Machine& m, run::ToolFiles& files)
        : files_(files), console_(m.console()), dos_(files.dos), table_(files.work_buffer) {}

    void run() {
        console_.print(data::pos::overlay_screen);
        if (console_.line_input(kNameLineMaximum) == 0) return;
        const Outcome outcome = extract();
        if (outcome == Outcome::back) return;
        show(outcome);
        console_.print(data::pos::overlay_press_a_key);
        console_.read_command_key();
    }

private:
    // Everything up to the message; the files are closed when it returns.
    Outcome extract() {
        run::FileBlock& block = files_.tool;
        block.open = false;
        if (!run::file_name_parse(console_.line(), block.fcb.file_name)) return Outcome::not_found;
        if (has_type(block.fcb.file_name, "BAK") || has_type(block.fcb.file_name, "$$$")) return Outcome::type_refused;
        if (has_wildcard(block.fcb.file_name)) return Outcome::wildcard_refused;

        platform::Fcb probe = block.fcb;
        if (!dos_.file_size(probe)) return Outcome::not_found;
        const std::uint32_t file_records = probe.random_record;
        OverlayReader old(dos_, block.fcb, record_window(files_.work_buffer));
        if (!old.open()) return Outcome::not_found;

        switch (read_directory(old, table_, file_records).result) {
        case DirectoryResult::ok: break;
        case DirectoryResult::empty: return Outcome::back;
        case DirectoryResult::bad_name: return Outcome::not_found;
        case DirectoryResult::too_many: return Outcome::too_many;
        case DirectoryResult::bad_overlay: return Outcome::bad_overlay;
        }

        show_list();
        console_.print(data::pos::overlay_selection_prompt);
        console_.line_input(kSelectionLineMaximum);
        console_.newline();
        std::span<const std::uint8_t> selection = console_.line().typed();
        while (!selection.empty() && selection.front() == ' ') selection = selection.subspan(1);
        if (selection.empty()) return Outcome::back;
        if (!parse_selection(selection, table_)) return Outcome::bad_selection;

        switch (write_new_overlay(dos_, old, file_records, table_)) {
        case WriteResult::complete: return Outcome::complete;
        case WriteResult::cannot_create: return Outcome::cannot_create;
        case WriteResult::cannot_store: return Outcome::cannot_store;
        case WriteResult::cannot_read: return Outcome::cannot_read;
        case WriteResult::bad_overlay: return Outcome::bad_overlay;
        case WriteResult::not_renamed: return Outcome::not_renamed;
        case WriteResult::backup_only: return Outcome::backup_only;
        case WriteResult::names_not_committed: return Outcome::names_not_committed;
        }
        return Outcome::bad_overlay;
    }

    // One line per group, numbered from 1: the number in two columns, then
    // a blank and the name of each of the group's drivers.
    void show_list() {
        console_.print(data::pos::overlay_list_heading);
        int number = 0;
        for (int entry = 0; entry < table_.count(); ++entry) {
            if (table_.begins_group(entry)) {
                if (entry > 0) console_.newline();
                ++number;
                console_.character_output(number < 10 ? ' ' : static_cast<std::uint8_t>('0' + number / 10));
                console_.character_output(static_cast<std::uint8_t>('0' + number % 10));
            }
            console_.character_output(' ');
            for (const std::uint8_t c : table_.name(entry)) console_.character_output(c);
        }
        console_.newline();
    }

    void print_name_with_type(const char (&type)[4]) {
        run::file_name_format(with_type(files_.tool.fcb.file_name, type), run::DrivePart::with, console_.line());
        console_.print_text(console_.line().text_area());
    }

    void show(Outcome outcome) {
        switch (outcome) {
        case Outcome::back: return;
        case Outcome::not_found: return console_.print(data::pos::overlay_not_found);
        case Outcome::type_refused: return console_.print(data::pos::overlay_type_refused);
        case Outcome::wildcard_refused: return console_.print(data::pos::overlay_wildcard_refused);
        case Outcome::too_many: return console_.print(data::pos::overlay_too_many);
        case Outcome::bad_overlay: return console_.print(data::pos::overlay_bad);
        case Outcome::bad_selection: return console_.print(data::pos::overlay_bad_selection);
        case Outcome::cannot_create: return console_.print(data::pos::overlay_cannot_create);
        case Outcome::cannot_store: return console_.print(data::pos::overlay_cannot_store);
        case Outcome::cannot_read: return console_.print(data::pos::overlay_cannot_read);
        case Outcome::not_renamed: return console_.print(data::pos::overlay_not_renamed);
        case Outcome::backup_only:
            console_.print(data::pos::overlay_backup_only);
            print_name_with_type("BAK");
            return console_.print(data::pos::overlay_renamed_halfway_end);
        case Outcome::names_not_committed:
            console_.print(data::pos::overlay_names_not_committed);
            print_name_with_type("BAK");
            return console_.print(data::pos::overlay_renamed_halfway_end);
        case Outcome::complete: return console_.print(data::pos::overlay_complete);
        }
    }

    run::ToolFiles& files_;
    console::Console& console_;
    platform::DosFiles& dos_;
    DriverTable table_;
};

}  // namespace

void printer_overlay(script::Machine& m, run::ToolFiles& files) { PrinterOverlayTool(m, files).run(); }

}  // namespace qx::filetools
