// The message queue: posted and sent messages, the quit message, the paint message, and the
// pump that takes in the window system's events at every queue call.
#include "platform/internal/quit_signals.h"
#include "platform/win32_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <mutex>

#include "platform/internal/message_translation.h"
#include "platform/internal/sdl_events.h"
#include "platform/internal/window_objects.h"
#include "platform/internal/window_x11.h"
#include "platform/win32_error.h"
#include "platform/win32_process.h"
#include "platform/win32_time.h"

using platform::CallWindowProcedure;
using platform::EnsureMessageQueue;
using platform::FindWindowObject;
using platform::LiveWindow;
using platform::PostToQueue;
using platform::TranslateSdlEvent;
using platform::Windows;

namespace {
// SDL would turn SIGINT and SIGTERM into SDL_QUIT, which follows a window close as well;
// the layer catches them itself (win32_process), so SDL must leave them alone.
const bool g_sdl_signals_off = SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1") == SDL_TRUE;

// Takes in everything SDL has: every event goes to the platform's listeners first (input
// and sound read the keyboard, mouse and focus there), then becomes window messages.
void PumpSdl() {
  EnsureMessageQueue();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    platform::DispatchSdlEvent(e);
    TranslateSdlEvent(e);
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
    std::lock_guard<std::mutex> lock(Windows().queue_mutex);
    for (auto it = Windows().posted.begin(); it != Windows().posted.end(); ++it) {
      if (!Matches(*it, hwnd, lo, hi)) continue;
      *msg = *it;
      if (remove) Windows().posted.erase(it);
      return true;
    }
    if (Windows().quit_posted && InRange(WM_QUIT, lo, hi)) {
      *msg = MSG{};
      msg->message = WM_QUIT;
      msg->wParam = static_cast<WPARAM>(Windows().quit_code);
      msg->time = GetTickCount();
      msg->pt = Windows().last_mouse;
      if (remove) Windows().quit_posted = false;
      return true;
    }
  }
  if (!InRange(WM_PAINT, lo, hi)) return false;
  for (auto& w : Windows().windows) {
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
  std::lock_guard<std::mutex> lock(Windows().queue_mutex);
  if (!Windows().posted.empty() || Windows().quit_posted) return true;
  for (auto& w : Windows().windows)
    if (w->visible && w->invalid) return true;
  return false;
}
}  // namespace

namespace platform {
void EnsureMessageQueue() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  (void)g_sdl_signals_off;
  InstallQuitSignalHandlers();
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) ReportSdlError("SDL events could not start");
}

void PostToQueue(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = w_param;
  m.lParam = l_param;
  m.time = GetTickCount();
  std::lock_guard<std::mutex> lock(Windows().queue_mutex);
  m.pt = Windows().last_mouse;
  // Like the system, keep only the newest of consecutive mouse moves.
  if (message == WM_MOUSEMOVE && !Windows().posted.empty() && Windows().posted.back().message == WM_MOUSEMOVE &&
      Windows().posted.back().hwnd == hwnd) {
    Windows().posted.back() = m;
    return;
  }
  Windows().posted.push_back(m);
}
}  // namespace platform

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param) {
  switch (message) {
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_PAINT: ValidateRect(hwnd, nullptr); return 0;
    case WM_SYSKEYDOWN:
      if (w_param == VK_F4 && (static_cast<DWORD>(l_param) & KF_ALTDOWN_BIT))
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND: {
      HWND__* w = FindWindowObject(hwnd);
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
  if (!LiveWindow(hwnd)) return 0;
  return CallWindowProcedure(hwnd, message, w_param, l_param);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param) {
  if (hwnd && !LiveWindow(hwnd)) return FALSE;
  PostToQueue(hwnd, message, w_param, l_param);
  return TRUE;
}

void PostQuitMessage(int exit_code) {
  std::lock_guard<std::mutex> lock(Windows().queue_mutex);
  Windows().quit_posted = true;
  Windows().quit_code = exit_code;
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
  if (!msg || (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) && !LiveWindow(hwnd))) {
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
  std::lock_guard<std::mutex> lock(Windows().queue_mutex);
  Windows().posted.push_front(m);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  if (!LiveWindow(msg->hwnd)) return 0;
  return CallWindowProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL WaitMessage() {
  for (;;) {
    PumpSdl();
    if (AnythingWaits()) return TRUE;
    // A short timeout also notices the quit signals and messages posted by other threads.
    SDL_WaitEventTimeout(nullptr, 50);
  }
}
