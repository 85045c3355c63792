// Test hooks of the window family. Messages are posted with PostMessageA/SendMessageA;
// the Push* calls put SDL-level events into SDL's queue, so they travel the real path: the
// platform's SDL listeners (input, sound) hear them, then the pump turns them into window
// messages at the next PeekMessageA/GetMessageA/WaitMessage.
#pragma once

#include <cstdint>

#include "platform/win32_types.h"

union SDL_Event;

namespace platform_testing {
// The next RegisterClassExA / CreateWindowExA fails with this last error (0 = out of memory).
void FailNextClassRegistration(DWORD error = 0);
void FailNextWindowCreation(DWORD error = 0);

struct WindowState {
  bool exists = false;
  bool visible = false;
  int x = 0;  // position and outer size as the layer holds them
  int y = 0;
  int width = 0;
  int height = 0;
  int sdl_width = 0;  // the SDL window's own size
  int sdl_height = 0;
  DWORD style = 0;  // with WS_VISIBLE when shown
  bool topmost = false;
};
WindowState QueryWindow(HWND hwnd);

// False after SetCursor(NULL), true after SetCursor with a cursor.
bool PointerShown();

void PushSdlEvent(const SDL_Event& event);
// Keys by SDL key code and scan code with SDL modifier bits (KMOD_*).
void PushKey(HWND hwnd, int sdl_keycode, int sdl_scancode, uint16_t modifiers, bool down, bool repeat = false);
void PushText(HWND hwnd, const char* utf8);
void PushMouseMotion(HWND hwnd, int x, int y, int dx = 0, int dy = 0);
void PushMouseButton(HWND hwnd, int sdl_button, bool down, int x, int y);
void PushMouseWheel(HWND hwnd, int steps);
void PushFocus(HWND hwnd, bool gained);
void PushCloseButton(HWND hwnd);
// What the window manager reports after the user dragged or resized the window.
void PushUserMove(HWND hwnd, int x, int y);
void PushUserResize(HWND hwnd, int width, int height);
void PushWindowEvent(HWND hwnd, int sdl_window_event, int data1, int data2);
}  // namespace platform_testing
