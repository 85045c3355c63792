#include "platform/win32_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/internal/hooks.h"
#include "platform/internal/program_icon.h"
#include "platform/internal/sdl_events.h"
#include "platform/internal/window_objects.h"
#include "platform/internal/window_x11.h"
#include "platform/win32_debug.h"
#include "platform/win32_error.h"
#include "platform/win32_process.h"
#include "platform/win32_string.h"
#include "platform/win32_time.h"

namespace {

struct WindowClass {
  WNDCLASSEXA wc{};
  std::string name;
  ATOM atom = 0;
};

struct HBRUSH__ {
  int index;
};
HBRUSH__ g_stock_brushes[] = {{WHITE_BRUSH}, {LTGRAY_BRUSH}, {GRAY_BRUSH},
                              {DKGRAY_BRUSH}, {BLACK_BRUSH}, {NULL_BRUSH}};

// Windows are created and used on the main thread; only the posted-message queue is
// shared with other threads. The state is never destroyed: singletons release their
// windows, icons and cursors after every ordinary static has gone.
struct LayerState {
  std::map<std::string, WindowClass> classes;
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

// SDL would turn SIGINT and SIGTERM into SDL_QUIT, which follows a window close as well;
// the layer catches them itself (win32_process), so SDL must leave them alone.
const bool g_sdl_signals_off = SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1") == SDL_TRUE;

LayerState& L() {
  static LayerState* state = new LayerState;
  return *state;
}

std::string LowerAscii(const char* s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Window titles are ANSI (Windows-1252) text; SDL wants UTF-8.
std::string AnsiToUtf8(const char* text) {
  if (!text || !*text) return std::string();
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return std::string();
  std::u16string wide(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
  int m = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (m <= 0) return std::string();
  std::string out(static_cast<size_t>(m), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, out.data(), m, nullptr, nullptr);
  out.resize(static_cast<size_t>(m - 1));
  return out;
}

void ReportSdlError(const char* what) {
  OutputDebugStringA((std::string(what) + ": " + SDL_GetError() + "\n").c_str());
}

HWND__* Window(HWND hwnd) {
  HWND__* w = platform::FindWindowObject(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

HICON__* Icon(HICON icon) { return platform::FindIconObject(icon); }

bool EnsureVideo() {
  platform::EnsureMessageQueue();
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  platform::InstallX11ErrorHandlers();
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
  if (SDL_GL_LoadLibrary(nullptr) != 0)
    ReportSdlError("OpenGL library could not load");
  return true;
}

LRESULT CallProc(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param) {
  HWND__* w = platform::FindWindowObject(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, message, w_param, l_param);
}

void PostToQueue(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = w_param;
  m.lParam = l_param;
  m.time = GetTickCount();
  std::lock_guard<std::mutex> lock(L().queue_mutex);
  m.pt = L().last_mouse;
  // Like the system, keep only the newest of consecutive mouse moves.
  if (message == WM_MOUSEMOVE && !L().posted.empty() && L().posted.back().message == WM_MOUSEMOVE &&
      L().posted.back().hwnd == hwnd) {
    L().posted.back() = m;
    return;
  }
  L().posted.push_back(m);
}

void ApplyGeometry(HWND__* w, const WINDOWPOS& wp) {
  if (!(wp.flags & SWP_NOMOVE)) {
    w->x = wp.x;
    w->y = wp.y;
    if (w->sdl) SDL_SetWindowPosition(w->sdl, wp.x, wp.y);
  }
  if (!(wp.flags & SWP_NOSIZE)) {
    int cx = std::max(1, wp.cx);
    int cy = std::max(1, wp.cy);
    if (cx != w->width || cy != w->height) w->invalid = true;
    w->width = cx;
    w->height = cy;
    if (w->sdl) SDL_SetWindowSize(w->sdl, cx, cy);
  }
  if (!(wp.flags & SWP_NOZORDER)) {
    if (wp.hwndInsertAfter == HWND_TOPMOST) w->topmost = true;
    else if (wp.hwndInsertAfter == HWND_NOTOPMOST) w->topmost = false;
    if (w->sdl) SDL_SetWindowAlwaysOnTop(w->sdl, w->topmost ? SDL_TRUE : SDL_FALSE);
  }
  if (wp.flags & SWP_SHOWWINDOW) ShowWindow(w, SW_SHOW);
  if (wp.flags & SWP_HIDEWINDOW) ShowWindow(w, SW_HIDE);
}

// A position or size that SDL reports (the user dragged the window, the window manager
// resized it) goes through WM_WINDOWPOSCHANGING like any other change, so the window
// procedure may put it back.
void ReportedGeometry(HWND hwnd, int x, int y, int cx, int cy, UINT flags) {
  HWND__* w = platform::FindWindowObject(hwnd);
  if (!w) return;
  WINDOWPOS wp{hwnd, nullptr, x, y, cx, cy, flags | SWP_NOZORDER};
  CallProc(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  w = platform::FindWindowObject(hwnd);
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
  if (wp.flags != (flags | SWP_NOZORDER) || wp.x != x || wp.y != y || wp.cx != cx || wp.cy != cy) {
    wp.flags &= ~static_cast<UINT>(SWP_SHOWWINDOW | SWP_HIDEWINDOW);
    ApplyGeometry(w, wp);
  }
}

// Windows virtual-key code of an SDL key; 0 for keys that have none.
int VirtualKeyOf(const SDL_Keysym& k, bool* extended) {
  *extended = false;
  SDL_Keycode sym = k.sym;
  if (sym >= 'a' && sym <= 'z') return static_cast<int>(sym - 'a' + 'A');
  if (sym >= '0' && sym <= '9') return static_cast<int>(sym);
  switch (sym) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_CLEAR: return VK_CLEAR;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_F1: return VK_F1;
    case SDLK_F2: return VK_F2;
    case SDLK_F3: return VK_F3;
    case SDLK_F4: return VK_F4;
    case SDLK_F5: return VK_F5;
    case SDLK_F6: return VK_F6;
    case SDLK_F7: return VK_F7;
    case SDLK_F8: return VK_F8;
    case SDLK_F9: return VK_F9;
    case SDLK_F10: return VK_F10;
    case SDLK_F11: return VK_F11;
    case SDLK_F12: return VK_F12;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: return VK_CONTROL;
    case SDLK_LALT: return VK_MENU;
    case SDLK_LGUI: *extended = true; return VK_LWIN;
    case SDLK_RGUI: *extended = true; return VK_RWIN;
    case SDLK_APPLICATION: *extended = true; return VK_APPS;
    case SDLK_NUMLOCKCLEAR: *extended = true; return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_1: return VK_NUMPAD1;
    case SDLK_KP_2: return VK_NUMPAD2;
    case SDLK_KP_3: return VK_NUMPAD3;
    case SDLK_KP_4: return VK_NUMPAD4;
    case SDLK_KP_5: return VK_NUMPAD5;
    case SDLK_KP_6: return VK_NUMPAD6;
    case SDLK_KP_7: return VK_NUMPAD7;
    case SDLK_KP_8: return VK_NUMPAD8;
    case SDLK_KP_9: return VK_NUMPAD9;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    default: break;
  }
  *extended = true;
  switch (sym) {
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_RALT: return VK_MENU;
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    default: break;
  }
  *extended = false;
  // Punctuation and the letter and digit keys of layouts whose keys are not Latin: by
  // position on a US keyboard, as the system does for the OEM keys.
  SDL_Scancode sc = k.scancode;
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    default: return 0;
  }
}

// The window an SDL event belongs to: its own window, else the focus, else the first one.
HWND TargetOf(uint32_t window_id) {
  if (HWND h = platform::WindowFromSdlId(window_id)) return h;
  if (platform::FindWindowObject(L().focus)) return L().focus;
  return L().windows.empty() ? nullptr : L().windows.front().get();
}

WPARAM MouseKeyState(uint32_t buttons) {
  WPARAM w = 0;
  if (buttons & SDL_BUTTON_LMASK) w |= 0x0001;
  if (buttons & SDL_BUTTON_RMASK) w |= 0x0002;
  if (buttons & SDL_BUTTON_MMASK) w |= 0x0010;
  return w;
}

LPARAM PointParam(int x, int y) { return static_cast<LPARAM>(MAKELONG(x, y)); }

void NoteMouse(HWND hwnd, int x, int y) {
  HWND__* w = platform::FindWindowObject(hwnd);
  std::lock_guard<std::mutex> lock(L().queue_mutex);
  L().last_mouse = POINT{x + (w ? w->x : 0), y + (w ? w->y : 0)};
}

void SetActive(HWND hwnd, bool active) {
  if (active) L().focus = hwnd;
  if (active == L().app_active) return;
  L().app_active = active;
  CallProc(hwnd, WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

void TranslateKey(const SDL_KeyboardEvent& e) {
  HWND hwnd = TargetOf(e.windowID);
  if (!hwnd) return;
  bool extended = false;
  int vk = VirtualKeyOf(e.keysym, &extended);
  if (vk == 0) return;
  bool down = e.type == SDL_KEYDOWN;
  uint16_t mod = e.keysym.mod;
  // Alt makes a system key unless Ctrl is held too (Ctrl+Alt is AltGr); F10 is always one.
  bool alt = (mod & KMOD_ALT) && !(mod & KMOD_CTRL);
  bool sys = alt || vk == VK_F10 || (vk == VK_MENU && !(mod & KMOD_CTRL));
  LPARAM lp = 1;
  if (extended) lp |= KF_EXTENDED_BIT;
  if (alt || vk == VK_MENU) lp |= KF_ALTDOWN_BIT;
  if (!down || e.repeat) lp |= KF_REPEAT_BIT;
  if (!down) lp |= KF_UP_BIT;
  UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  if (down) L().sys_key_down = sys && vk != VK_MENU;
  PostToQueue(hwnd, message, static_cast<WPARAM>(vk), lp);
}

void TranslateText(const SDL_TextInputEvent& e) {
  HWND hwnd = TargetOf(e.windowID);
  if (!hwnd || L().sys_key_down) return;
  size_t n = strnlen(e.text, sizeof e.text);
  if (n == 0) return;
  std::u16string units(n, u'\0');
  int got = MultiByteToWideChar(CP_UTF8, 0, e.text, static_cast<int>(n), units.data(), static_cast<int>(n));
  for (int i = 0; i < got; ++i) PostToQueue(hwnd, WM_CHAR, units[static_cast<size_t>(i)], 1);
}

void TranslateWindowEvent(const SDL_WindowEvent& e) {
  HWND hwnd = platform::WindowFromSdlId(e.windowID);
  HWND__* w = platform::FindWindowObject(hwnd);
  if (!w) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: SetActive(hwnd, true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: SetActive(hwnd, false); break;
    case SDL_WINDOWEVENT_CLOSE: CallProc(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case SDL_WINDOWEVENT_EXPOSED: w->invalid = true; break;
    case SDL_WINDOWEVENT_ENTER: CallProc(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), HTCLIENT); break;
    case SDL_WINDOWEVENT_MOVED:
      if (e.data1 != w->x || e.data2 != w->y)
        ReportedGeometry(hwnd, e.data1, e.data2, w->width, w->height, SWP_NOSIZE);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (e.data1 == w->width && e.data2 == w->height) break;
      if (e.data1 == w->refused_width && e.data2 == w->refused_height) {
        w->width = e.data1;
        w->height = e.data2;
        w->invalid = true;
        break;
      }
      ReportedGeometry(hwnd, w->x, w->y, e.data1, e.data2, SWP_NOMOVE);
      if ((w = platform::FindWindowObject(hwnd)) && (w->width != e.data1 || w->height != e.data2)) {
        w->refused_width = e.data1;
        w->refused_height = e.data2;
      }
      break;
    default: break;
  }
}

void TranslateMouseButton(const SDL_MouseButtonEvent& e) {
  HWND hwnd = TargetOf(e.windowID);
  if (!hwnd) return;
  bool down = e.type == SDL_MOUSEBUTTONDOWN;
  UINT message;
  switch (e.button) {
    case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    default: return;
  }
  NoteMouse(hwnd, e.x, e.y);
  CallProc(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELONG(HTCLIENT, message));
  PostToQueue(hwnd, message, MouseKeyState(SDL_GetMouseState(nullptr, nullptr)), PointParam(e.x, e.y));
}

void Translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(e.key); break;
    case SDL_TEXTINPUT: TranslateText(e.text); break;
    case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); break;
    case SDL_MOUSEMOTION: {
      HWND hwnd = TargetOf(e.motion.windowID);
      if (!hwnd) break;
      NoteMouse(hwnd, e.motion.x, e.motion.y);
      CallProc(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELONG(HTCLIENT, WM_MOUSEMOVE));
      PostToQueue(hwnd, WM_MOUSEMOVE, MouseKeyState(e.motion.state), PointParam(e.motion.x, e.motion.y));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateMouseButton(e.button); break;
    case SDL_MOUSEWHEEL: {
      HWND hwnd = TargetOf(e.wheel.windowID);
      if (!hwnd) break;
      int delta = e.wheel.y * WHEEL_DELTA;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
      PostToQueue(hwnd, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(delta)) << 16,
                  PointParam(L().last_mouse.x, L().last_mouse.y));
      break;
    }
    // SDL_QUIT follows the close of the last window, which already came as SC_CLOSE; the
    // quit signals are caught by the layer itself.
    default: break;
  }
}

// Takes in everything SDL has: every event goes to the platform's listeners first (input
// and sound read the keyboard, mouse and focus there), then becomes window messages.
void PumpSdl() {
  platform::EnsureMessageQueue();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    platform::DispatchSdlEvent(e);
    Translate(e);
  }
  if (platform::TakeQuitSignal()) PostQuitMessage(0);
  // Without its display the program cannot go on, but it can still end normally and save.
  if (platform::TakeX11DisplayLoss()) PostQuitMessage(0);
}

bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  if (hwnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
    if (m.hwnd != nullptr) return false;
  } else if (hwnd && m.hwnd != hwnd) {
    return false;
  }
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

bool InRange(UINT message, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (message >= lo && message <= hi); }

bool TakeMessage(LPMSG msg, HWND hwnd, UINT lo, UINT hi, bool remove) {
  {
    std::lock_guard<std::mutex> lock(L().queue_mutex);
    for (auto it = L().posted.begin(); it != L().posted.end(); ++it) {
      if (!Matches(*it, hwnd, lo, hi)) continue;
      *msg = *it;
      if (remove) L().posted.erase(it);
      return true;
    }
    if (L().quit_posted && InRange(WM_QUIT, lo, hi)) {
      *msg = MSG{};
      msg->message = WM_QUIT;
      msg->wParam = static_cast<WPARAM>(L().quit_code);
      msg->time = GetTickCount();
      msg->pt = L().last_mouse;
      if (remove) L().quit_posted = false;
      return true;
    }
  }
  if (!InRange(WM_PAINT, lo, hi)) return false;
  for (auto& w : L().windows) {
    if (!w->visible || !w->invalid || (hwnd && hwnd != w.get())) continue;
    *msg = MSG{};
    msg->hwnd = w.get();
    msg->message = WM_PAINT;
    msg->time = GetTickCount();
    return true;  // stays until the window is validated
  }
  return false;
}

bool AnythingWaits() {
  std::lock_guard<std::mutex> lock(L().queue_mutex);
  if (!L().posted.empty() || L().quit_posted) return true;
  for (auto& w : L().windows)
    if (w->visible && w->invalid) return true;
  return false;
}

}  // namespace

namespace platform {
HWND__* FindWindowObject(HWND hwnd) {
  if (!hwnd) return nullptr;
  for (auto& w : L().windows)
    if (w.get() == hwnd) return w.get();
  return nullptr;
}

HWND WindowFromSdlId(uint32_t id) {
  if (id == 0) return nullptr;
  for (auto& w : L().windows)
    if (w->sdl_id == id) return w.get();
  return nullptr;
}

void EnsureMessageQueue() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  (void)g_sdl_signals_off;
  InstallQuitSignalHandlers();
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
    ReportSdlError("SDL events could not start");
}

bool PointerShown() { return L().pointer_shown; }

HICON__* FindIconObject(HICON icon) { return L().icons.count(icon) ? icon : nullptr; }

HICON CreateIconFromRgba(int width, int height, const uint8_t* rgba, int hot_x, int hot_y) {
  if (width <= 0 || height <= 0 || !rgba) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  for (int row = 0; row < height; ++row)
    std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(row) * static_cast<size_t>(s->pitch),
                rgba + static_cast<size_t>(row) * static_cast<size_t>(width) * 4u, static_cast<size_t>(width) * 4u);
  auto* icon = new HICON__;
  icon->surface = s;
  icon->hot_x = hot_x;
  icon->hot_y = hot_y;
  L().icons.insert(icon);
  return icon;
}
}  // namespace platform

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (const platform::hooks::Window* hooks = platform::hooks::g_window) {
    if (DWORD error = hooks->take_class_failure()) {
      SetLastError(error);
      return 0;
    }
  }
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpfnWndProc || !wc->lpszClassName ||
      IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string key = LowerAscii(wc->lpszClassName);
  if (L().classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  WindowClass& c = L().classes[key];
  c.wc = *wc;
  c.name = wc->lpszClassName;
  c.wc.lpszClassName = c.name.c_str();
  c.wc.lpszMenuName = nullptr;
  c.atom = L().next_atom++;
  return c.atom;
}

