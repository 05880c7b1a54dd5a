#include "natives/filetools/patch_file.h"

#include "data/user_area_data.h"
#include "userarea/image.h"

namespace qx::filetools {

PatchRun apply_patch_text(RecordSource& source, std::span<std::uint8_t, kPatchBlockSize> work_buffer,
                          std::span<std::uint8_t> image, std::uint16_t& patch_pointer, console::LineBuffer& scratch,
                          PatchProgress& progress) {
    PatchTextReader reader(source, work_buffer);
    PatchRun run;
    patch_pointer = userarea::image_offset(userarea::UserAddress{userarea::label::UDATE}).value;
    for (;;) {
        progress.next_line();
        const bool more = reader.next_line(run.line);
        // A failed read ends the text where it failed: the line it cut short
        // is not applied.
        if (reader.read_failed()) {
            run.status = PatchRunStatus::read_failed;
            return run;
        }
        if (!more) return run;
        switch (apply_patch_line(run.line, image, patch_pointer, scratch, run.fault)) {
        case PatchLineStatus::applied: break;
        case PatchLineStatus::syntax_error: run.status = PatchRunStatus::syntax_error; return run;
        case PatchLineStatus::outside_image: run.status = PatchRunStatus::outside_image; return run;
        }
    }
}

}  // namespace qx::filetools
