// Inside the sound family: what is alive, for the checks of the testing library.
#pragma once

#include <cstddef>

namespace platform::sound {
// Secondary buffers created and not yet released.
size_t LiveBufferCount();
// Audio devices open (none while devices are mixed by hand).
int OpenDeviceCount();
}  // namespace platform::sound
