// Inside the window family: the objects behind HWND and HICON and the family's state, shared
// by its files (classes, windows, messages, the translation of the window system's events,
// icons), the SDL accessor and the testing library.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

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
struct WindowClass {
  WNDCLASSEXA wc{};
  std::string name;
  ATOM atom = 0;
};

// Windows are created and used on the main thread; only the posted-message queue is
// shared with other threads. The state is never destroyed: singletons release their
// windows, icons and cursors after every ordinary static has gone.
struct WindowLayer {
  std::map<std::string, WindowClass> classes;  // by lower-case name
  ATOM next_atom = 0xC000;
  std::vector<std::unique_ptr<HWND__>> windows;
  std::set<HICON__*> icons;
  HWND focus = nullptr;
  bool app_active = false;

  HCURSOR cursor = nullptr;
  bool pointer_shown = true;

  std::mutex queue_mutex;
  std::deque<MSG> posted;
  bool quit_posted = false;
  int quit_code = 0;
  POINT last_mouse{0, 0};  // screen coordinates of the last mouse event

  // The last key press was a system key (Alt held): SDL's text for it is not typed text.
  bool sys_key_down = false;
};
WindowLayer& Windows();

// Null unless hwnd is a live window of this layer.
HWND__* FindWindowObject(HWND hwnd);
HWND WindowFromSdlId(uint32_t id);
// The same, with ERROR_INVALID_WINDOW_HANDLE as the last error when hwnd is none.
HWND__* LiveWindow(HWND hwnd);
// The window procedure's answer; 0 for a window that is gone.
LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param);
// Queues a posted message, stamped with the time and the last mouse position.
void PostToQueue(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param);
// Starts SDL's video (and the message queue) on first use; false when it cannot.
bool EnsureWindowVideo();
// Applies an answered WM_WINDOWPOSCHANGING to the window and to its SDL window.
void ApplyGeometry(HWND__* w, const WINDOWPOS& wp);
// A position or size that SDL reports (the user dragged the window, the window manager
// resized it) goes through WM_WINDOWPOSCHANGING like any other change, so the window
// procedure may put it back.
void ReportedGeometry(HWND hwnd, int x, int y, int cx, int cy, UINT flags);
// The application gains or loses the activation: WM_ACTIVATEAPP when that changes.
void SetAppActive(HWND hwnd, bool active);
// Class names ignore case, in ASCII.
std::string LowerAsciiName(const char* name);
// What SDL says went wrong, to the debugger output.
void ReportSdlError(const char* what);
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
