/*
 * Runs the program's main window: it takes the single-instance lock, registers and creates the
 * window, then alternates between window messages and frames. StaticWindowProc passes messages to
 * the Singletone instance, whose WindowProc records keys and the activation state. Run reads that
 * state to choose between drawing a frame and sleeping, and drops the recorded keys after each
 * frame. Create has to succeed before SetWindowMode and Run have a window to work on.
 */
#include "engine/core/application.h"

#include <algorithm>
#include <string>

#include "engine/core/config.h"
#include "engine/core/directory.h"
#include "engine/core/log.h"
#include "platform/win32_error.h"
#include "platform/win32_handle.h"
#include "platform/win32_process.h"
#include "platform/win32_shell.h"
#include "platform/win32_string.h"
#include "platform/win32_time.h"
#include "platform/win32_window.h"

namespace {
// The log lines of this file carry its historical source name and line numbers.
void LogSystemError(int line, const char* text) {
  // Read before anything else, since the logging calls could replace the thread's last error.
  DWORD error = GetLastError();
  cLog* log = Singletone<cLog>::Instance();
  log->level = 2;
  log->source_file = "sources\\cApplication";
  log->source_line = line;
  log->Printf("%s. HR: %x", text, error);
}

// Win32 calls report failure as null or as INVALID_HANDLE_VALUE, depending on the call, so both
// count as no handle.
bool IsValid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

}  // namespace

// Converts one byte through the ANSI code page; a byte that does not convert on its own gives 0.
WCHAR ToWide(unsigned char code) {
  char narrow = static_cast<char>(code);
  WCHAR wide = 0;
  if (MultiByteToWideChar(CP_ACP, 0, &narrow, 1, &wide, 1) != 1) return 0;
  return wide;
}

cApplication::cApplication() = default;

cApplication::~cApplication() {
  if (m_icon) DestroyIcon(m_icon);
  if (IsValid(m_mutex)) CloseHandle(m_mutex);
  m_close_delegate.Release();
  for (DelegateHolder<bool>& listener : m_activation_listeners) listener.Release();
}

// Can be called before Create, which calls it again: a lock already held, or a refusal already
// met, is remembered and answered without a new attempt.
bool cApplication::ClaimSingleInstance(const char* class_name) {
  if (m_second_instance) return false;
  if (IsValid(m_mutex)) return true;
  std::string name = std::string(class_name ? class_name : "") + "my_project";
  // The lock lives with the files it protects: two copies exclude each other exactly when
  // they would write the same settings and log, whatever their runtime folders are.
  std::string folder = Singletone<cConfig>::Instance()->UserFilesFolder();
  // The folder has to exist before the lock is made in it.
  CreateDirectories(folder);
  // Cleared so that an error left by earlier work is not taken for the mutex's answer below.
  SetLastError(ERROR_SUCCESS);
  m_mutex = platform::CreateMutexInFolder(folder.c_str(), name.c_str());
  // A mutex that cannot be made at all does not stop the program; only another holder does.
  m_second_instance = GetLastError() == ERROR_ALREADY_EXISTS;
  return !m_second_instance;
}

bool cApplication::Create(const StartupParameters& parameters, const char* class_name, const char* title) {
  // The last two values serve as width and height in WM_WINDOWPOSCHANGING. Until SetWindowMode
  // stores real ones, a resize is turned into 1 by 1 at (1, 1).
  m_stored_rect = RECT{1, 1, 1, 1};
  SetLastError(ERROR_SUCCESS);
  if (!ClaimSingleInstance(class_name)) return false;

  m_icon = ExtractIconA(parameters.instance, GetProgramPath().c_str(), 0);

  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(WNDCLASSEXA);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &cApplication::StaticWindowProc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = parameters.instance;
  wc.hIcon = m_icon;
  // With a class cursor the system would bring it back as the mouse moves; WM_SETCURSOR sets
  // m_cursor instead.
  wc.hCursor = nullptr;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = class_name;
  wc.hIconSm = nullptr;
  // Cleared before the window exists, because its procedure can record keys from then on.
  m_key_event = false;
  m_key_events.clear();
  if (!RegisterClassExA(&wc)) {
    LogSystemError(215, "Class registering failed");
    return false;
  }

  m_instance = parameters.instance;
  m_parent = parameters.parent;
  DWORD style = m_parent ? WS_CHILD : WS_POPUP;
  DWORD ex_style = m_parent ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW;
  m_window = CreateWindowExA(ex_style, class_name, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, m_parent, nullptr, m_instance, nullptr);
  if (!m_window) {
    LogSystemError(243, "Creation window failed");
    return false;
  }
  ShowWindow(m_window, parameters.show_command);
  UpdateWindow(m_window);
  return true;
}

