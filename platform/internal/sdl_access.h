// For the platform layer's own families: the SDL window behind an HWND.
#pragma once

#include "platform/win32_types.h"

struct SDL_Window;

namespace platform {
// Null when hwnd is not a live window of this layer.
SDL_Window* SdlWindowOf(HWND hwnd);
}  // namespace platform
