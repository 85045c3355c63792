// The program's single window and its main loop.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/singleton.h"
#include "platform/win32_types.h"

// What the entry point hands to cApplication::Create.
struct StartupParameters {
  HINSTANCE instance = nullptr;
  int show_command = 1;  // SW_SHOWNORMAL
  HWND parent = nullptr;
};

// One key press or typed character, in arrival order.
struct KeyEvent {
  uint16_t key = 0;  // UTF-16 unit, as in the last-key field
  bool is_character = false;
};

class cApplication : public Singletone<cApplication> {
 public:
  using UpdateCallback = bool (*)(float dt);
  using RenderCallback = void (*)();

  cApplication();
  ~cApplication() override;

  // The single-instance test on its own: false when another copy of the program holds the
  // mutex named after the class in the per-user folder of the configuration and the log
  // (so "company name" and "short_name" must be set in the configuration store first).
  // The entry point calls it before anything writes a file; Create then uses the mutex
  // already held.
  bool ClaimSingleInstance(const char* class_name);

  bool Create(const StartupParameters& parameters, const char* class_name, const char* title);
  int Run(UpdateCallback update, RenderCallback render);
  bool Quit();
  bool SetWindowMode(int x, int y, int width, int height, bool full_screen);
  void SetCursor(HCURSOR cursor);
  void SetCloseDelegate(const DelegateHolder<bool>& handler);
  void AddActivationListener(const DelegateHolder<bool>& listener);

  LRESULT WindowProc(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param);
  static LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param);

  HWND GetWindow() const { return m_window; }
  HWND GetParent() const { return m_parent; }
  HINSTANCE GetInstance() const { return m_instance; }
  int GetClientWidth() const { return m_client_rect.right - m_client_rect.left; }
  int GetClientHeight() const { return m_client_rect.bottom - m_client_rect.top; }
  bool IsFullScreen() const { return m_full_screen; }
  bool IsActive() const { return m_active; }
  bool IsQuitting() const { return m_quit; }
  bool IsLoopStarted() const { return m_loop_started; }
  uint16_t GetLastKey() const { return m_last_key; }
  bool HasKeyEvent() const { return m_key_event; }
  bool IsCharacter() const { return m_is_character; }
  // {x, y, width, height} that the window is held to.
  const RECT& GetStoredRect() const { return m_stored_rect; }

  // Every key press and character since the previous frame, oldest first; emptied with the
  // key-event flag after each frame, so a reader in the update callback sees them all.
  const std::vector<KeyEvent>& GetKeyEvents() const { return m_key_events; }

 private:
  void NoteKey(uint16_t key, bool is_character);

  bool m_quit = false;
  bool m_loop_started = false;
  bool m_active = false;
  HWND m_window = nullptr;
  HWND m_parent = nullptr;
  HANDLE m_mutex = INVALID_HANDLE_VALUE;
  HICON m_icon = nullptr;
  HINSTANCE m_instance = nullptr;
  HCURSOR m_cursor = nullptr;
  RECT m_client_rect{0, 0, 0, 0};
  bool m_is_character = false;
  bool m_key_event = false;
  uint16_t m_last_key = 0;
  bool m_full_screen = false;
  RECT m_stored_rect{0, 0, 0, 0};
  std::vector<DelegateHolder<bool>> m_activation_listeners;
  DelegateHolder<bool> m_close_delegate;

  std::vector<KeyEvent> m_key_events;
  bool m_second_instance = false;
  bool m_tick_started = false;
  DWORD m_previous_tick = 0;
};

// One ANSI (Windows-1252) character as UTF-16; 0 when it has none.
WCHAR ToWide(unsigned char code);
