// Placeholder until the terminal front end lands.
#include "platform/terminal_front_end.h"

namespace qx::platform {
std::unique_ptr<FrontEnd> make_terminal_front_end() { return nullptr; }
}  // namespace qx::platform
