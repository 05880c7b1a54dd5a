// The one way to call a file service whose answer changes nothing: clean-up
// after a failure that is already told, the close of a file that was only
// read, a step whose outcome what follows checks for itself. The file
// services are [[nodiscard]], so every answer dropped anywhere else is a
// compiler warning; each call through here says beside it why the answer
// does not matter there.
#pragma once

namespace qx::platform {

constexpr void best_effort(bool /*succeeded*/) {}

}  // namespace qx::platform
