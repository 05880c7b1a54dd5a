/*
 * Builds the PC's parts around one screen, runs the installer on it, and turns the way it ends
 * into a RunEnd. A ProgramTermination carries the status of an ordinary end; any other exception
 * is caught as an internal error.
 */
#include "app/run_program.h"

#include <exception>
#include <string>
#include <utility>

#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/termination.h"
#include "platform/text_screen.h"
#include "run/installer.h"

namespace qx::app {

using namespace qx::platform;

RunEnd run_program(FrontEnd& front_end, DriveMap drives, ServiceCalls& calls, const ProgramPrefix& prefix) {
    // Declared outside the try block because the front end still needs it at the end, when the
    // keyboard, files and PC are gone.
    TextScreen screen;
    int status = kInternalErrorStatus;
    std::string failure;
    try {
        Keyboard keyboard(front_end, screen);
        DosFiles files(std::move(drives), calls);
        Pc pc{screen, keyboard, files, front_end, prefix, DosVersion{}};
        qx::run::run_installer(pc);
    } catch (const ProgramTermination& termination) {
        status = termination.status;
    } catch (const std::exception& exception) {
        failure = exception.what();
    } catch (...) {
        failure = "an unknown exception";
    }
    front_end.finish(status, screen);
    if (!failure.empty()) return {status, HostError{"internal error: " + failure, kInternalErrorStatus}};
    return {status, std::nullopt};
}

}  // namespace qx::app
