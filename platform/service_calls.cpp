// The count of the run's file service calls against the fault plan.
#include <signal.h>
#include <unistd.h>

#include "platform/dos_files.h"
#include "platform/dos_files_names.h"

namespace qx::platform {

bool ServiceCalls::fails(FileService service, const FcbFileName* file) {
    return counts(service, file, Count::every_item);
}

bool ServiceCalls::fails_host_file(FileService service, std::string_view host_name) {
    const std::optional<FcbFileName> name = dos_names::from_host_name(host_name);
    if (!name) return false;
    return counts(service, &*name, Count::items_of_the_file);
}

bool ServiceCalls::counts(FileService service, const FcbFileName* file, Count count) {
    const auto index = static_cast<std::size_t>(service);
    const bool same_file_as_crash =
        file != nullptr && plan_.crash && file->name == plan_.crash->name.name && file->type == plan_.crash->name.type;
    const bool counted_for_all = count == Count::every_item;
    if (plan_.crash && plan_.crash->service == service &&
        ((plan_.crash_any_file && counted_for_all) || same_file_as_crash) &&
        ++crash_calls_ == plan_.crash->first_failing_call) {
        ::kill(::getpid(), SIGKILL);
    }
    bool fails = false;
    if (counted_for_all) {
        const std::uint64_t call = ++calls_[index];
        const std::uint32_t first_failing = plan_.first_failing_call[index];
        fails = first_failing != 0 && call >= first_failing;
    }
    if (file == nullptr) return fails;
    for (std::size_t i = 0; i < plan_.file_fault_count; ++i) {
        const FileFault& fault = plan_.file_faults[i];
        if (fault.service != service || fault.name.name != file->name || fault.name.type != file->type) continue;
        if (++file_calls_[i] >= fault.first_failing_call) fails = true;
    }
    return fails;
}

}  // namespace qx::platform
