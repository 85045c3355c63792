// Windows: creation and destruction, visibility, styles, geometry, focus and painting.
#include "platform/win32_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/internal/gl_context.h"
#include "platform/internal/hooks.h"
#include "platform/internal/window_objects.h"
#include "platform/internal/window_x11.h"
#include "platform/win32_debug.h"
#include "platform/win32_error.h"
#include "platform/win32_string.h"

using platform::ApplyGeometry;
using platform::CallWindowProcedure;
using platform::EnsureWindowVideo;
using platform::FindIconObject;
using platform::FindWindowObject;
using platform::LiveWindow;
using platform::LowerAsciiName;
using platform::ReportSdlError;
using platform::SetAppActive;
using platform::WindowClass;
using platform::Windows;

namespace {
// Window titles are ANSI (Windows-1252) text; SDL wants UTF-8.
std::string AnsiToUtf8(const char* text) {
  if (!text || !*text) return std::string();
  // Each conversion runs twice, first to learn the length and then to fill a buffer of that size.
  // With -1 as input length, both counts include the terminator.
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return std::string();
  std::u16string wide(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
  int m = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (m <= 0) return std::string();
  std::string out(static_cast<size_t>(m), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, out.data(), m, nullptr, nullptr);
  // Drops the terminator from the string's own length: a lone 0xE9 gives n = 2 and m = 3, and the
  // result holds two bytes.
  out.resize(static_cast<size_t>(m - 1));
  return out;
}
}  // namespace

namespace platform {
// Created on first use and never deleted, so the state outlives static destructors that may still
// reach it at exit.
WindowLayer& Windows() {
  static WindowLayer* state = new WindowLayer;
  return *state;
}

// Compares addresses without dereferencing hwnd, so a handle whose window is gone can be passed in
// and yields null. It leaves the last error alone; LiveWindow is the variant that sets it.
HWND__* FindWindowObject(HWND hwnd) {
  if (!hwnd) return nullptr;
  for (auto& w : Windows().windows)
    if (w.get() == hwnd) return w.get();
  return nullptr;
}

HWND WindowFromSdlId(uint32_t id) {
  // SDL uses 0 for no window, so it must not match a record whose id was never obtained.
  if (id == 0) return nullptr;
  for (auto& w : Windows().windows)
    if (w->sdl_id == id) return w.get();
  return nullptr;
}

HWND__* LiveWindow(HWND hwnd) {
  HWND__* w = FindWindowObject(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// Call this straight after the failing SDL call, since a later SDL failure replaces the text that
// SDL_GetError returns.
void ReportSdlError(const char* what) {
  OutputDebugStringA((std::string(what) + ": " + SDL_GetError() + "\n").c_str());
}

// May be called repeatedly: once video is running, only the message queue check is repeated. False
// means that video itself could not start; a missing OpenGL library is only reported, so windows
// can still be created without it.
bool EnsureWindowVideo() {
  EnsureMessageQueue();
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  InstallX11ErrorHandlers();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    ReportSdlError("SDL video could not start");
    return false;
  }
  // The game never wants the screen saver while it runs; the window procedure's
  // SC_SCREENSAVE answer has no SDL counterpart, so this is where it is kept.
  SDL_DisableScreenSaver();
  SDL_StartTextInput();
  // Keeps the OpenGL library loaded for the whole run: otherwise destroying the last GL
  // window unloads the driver, and a window made afterwards loads it all again.
  platform::gl::RequestWindowFormat();
  if (SDL_GL_LoadLibrary(nullptr) != 0) {
    // A failed load is tried once more with the default format before it is reported.
    platform::gl::UseDefaultWindowFormat();
    if (SDL_GL_LoadLibrary(nullptr) != 0) ReportSdlError("OpenGL library could not load");
  }
  return true;
}

// Looks the window up on every call, because an earlier message may have destroyed it. A missing
// window or procedure answers 0, which CreateWindowExA takes as consent, not as the -1 that
// cancels creation.
LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param) {
  HWND__* w = FindWindowObject(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, message, w_param, l_param);
}

void SetAppActive(HWND hwnd, bool active) {
  // Focus moves even when the application is already active, so switching between two of its
  // windows updates focus but sends no second WM_ACTIVATEAPP. Deactivating leaves focus as it was.
  if (active) Windows().focus = hwnd;
  if (active == Windows().app_active) return;
  // Stored before the call so that a procedure which activates a window from inside WM_ACTIVATEAPP
  // does not trigger the same message again.
  Windows().app_active = active;
  CallWindowProcedure(hwnd, WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

// Applies a settled request to both the record and the SDL window. The SWP_NO flags are negative:
// a part is changed when its flag is absent. No WM_WINDOWPOSCHANGING is sent from here, so callers
// send it first.
void ApplyGeometry(HWND__* w, const WINDOWPOS& wp) {
  if (!(wp.flags & SWP_NOMOVE)) {
    w->x = wp.x;
    w->y = wp.y;
    if (w->sdl) SDL_SetWindowPosition(w->sdl, wp.x, wp.y);
  }
  if (!(wp.flags & SWP_NOSIZE)) {
    // SDL needs at least one pixel each way, so a request for 0 x -5 becomes 1 x 1.
    int cx = std::max(1, wp.cx);
    int cy = std::max(1, wp.cy);
    // Must run before width and height are overwritten; setting the same size again asks for no
    // repaint.
    if (cx != w->width || cy != w->height) w->invalid = true;
    w->width = cx;
    w->height = cy;
    if (w->sdl) SDL_SetWindowSize(w->sdl, cx, cy);
  }
  if (!(wp.flags & SWP_NOZORDER)) {
    // Of the possible insert positions only these two change anything; another value just
    // reapplies the current topmost state.
    if (wp.hwndInsertAfter == HWND_TOPMOST) w->topmost = true;
    else if (wp.hwndInsertAfter == HWND_NOTOPMOST) w->topmost = false;
    if (w->sdl) SDL_SetWindowAlwaysOnTop(w->sdl, w->topmost ? SDL_TRUE : SDL_FALSE);
  }
  // Comes last so that the window appears with its new position and size already set.
  if (wp.flags & SWP_SHOWWINDOW) ShowWindow(w, SW_SHOW);
  if (wp.flags & SWP_HIDEWINDOW) ShowWindow(w, SW_HIDE);
}

// Takes in geometry that the SDL window already has, so the record is updated without calling SDL.
// The procedure still gets its say through WM_WINDOWPOSCHANGING, and SDL is told only if it
// changed something.
void ReportedGeometry(HWND hwnd, int x, int y, int cx, int cy, UINT flags) {
  HWND__* w = FindWindowObject(hwnd);
  if (!w) return;
  WINDOWPOS wp{hwnd, nullptr, x, y, cx, cy, flags | SWP_NOZORDER};
  CallWindowProcedure(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  // The procedure may have destroyed the window, so the old pointer cannot be used until it is
  // found again.
  w = FindWindowObject(hwnd);
  if (!w) return;
  if (!(flags & SWP_NOMOVE)) {
    w->x = x;
    w->y = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    w->width = std::max(1, cx);
    w->height = std::max(1, cy);
    w->invalid = true;
  }
  // Suppose 640 x 300 is reported and the procedure corrects it to 640 x 480: the record first
  // takes 300, then ApplyGeometry stores 480 and resizes the SDL window. An untouched request
  // skips this step.
  if (wp.flags != (flags | SWP_NOZORDER) || wp.x != x || wp.y != y || wp.cx != cx || wp.cy != cy) {
    // A geometry report must not show or hide the window, even if the procedure set those flags.
    wp.flags &= ~static_cast<UINT>(SWP_SHOWWINDOW | SWP_HIDEWINDOW);
    ApplyGeometry(w, wp);
  }
}
}  // namespace platform

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  if (const platform::hooks::Window* hooks = platform::hooks::g_window) {
    // A nonzero value from the hook makes creation fail with that error before anything has been
    // allocated.
    if (DWORD error = hooks->take_window_failure()) {
      SetLastError(error);
      return nullptr;
    }
  }
  // The IS_INTRESOURCE test must come before LowerAsciiName, which needs a real string. The count
  // test also ensures that the later classes[...] finds an entry instead of inserting an empty
  // one.
  if (!class_name || IS_INTRESOURCE(class_name) || !Windows().classes.count(LowerAsciiName(class_name))) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if (parent && !LiveWindow(parent)) return nullptr;
  if (!EnsureWindowVideo()) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  const WindowClass& c = Windows().classes[LowerAsciiName(class_name)];

  bool popup = (style & (WS_POPUP | WS_CHILD)) != 0;
  int sx = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x;
  // A default x makes y irrelevant, and a default width does the same to height: a default width
  // with height 200 gives 640 x 480 for an ordinary window.
  int sy = (x == CW_USEDEFAULT || y == CW_USEDEFAULT) ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y;
  // CW_USEDEFAULT gives pop-up and child windows no size; SDL needs at least one pixel.
  int cx = width == CW_USEDEFAULT ? (popup ? 1 : 640) : std::max(1, width);
  int cy = (width == CW_USEDEFAULT || height == CW_USEDEFAULT) ? (popup ? 1 : 480) : std::max(1, height);

  // Starts hidden, so nothing appears until WM_CREATE has succeeded and ShowWindow runs.
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
  // WS_CAPTION is made of two bits, so the whole mask is compared; a style with only one of them
  // stays borderless.
  if ((style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
  if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  if (ex_style & WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_SKIP_TASKBAR;
  if (ex_style & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  std::string title = AnsiToUtf8(window_name);
  SDL_Window* sdl = SDL_CreateWindow(title.c_str(), sx, sy, cx, cy, flags);
  if (!sdl) {
    // A driver without the depth and stencil asked for still draws with its default format.
    platform::gl::UseDefaultWindowFormat();
    sdl = SDL_CreateWindow(title.c_str(), sx, sy, cx, cy, flags);
  }
  if (!sdl) {
    // Without OpenGL the window still exists; drawing then reports its own failure.
    ReportSdlError("SDL window with OpenGL failed");
    sdl = SDL_CreateWindow(title.c_str(), sx, sy, cx, cy, flags & ~static_cast<Uint32>(SDL_WINDOW_OPENGL));
  }
  if (!sdl) {
    ReportSdlError("SDL window failed");
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  platform::WatchX11Display(sdl);

  auto owned = std::make_unique<HWND__>();
  // Stays valid after the unique_ptr moves into the list, because the record itself does not move.
  HWND__* w = owned.get();
  w->sdl = sdl;
  w->sdl_id = SDL_GetWindowID(sdl);
  w->class_key = LowerAsciiName(class_name);
  w->proc = c.wc.lpfnWndProc;
  // WS_VISIBLE is kept out of style; the visible field holds that state, and GetWindowLongA merges
  // it back in.
  w->style = style & ~static_cast<DWORD>(WS_VISIBLE);
  w->ex_style = ex_style;
  w->parent = parent;
  w->menu = menu;
  w->instance = instance;
  w->topmost = (ex_style & WS_EX_TOPMOST) != 0;
  // Read back from SDL, since a default position was left to the system and the granted size may
  // differ from the one requested.
  SDL_GetWindowPosition(sdl, &w->x, &w->y);
  SDL_GetWindowSize(sdl, &w->width, &w->height);
  if (HICON__* icon = FindIconObject(c.wc.hIcon)) SDL_SetWindowIcon(sdl, icon->surface);
  // Must precede WM_CREATE: CallWindowProcedure finds windows through this list and would
  // otherwise skip the procedure.
  Windows().windows.push_back(std::move(owned));

  // Carries the caller's original values, so the procedure can see CW_USEDEFAULT here instead of
  // the resolved size.
  CREATESTRUCTA cs{param,       instance,   menu,    parent, cy, cx, y, x, static_cast<LONG>(style),
                   window_name, class_name, ex_style};
  // -1 refuses the window. It then goes through the normal teardown, including WM_DESTROY, and the
  // error is set afterwards so that teardown cannot overwrite it.
  if (CallWindowProcedure(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(w);
    SetLastError(ERROR_INVALID_FUNCTION);
    return nullptr;
  }
  if (style & WS_VISIBLE) ShowWindow(w, SW_SHOW);
  return w;
}

BOOL DestroyWindow(HWND hwnd) {
  HWND__* w = LiveWindow(hwnd);
  if (!w) return FALSE;
  // Stops recursion when the procedure calls DestroyWindow again while handling WM_DESTROY.
  if (w->destroying) return TRUE;
  w->destroying = true;
  if (w->visible && w->sdl) SDL_HideWindow(w->sdl);
  w->visible = false;
  // Sent while the window is still listed, so the procedure can go on using the handle.
  CallWindowProcedure(hwnd, WM_DESTROY, 0, 0);
  // Children go after their parent has heard WM_DESTROY, as on Windows.
  std::vector<HWND> children;
  // Handles are collected first because each nested DestroyWindow erases from this list, which
  // would invalidate the loop. A child destroyed in the meantime simply fails its lookup.
  for (auto& other : Windows().windows)
    if (other->parent == hwnd) children.push_back(other.get());
  for (HWND child : children) DestroyWindow(child);
  {
    // posted is changed under queue_mutex. Removing the window's pending messages keeps them from
    // being delivered to a dead handle.
    std::lock_guard<std::mutex> lock(Windows().queue_mutex);
    Windows().posted.erase(
        std::remove_if(Windows().posted.begin(), Windows().posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
        Windows().posted.end());
  }
  if (Windows().focus == hwnd) Windows().focus = nullptr;
  if (w->sdl) SDL_DestroyWindow(w->sdl);
  // Frees the record, so w must not be used after this; the SDL window has to be destroyed before
  // it.
  Windows().windows.erase(std::remove_if(Windows().windows.begin(), Windows().windows.end(),
                                         [&](const auto& p) { return p.get() == hwnd; }),
                          Windows().windows.end());
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FindWindowObject(hwnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd) {
  HWND__* w = FindWindowObject(hwnd);
  return w && w->visible ? TRUE : FALSE;
}

// Returns whether the window was visible before the call, not whether the call worked: showing a
// hidden window returns FALSE.
BOOL ShowWindow(HWND hwnd, int command) {
  HWND__* w = LiveWindow(hwnd);
  if (!w) return FALSE;
  BOOL was_visible = w->visible ? TRUE : FALSE;
  if (command == SW_HIDE) {
    if (w->visible) SDL_HideWindow(w->sdl);
    w->visible = false;
    return was_visible;
  }
  if (!w->visible) {
    SDL_ShowWindow(w->sdl);
    // A window that was made full screen while hidden becomes full screen now.
    platform::CoverDisplayIfFullScreen(w->sdl);
    w->visible = true;
    // Marks the contents as needing a paint, so the next UpdateWindow sends WM_PAINT.
    w->invalid = true;
  }
  // Showing a window activates it, as on Windows; SDL's focus events follow later, if the
  // window manager grants the focus at all.
  switch (command) {
    // These commands show or minimise without activating, so focus and the active state stay
    // untouched.
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE: break;
    default: SetAppActive(hwnd, true); break;
  }
  switch (command) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: SDL_MinimizeWindow(w->sdl); break;
    case SW_SHOWMAXIMIZED: SDL_MaximizeWindow(w->sdl); break;
    case SW_RESTORE: SDL_RestoreWindow(w->sdl); break;
    default: break;
  }
  return was_visible;
}

BOOL UpdateWindow(HWND hwnd) {
  HWND__* w = LiveWindow(hwnd);
  if (!w) return FALSE;
  // Paints at once through the procedure, skipping the queue. invalid is not cleared here; until
  // something such as ValidateRect clears it, another call paints again.
  if (w->visible && w->invalid) CallWindowProcedure(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  HWND__* w = LiveWindow(hwnd);
  if (!w) return 0;
  LONG old = 0;
  DWORD v = static_cast<DWORD>(value);
  switch (index) {
    case GWL_STYLE:
      // The old style reports visibility from the visible field. WS_VISIBLE in the new value is
      // ignored, so changing the style neither shows nor hides the window.
      old = static_cast<LONG>(w->style | (w->visible ? WS_VISIBLE : 0u));
      w->style = v & ~static_cast<DWORD>(WS_VISIBLE);
      SDL_SetWindowBordered(w->sdl, (w->style & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);
      SDL_SetWindowResizable(w->sdl, (w->style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
      return old;
    case GWL_EXSTYLE:
      old = static_cast<LONG>(w->ex_style);
      w->ex_style = v;
      w->topmost = (v & WS_EX_TOPMOST) != 0;
      SDL_SetWindowAlwaysOnTop(w->sdl, w->topmost ? SDL_TRUE : SDL_FALSE);
      return old;
    case GWL_USERDATA:
      old = w->user_data;
      w->user_data = value;
      return old;
    default:
      // GWL_WNDPROC cannot travel in 32 bits on this system.
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

// 0 can be a genuine value or a failure; the last error is set only for a bad handle or an
// unsupported index.
LONG GetWindowLongA(HWND hwnd, int index) {
  HWND__* w = LiveWindow(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style | (w->visible ? WS_VISIBLE : 0u));
    case GWL_EXSTYLE: return static_cast<LONG>(w->ex_style | (w->topmost ? WS_EX_TOPMOST : 0u));
    case GWL_USERDATA: return w->user_data;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

HMENU GetMenu(HWND hwnd) {
  HWND__* w = LiveWindow(hwnd);
  return w ? w->menu : nullptr;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD, BOOL, DWORD) {
  // The window manager draws the frame outside SDL's window: outer size = client size.
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
  HWND__* w = LiveWindow(hwnd);
  if (!w) return FALSE;
  WINDOWPOS wp{hwnd, insert_after, x, y, cx, cy, flags};
  // Parts the caller leaves alone are filled with the current geometry, so the procedure sees real
  // values instead of ignored arguments.
  if (flags & SWP_NOMOVE) {
    wp.x = w->x;
    wp.y = w->y;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = w->width;
    wp.cy = w->height;
  }
  // The procedure may edit wp, and the edited request is what gets applied. It may also destroy
  // the window, hence the second lookup.
  CallWindowProcedure(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  w = FindWindowObject(hwnd);
  if (!w) return FALSE;
  ApplyGeometry(w, wp);
  return TRUE;
}

// Built from the stored geometry without asking SDL: a window at 100,50 sized 640 x 480 gives 100,
// 50, 740, 530.
BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  HWND__* w = LiveWindow(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{w->x, w->y, w->x + w->width, w->y + w->height};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  HWND__* w = LiveWindow(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->width, w->height};
  return TRUE;
}

HWND GetParent(HWND hwnd) {
  HWND__* w = LiveWindow(hwnd);
  return w ? w->parent : nullptr;
}

// Returns the previous focus window, or null if there was none, it has been destroyed, or hwnd is
// invalid. A null hwnd clears the focus record without calling SDL.
HWND SetFocus(HWND hwnd) {
  HWND previous = FindWindowObject(Windows().focus) ? Windows().focus : nullptr;
  if (!hwnd) {
    Windows().focus = nullptr;
    return previous;
  }
  HWND__* w = LiveWindow(hwnd);
  if (!w) return nullptr;
  // Recorded at once, so GetFocus agrees before SDL reports anything; only a visible window also
  // asks SDL for input focus.
  Windows().focus = hwnd;
  if (w->visible) SDL_SetWindowInputFocus(w->sdl);
  return previous;
}

HWND GetFocus() { return FindWindowObject(Windows().focus) ? Windows().focus : nullptr; }

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  HWND__* w = LiveWindow(hwnd);
  if (!w) return FALSE;
  SDL_SetWindowTitle(w->sdl, AnsiToUtf8(text).c_str());
  return TRUE;
}

// The rectangle is ignored because invalid covers the whole window. A null hwnd clears the flag on
// every window.
BOOL ValidateRect(HWND hwnd, const RECT*) {
  if (!hwnd) {
    for (auto& w : Windows().windows) w->invalid = false;
    return TRUE;
  }
  HWND__* w = LiveWindow(hwnd);
  if (!w) return FALSE;
  w->invalid = false;
  return TRUE;
}

// Only sets the flag and sends no paint; a null hwnd marks every window.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
  if (!hwnd) {
    for (auto& w : Windows().windows) w->invalid = true;
    return TRUE;
  }
  HWND__* w = LiveWindow(hwnd);
  if (!w) return FALSE;
  w->invalid = true;
  return TRUE;
}

int GetSystemMetrics(int index) {
  if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
  SDL_DisplayMode mode{};
  // Starts video if needed, so this works before the first window exists. It measures display 0,
  // and a failure gives 0 just as an unsupported index does.
  if (!EnsureWindowVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
  return index == SM_CXSCREEN ? mode.w : mode.h;
}