BOOL UnregisterClassA(LPCSTR class_name, HINSTANCE) {
  if (!class_name || IS_INTRESOURCE(class_name) || !L().classes.count(LowerAscii(class_name))) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  std::string key = LowerAscii(class_name);
  for (auto& w : L().windows)
    if (w->class_key == key) {
      SetLastError(ERROR_BUSY);
      return FALSE;
    }
  L().classes.erase(key);
  return TRUE;
}

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  if (const platform::hooks::Window* hooks = platform::hooks::g_window) {
    if (DWORD error = hooks->take_window_failure()) {
      SetLastError(error);
      return nullptr;
    }
  }
  if (!class_name || IS_INTRESOURCE(class_name) || !L().classes.count(LowerAscii(class_name))) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if (parent && !Window(parent)) return nullptr;
  if (!EnsureVideo()) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  const WindowClass& c = L().classes[LowerAscii(class_name)];

  bool popup = (style & (WS_POPUP | WS_CHILD)) != 0;
  int sx = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x;
  int sy = (x == CW_USEDEFAULT || y == CW_USEDEFAULT) ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y;
  // CW_USEDEFAULT gives pop-up and child windows no size; SDL needs at least one pixel.
  int cx = width == CW_USEDEFAULT ? (popup ? 1 : 640) : std::max(1, width);
  int cy = (width == CW_USEDEFAULT || height == CW_USEDEFAULT) ? (popup ? 1 : 480) : std::max(1, height);

  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
  if ((style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
  if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  if (ex_style & WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_SKIP_TASKBAR;
  if (ex_style & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  std::string title = AnsiToUtf8(window_name);
  SDL_Window* sdl = SDL_CreateWindow(title.c_str(), sx, sy, cx, cy, flags);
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
  HWND__* w = owned.get();
  w->sdl = sdl;
  w->sdl_id = SDL_GetWindowID(sdl);
  w->class_key = LowerAscii(class_name);
  w->proc = c.wc.lpfnWndProc;
  w->style = style & ~static_cast<DWORD>(WS_VISIBLE);
  w->ex_style = ex_style;
  w->parent = parent;
  w->menu = menu;
  w->instance = instance;
  w->topmost = (ex_style & WS_EX_TOPMOST) != 0;
  SDL_GetWindowPosition(sdl, &w->x, &w->y);
  SDL_GetWindowSize(sdl, &w->width, &w->height);
  if (HICON__* icon = Icon(c.wc.hIcon)) SDL_SetWindowIcon(sdl, icon->surface);
  L().windows.push_back(std::move(owned));

  CREATESTRUCTA cs{param, instance, menu, parent, cy, cx, y, x, static_cast<LONG>(style), window_name, class_name, ex_style};
  if (CallProc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(w);
    SetLastError(ERROR_INVALID_FUNCTION);
    return nullptr;
  }
  if (style & WS_VISIBLE) ShowWindow(w, SW_SHOW);
  return w;
}

BOOL DestroyWindow(HWND hwnd) {
  HWND__* w = Window(hwnd);
  if (!w) return FALSE;
  if (w->destroying) return TRUE;
  w->destroying = true;
  if (w->visible && w->sdl) SDL_HideWindow(w->sdl);
  w->visible = false;
  CallProc(hwnd, WM_DESTROY, 0, 0);
  // Children go after their parent has heard WM_DESTROY, as on Windows.
  std::vector<HWND> children;
  for (auto& other : L().windows)
    if (other->parent == hwnd) children.push_back(other.get());
  for (HWND child : children) DestroyWindow(child);
  {
    std::lock_guard<std::mutex> lock(L().queue_mutex);
    L().posted.erase(std::remove_if(L().posted.begin(), L().posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                   L().posted.end());
  }
  if (L().focus == hwnd) L().focus = nullptr;
  if (w->sdl) SDL_DestroyWindow(w->sdl);
  L().windows.erase(std::remove_if(L().windows.begin(), L().windows.end(), [&](const auto& p) { return p.get() == hwnd; }),
                  L().windows.end());
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return platform::FindWindowObject(hwnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd) {
  HWND__* w = platform::FindWindowObject(hwnd);
  return w && w->visible ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int command) {
  HWND__* w = Window(hwnd);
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
    w->invalid = true;
  }
  // Showing a window activates it, as on Windows; SDL's focus events follow later, if the
  // window manager grants the focus at all.
  switch (command) {
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE: break;
    default: SetActive(hwnd, true); break;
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
  HWND__* w = Window(hwnd);
  if (!w) return FALSE;
  if (w->visible && w->invalid) CallProc(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  HWND__* w = Window(hwnd);
  if (!w) return 0;
  LONG old = 0;
  DWORD v = static_cast<DWORD>(value);
  switch (index) {
    case GWL_STYLE:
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

LONG GetWindowLongA(HWND hwnd, int index) {
  HWND__* w = Window(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style | (w->visible ? WS_VISIBLE : 0u));
    case GWL_EXSTYLE: return static_cast<LONG>(w->ex_style | (w->topmost ? WS_EX_TOPMOST : 0u));
    case GWL_USERDATA: return w->user_data;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

HMENU GetMenu(HWND hwnd) {
  HWND__* w = Window(hwnd);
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
  HWND__* w = Window(hwnd);
  if (!w) return FALSE;
  WINDOWPOS wp{hwnd, insert_after, x, y, cx, cy, flags};
  if (flags & SWP_NOMOVE) {
    wp.x = w->x;
    wp.y = w->y;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = w->width;
    wp.cy = w->height;
  }
  CallProc(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  w = platform::FindWindowObject(hwnd);
  if (!w) return FALSE;
  ApplyGeometry(w, wp);
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  HWND__* w = Window(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{w->x, w->y, w->x + w->width, w->y + w->height};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  HWND__* w = Window(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->width, w->height};
  return TRUE;
}

HWND GetParent(HWND hwnd) {
  HWND__* w = Window(hwnd);
  return w ? w->parent : nullptr;
}

HWND SetFocus(HWND hwnd) {
  HWND previous = platform::FindWindowObject(L().focus) ? L().focus : nullptr;
  if (!hwnd) {
    L().focus = nullptr;
    return previous;
  }
  HWND__* w = Window(hwnd);
  if (!w) return nullptr;
  L().focus = hwnd;
  if (w->visible) SDL_SetWindowInputFocus(w->sdl);
  return previous;
}

HWND GetFocus() { return platform::FindWindowObject(L().focus) ? L().focus : nullptr; }

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  HWND__* w = Window(hwnd);
  if (!w) return FALSE;
  SDL_SetWindowTitle(w->sdl, AnsiToUtf8(text).c_str());
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
  if (!hwnd) {
    for (auto& w : L().windows) w->invalid = false;
    return TRUE;
  }
  HWND__* w = Window(hwnd);
  if (!w) return FALSE;
  w->invalid = false;
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
  if (!hwnd) {
    for (auto& w : L().windows) w->invalid = true;
    return TRUE;
  }
  HWND__* w = Window(hwnd);
  if (!w) return FALSE;
  w->invalid = true;
  return TRUE;
}

HGDIOBJ GetStockObject(int object) {
  if (object < WHITE_BRUSH || object > NULL_BRUSH) return nullptr;
  return &g_stock_brushes[object];
}

int GetSystemMetrics(int index) {
  if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
  SDL_DisplayMode mode{};
  if (!EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
  return index == SM_CXSCREEN ? mode.w : mode.h;
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param) {
  switch (message) {
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_PAINT: ValidateRect(hwnd, nullptr); return 0;
    case WM_SYSKEYDOWN:
      if (w_param == VK_F4 && (static_cast<DWORD>(l_param) & KF_ALTDOWN_BIT))
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND: {
      HWND__* w = platform::FindWindowObject(hwnd);
      switch (w_param & 0xFFF0) {
        case SC_CLOSE: SendMessageA(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE:
          if (w) SDL_MinimizeWindow(w->sdl);
          break;
        case SC_MAXIMIZE:
          if (w) SDL_MaximizeWindow(w->sdl);
          break;
        case SC_RESTORE:
          if (w) SDL_RestoreWindow(w->sdl);
          break;
        default: break;  // SC_SCREENSAVE: SDL keeps the screen saver off already
      }
      return 0;
    }
    default: (void)l_param; return 0;
  }
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param) {
  if (!Window(hwnd)) return 0;
  return CallProc(hwnd, message, w_param, l_param);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param) {
  if (hwnd && !Window(hwnd)) return FALSE;
  PostToQueue(hwnd, message, w_param, l_param);
  return TRUE;
}

void PostQuitMessage(int exit_code) {
  std::lock_guard<std::mutex> lock(L().queue_mutex);
  L().quit_posted = true;
  L().quit_code = exit_code;
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PumpSdl();
  return TakeMessage(msg, hwnd, filter_min, filter_max, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max) {
  if (!msg || (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) && !Window(hwnd))) {
    if (!msg) SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  while (!PeekMessageA(msg, hwnd, filter_min, filter_max, PM_REMOVE)) WaitMessage();
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  // SDL's text input carries printable characters; the control characters that the
  // system makes from these keys are made here. They are handled next, before later input.
  WPARAM ch;
  switch (msg->wParam) {
    case VK_BACK: ch = 8; break;
    case VK_TAB: ch = 9; break;
    case VK_RETURN: ch = 13; break;
    case VK_ESCAPE: ch = 27; break;
    default: return FALSE;
  }
  MSG m = *msg;
  m.message = WM_CHAR;
  m.wParam = ch;
  std::lock_guard<std::mutex> lock(L().queue_mutex);
  L().posted.push_front(m);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  if (!Window(msg->hwnd)) return 0;
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL WaitMessage() {
  for (;;) {
    PumpSdl();
    if (AnythingWaits()) return TRUE;
    // A short timeout also notices the quit signals and messages posted by other threads.
    SDL_WaitEventTimeout(nullptr, 50);
  }
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = L().cursor;
  HICON__* c = nullptr;
  if (cursor && !(c = Icon(cursor))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  L().cursor = cursor;
  bool video = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  if (!c) {
    L().pointer_shown = false;
    if (video) SDL_ShowCursor(SDL_DISABLE);
    return previous;
  }
  L().pointer_shown = true;
  if (video) {
    if (!c->cursor) c->cursor = SDL_CreateColorCursor(c->surface, c->hot_x, c->hot_y);
    if (c->cursor) SDL_SetCursor(c->cursor);
    SDL_ShowCursor(SDL_ENABLE);
  }
  return previous;
}

HCURSOR GetCursor() { return L().cursor; }

BOOL DestroyIcon(HICON icon) {
  HICON__* i = Icon(icon);
  if (!i) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (L().cursor == icon) {
    L().cursor = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetCursor(SDL_GetDefaultCursor());
  }
  if (i->cursor) SDL_FreeCursor(i->cursor);
  SDL_FreeSurface(i->surface);
  L().icons.erase(i);
  delete i;
  return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

HICON ExtractIconA(HINSTANCE, LPCSTR exe_file_name, UINT icon_index) {
  const std::string own = platform::ProgramPath();
  if (!exe_file_name || icon_index != 0 || own.empty()) return nullptr;
  std::string given(exe_file_name);
  std::replace(given.begin(), given.end(), '/', '\\');
  if (given != own) return nullptr;
  return platform::CreateIconFromRgba(platform::kProgramIconSize, platform::kProgramIconSize,
                                      platform::kProgramIconRgba, 0, 0);
}
