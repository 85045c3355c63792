#include "platform/sdl_access.h"

namespace platform {
// Replaced by the window family once windows exist.
SDL_Window* SdlWindowOf(HWND) { return nullptr; }
}  // namespace platform
