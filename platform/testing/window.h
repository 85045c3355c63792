// Test hooks of the window family. Messages are posted with PostMessageA/SendMessageA; the
// Push* calls put what the window system would report (keys, text, the mouse, focus, the
// user's moves) into the system's queue, so they travel the real path: the layer's input
// and cursor tracking hear them, then the pump turns them into window messages at the next
// PeekMessageA/GetMessageA/WaitMessage.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32_types.h"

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
  int system_width = 0;  // the size the window system gives the window
  int system_height = 0;
  bool system_shown = false;  // shown by the window system, not only flagged visible
  bool takes_opengl = false;  // the window system window can be drawn in with OpenGL
  DWORD style = 0;            // with WS_VISIBLE when shown
  bool topmost = false;
};
WindowState QueryWindow(HWND hwnd);

// False after SetCursor(NULL), true after SetCursor with a cursor.
bool PointerShown();

// An icon or cursor made of 32-bit pixels (rows top to bottom, bytes red, green, blue,
// alpha), the way the layer makes its own; the hot spot counts when it is used as a cursor.
// Null when the size is not positive.
HICON MakeIcon(int width, int height, const uint8_t* rgba, int hot_x, int hot_y);

struct IconImage {
  bool exists = false;
  int width = 0;
  int height = 0;
  int hot_x = 0;
  int hot_y = 0;
  std::vector<uint8_t> rgba;  // as MakeIcon takes it
};
IconImage QueryIcon(HICON icon);

// The X11 display connection (a Display*) and window id behind hwnd while the video driver is
// X11, for tests that ask the X server themselves; false under any other driver.
bool X11WindowOf(HWND hwnd, void** display, unsigned long* window);

// Keys by DirectInput code (DIK_*), that is by their place on the keyboard; they type what
// they type on a US layout unless layout_character names what the key types on the layout
// in use. Shift, Ctrl, Alt and the Windows keys count as held from their press to their
// release on the same window, as on a keyboard (a new window starts with none held). False
// when the code names no key.
struct KeyOptions {
  bool repeat = false;            // an auto-repeat of a held key
  char32_t layout_character = 0;  // what the key types; 0: the US layout's
};
bool PushKey(HWND hwnd, BYTE dik, bool down, KeyOptions options = {});
void PushText(HWND hwnd, const char* utf8);
void PushMouseMotion(HWND hwnd, int x, int y, int dx = 0, int dy = 0);
// Buttons by virtual key: VK_LBUTTON, VK_RBUTTON or VK_MBUTTON.
void PushMouseButton(HWND hwnd, int vk_button, bool down, int x, int y);
// Wheel notches, positive away from the user.
void PushMouseWheel(HWND hwnd, int notches);
void PushFocus(HWND hwnd, bool gained);
void PushCloseButton(HWND hwnd);
// The window system asks for the window's picture again (part of it was covered).
void PushExposed(HWND hwnd);
// What the window manager reports after the user dragged or resized the window.
void PushUserMove(HWND hwnd, int x, int y);
void PushUserResize(HWND hwnd, int width, int height);
}  // namespace platform_testing
