// Inside the window family: the objects behind HWND and HICON, shared by the window code,
// the SDL accessor and the test hooks. Nothing outside the platform layer includes this.
#pragma once

#include <string>

#include "platform/win32_window.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Cursor;

struct HWND__ {
  SDL_Window* sdl = nullptr;
  uint32_t sdl_id = 0;
  std::string class_key;  // lower-case class name
  WNDPROC proc = nullptr;
  DWORD style = 0;  // without WS_VISIBLE, which follows `visible`
  DWORD ex_style = 0;
  HWND parent = nullptr;
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  LONG user_data = 0;
  bool visible = false;
  bool invalid = false;  // needs a WM_PAINT
  bool destroying = false;
  bool topmost = false;
  // Position and outer size as this layer holds them (SDL's outer size is the client size).
  int x = 0;
  int y = 0;
  int width = 1;
  int height = 1;
  // A size that the window manager imposed and the window procedure refused once; when it
  // comes again it is accepted, so the two never trade resizes forever.
  int refused_width = -1;
  int refused_height = -1;
};

struct HICON__ {
  SDL_Surface* surface = nullptr;
  SDL_Cursor* cursor = nullptr;  // made when first used as a cursor
  int hot_x = 0;
  int hot_y = 0;
};

namespace platform {
// Null unless hwnd is a live window of this layer.
HWND__* FindWindowObject(HWND hwnd);
HWND WindowFromSdlId(uint32_t id);
// Makes sure SDL's event queue exists and the quit signals are caught.
void EnsureMessageQueue();
// The pointer as the layer last set it: shown or hidden, and the cursor in use.
bool PointerShown();
// Null unless icon is a live icon or cursor of this layer.
HICON__* FindIconObject(HICON icon);

// Builds an icon or cursor from 32-bit pixels, rows top to bottom, bytes red, green,
// blue, alpha. The hot spot matters only when the handle is used as a cursor. Null when
// the size is not positive.
HICON CreateIconFromRgba(int width, int height, const uint8_t* rgba, int hot_x, int hot_y);
}  // namespace platform
