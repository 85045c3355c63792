/*
 * Looks the handle up among live windows before reading its SDL window.
 */
#include "platform/internal/sdl_access.h"

#include "platform/internal/window_objects.h"

namespace platform {
SDL_Window* SdlWindowOf(HWND hwnd) {
  HWND__* w = FindWindowObject(hwnd);
  return w ? w->sdl : nullptr;
}
}  // namespace platform