// Returns the wParam of the last message taken, which for WM_QUIT is the exit code, or 0 when Quit
// was called before the loop began.
int cApplication::Run(UpdateCallback update, RenderCallback render) {
  // From here on WindowProc tells the listeners about activation changes; earlier ones only set
  // m_active, which the next line overrides.
  m_loop_started = true;
  m_active = true;
  if (m_quit) return 0;
  MSG msg{};
  WPARAM last = 0;
  do {
    // One message is handled per pass and a frame is run only when the queue is empty. The peek
    // leaves the message in place so that GetMessageA can remove it and report WM_QUIT.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      BOOL got = GetMessageA(&msg, nullptr, 0, 0);
      last = msg.wParam;
      if (got == FALSE) break;  // WM_QUIT
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } else if (m_active) {
      DWORD now = GetTickCount();
      // The first frame has no earlier tick to measure from, so its dt is 0.
      if (!m_tick_started) {
        m_previous_tick = now;
        m_tick_started = true;
      }
      // Unsigned difference: correct across the tick count's wrap. The tick count is not
      // refreshed while inactive, so the first frame after reactivation gets the cap.
      float dt = static_cast<float>(static_cast<double>(static_cast<DWORD>(now - m_previous_tick)) / 1000.0);
      // A 16 ms frame passes 0.016; a stall of 2.5 s passes 0.1, so one update never has to cover
      // a long jump.
      if (dt >= 0.1f) dt = 0.1f;
      m_previous_tick = now;
      // A false result ends the loop, but this pass still renders.
      if (!update(dt)) m_quit = true;
      render();
      // Keys noted since the previous frame stay readable through update and render, then are
      // dropped so that no frame sees them twice.
      m_key_event = false;
      m_key_events.clear();
    } else {
      // Sleeps until a message arrives, so an inactive program does not spin.
      WaitMessage();
    }
  } while (!m_quit);
  return static_cast<int>(last);
}

bool cApplication::Quit() {
  m_quit = true;
  return true;
}

bool cApplication::SetWindowMode(int x, int y, int width, int height, bool full_screen) {
  if (full_screen) {
    // Stored before SetWindowPos, which sends WM_WINDOWPOSCHANGING: against the old rectangle the
    // new size would be turned back. Right and bottom hold width and height here, not coordinates.
    m_stored_rect = RECT{0, 0, width, height};
    SetWindowLongA(m_window, GWL_STYLE, static_cast<LONG>(WS_POPUP));
    SetWindowPos(m_window, HWND_TOPMOST, 0, 0, width, height, SWP_SHOWWINDOW);
    UpdateWindow(m_window);
  } else if (m_parent) {
    SetWindowPos(m_window, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_SHOWWINDOW);
  } else {
    SetWindowLongA(m_window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
    // Grows the client area by the frame, using the style set just above. With 3-pixel borders and
    // a 26-pixel caption, 800 by 600 at (100, 100) becomes 806 by 632, and the outer corner is
    // then placed at (100, 100).
    RECT outer{x, y, x + width, y + height};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongA(m_window, GWL_STYLE)), GetMenu(m_window) != nullptr,
                       static_cast<DWORD>(GetWindowLongA(m_window, GWL_EXSTYLE)));
    m_stored_rect = RECT{x, y, outer.right - outer.left, outer.bottom - outer.top};
    SetWindowPos(m_window, nullptr, x, y, m_stored_rect.right, m_stored_rect.bottom, SWP_NOZORDER | SWP_SHOWWINDOW);
  }
  // Keeps the client size, without the frame that m_stored_rect may include.
  m_client_rect = RECT{0, 0, width, height};
  m_full_screen = full_screen;
  return true;
}

void cApplication::SetCursor(HCURSOR cursor) {
  m_cursor = cursor;
  ::SetCursor(cursor);
}

void cApplication::SetCloseDelegate(const DelegateHolder<bool>& handler) { m_close_delegate.Assign(handler); }

void cApplication::AddActivationListener(const DelegateHolder<bool>& listener) {
  if (std::find(m_activation_listeners.begin(), m_activation_listeners.end(), listener) != m_activation_listeners.end())
    return;
  m_activation_listeners.push_back(listener);
}

