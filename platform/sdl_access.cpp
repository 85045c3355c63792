/*
 * Maps a window handle to its SDL window, null when unknown.
 */
#include "platform/sdl_access.h"

#include "platform/win32_window_impl.h"

namespace platform {
SDL_Window* SdlWindowOf(HWND hwnd) {
  HWND__* w = FindWindowObject(hwnd);
  return w ? w->sdl : nullptr;
}
}  // namespace platform
