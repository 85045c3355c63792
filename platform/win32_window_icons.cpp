// Icons and the cursor: images made from pixels, the program's own icon, and the pointer
// that SetCursor shows or hides.
#include "platform/win32_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/internal/program_icon.h"
#include "platform/internal/window_objects.h"
#include "platform/win32_error.h"
#include "platform/win32_process.h"

using platform::CreateIconFromRgba;
using platform::FindIconObject;
using platform::Windows;

namespace platform {
bool PointerShown() { return Windows().pointer_shown; }

// Looks the handle up by value without reading through it, so a destroyed or foreign handle gives
// null instead of a bad access.
HICON__* FindIconObject(HICON icon) { return Windows().icons.count(icon) ? icon : nullptr; }

// Copies the pixels, four bytes each in the order R, G, B, A, so the caller keeps its buffer. The
// icon stays registered until DestroyIcon frees it.
HICON CreateIconFromRgba(int width, int height, const uint8_t* rgba, int hot_x, int hot_y) {
  if (width <= 0 || height <= 0 || !rgba) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  // Goes row by row because the surface's pitch may be larger than width * 4, while the source
  // rows are packed tightly.
  for (int row = 0; row < height; ++row)
    std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(row) * static_cast<size_t>(s->pitch),
                rgba + static_cast<size_t>(row) * static_cast<size_t>(width) * 4u, static_cast<size_t>(width) * 4u);
  auto* icon = new HICON__;
  icon->surface = s;
  icon->hot_x = hot_x;
  icon->hot_y = hot_y;
  Windows().icons.insert(icon);
  return icon;
}
}  // namespace platform

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = Windows().cursor;
  HICON__* c = nullptr;
  // An unknown handle is refused before any state changes. The null returned then looks like "no
  // previous cursor"; the last error tells them apart.
  if (cursor && !(c = FindIconObject(cursor))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  Windows().cursor = cursor;
  // The choice is recorded even without SDL video, so GetCursor and PointerShown still answer
  // correctly.
  bool video = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  if (!c) {
    Windows().pointer_shown = false;
    if (video) SDL_ShowCursor(SDL_DISABLE);
    return previous;
  }
  Windows().pointer_shown = true;
  if (video) {
    // Made at first use and kept with the icon, because SDL needs its video part running to create
    // a cursor.
    if (!c->cursor) c->cursor = SDL_CreateColorCursor(c->surface, c->hot_x, c->hot_y);
    if (c->cursor) SDL_SetCursor(c->cursor);
    SDL_ShowCursor(SDL_ENABLE);
  }
  return previous;
}

HCURSOR GetCursor() { return Windows().cursor; }

BOOL DestroyIcon(HICON icon) {
  HICON__* i = FindIconObject(icon);
  if (!i) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Deselects the icon first, so that neither Windows().cursor nor SDL keeps using what is freed
  // below.
  if (Windows().cursor == icon) {
    Windows().cursor = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetCursor(SDL_GetDefaultCursor());
  }
  if (i->cursor) SDL_FreeCursor(i->cursor);
  SDL_FreeSurface(i->surface);
  // Leaves the registry before the memory goes, so FindIconObject no longer accepts the handle.
  Windows().icons.erase(i);
  delete i;
  return TRUE;
}

// Cursors and icons are the same kind of object here, so either function frees either one.
BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

HICON ExtractIconA(HINSTANCE, LPCSTR exe_file_name, UINT icon_index) {
  const std::string own = platform::ProgramPath();
  if (!exe_file_name || icon_index != 0 || own.empty()) return nullptr;
  std::string given(exe_file_name);
  std::replace(given.begin(), given.end(), '/', '\\');
  if (given != own) return nullptr;
  return CreateIconFromRgba(platform::kProgramIconSize, platform::kProgramIconSize, platform::kProgramIconRgba, 0, 0);
}