// The single fields keep only the latest key, while the list keeps each key since the last frame
// in order of arrival.
void cApplication::NoteKey(uint16_t key, bool is_character) {
  m_key_event = true;
  m_is_character = is_character;
  m_last_key = key;
  m_key_events.push_back(KeyEvent{key, is_character});
}

LRESULT CALLBACK cApplication::StaticWindowProc(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param) {
  return Singletone<cApplication>::Instance()->WindowProc(hwnd, message, w_param, l_param);
}

LRESULT cApplication::WindowProc(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param) {
  switch (message) {
    case WM_DESTROY: PostQuitMessage(0); return 0;
    // Drawing is done by Run, so the area is only marked as valid; otherwise the system would keep
    // sending WM_PAINT.
    case WM_PAINT: ValidateRect(hwnd, nullptr); return 0;
    // The default handling destroys the window, which leads to WM_DESTROY and so to WM_QUIT in
    // Run.
    case WM_CLOSE: return DefWindowProcA(hwnd, message, w_param, l_param);
    case WM_ACTIVATEAPP: {
      bool active = w_param == 1;
      // A repeated notice of the same state is dropped, so listeners hear only of changes.
      if (active == m_active) return 0;
      m_active = active;
      if (!m_loop_started) return 0;
      // A copy: a listener may register another one while it is told.
      std::vector<DelegateHolder<bool>> listeners = m_activation_listeners;
      for (const DelegateHolder<bool>& listener : listeners) listener.Invoke(active);
      return 0;
    }
    case WM_SETCURSOR: ::SetCursor(m_cursor); return 0;
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(l_param);
      if (!pos) return 0;
      // With 806 by 632 stored, a request for that size at another place passes, while 900 by 700
      // is changed back to the stored size and position.
      bool same_size = pos->cx == m_stored_rect.right && pos->cy == m_stored_rect.bottom;
      if (same_size || (pos->flags & SWP_NOSIZE)) return 0;
      // Only moves are let through: any resize is turned back into the stored rectangle.
      pos->x = m_stored_rect.left;
      pos->y = m_stored_rect.top;
      pos->cx = m_stored_rect.right;
      pos->cy = m_stored_rect.bottom;
      // Replaces the caller's flags, so a SWP_NOMOVE among them cannot keep the stored position
      // from being applied.
      pos->flags = SWP_FRAMECHANGED;
      return 0;
    }
    // Carries the virtual key, not the typed text: pressing "a" notes 0x41 here, and
    // TranslateMessage then brings a WM_CHAR that notes 0x61 as a character.
    case WM_KEYDOWN: NoteKey(ToWide(static_cast<unsigned char>(w_param & 0xFF)), false); return 0;
    case WM_CHAR:
      // The layer delivers typed text as UTF-16 units, so the unit is taken as it is
      // rather than through the ANSI code page. Control characters are not text.
      if (w_param >= 32) NoteKey(static_cast<uint16_t>(w_param & 0xFFFF), true);
      return 0;
    case WM_SYSKEYDOWN:
      // Bit 29 is set while Alt is held. Alt+F4 goes to the close delegate and skips the default
      // handling, so no WM_CLOSE follows from it.
      if ((static_cast<DWORD>(l_param) & (1u << 29)) && w_param == VK_F4) {
        m_close_delegate.Invoke(m_quit);
        return 0;
      }
      NoteKey(ToWide(static_cast<unsigned char>(w_param & 0xFF)), false);
      return DefWindowProcA(hwnd, message, w_param, l_param);
    case WM_SYSCOMMAND:
      // The system may set the low four bits (0xF063 for a double click on the window
      // icon), so the command is compared without them.
      switch (w_param & 0xFFF0) {
        case SC_CLOSE: m_close_delegate.Invoke(m_quit); return 0;
        case SC_RESTORE: {
          // The default handling restores the window first; only then is it given the keyboard
          // focus.
          LRESULT result = DefWindowProcA(hwnd, message, w_param, l_param);
          SetFocus(hwnd);
          return result;
        }
        // Answering 0 without the default handling keeps the screen saver from starting.
        case SC_SCREENSAVE: return 0;
        default: return DefWindowProcA(hwnd, message, w_param, l_param);
      }
    default: return DefWindowProcA(hwnd, message, w_param, l_param);
  }
}
