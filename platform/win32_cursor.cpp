/*
 * Keeps the last mouse position from SDL events and converts points between desktop and client
 * coordinates. The listener stores a window id and a position relative to that window under a
 * mutex; GetCursorPos adds the window's current origin to it. The first GetCursorPos call installs
 * the listener unless EnsureCursorListening was called earlier. The two conversion functions do
 * not use the stored position, only the window's origin and scale.
 */
#include "platform/win32_cursor.h"

#include <SDL.h>

#include <mutex>

#include "platform/internal/sdl_access.h"
#include "platform/internal/sdl_events.h"
#include "platform/win32_error.h"
#include "platform/win32_window.h"

namespace {
// The last position SDL reported, relative to the window it was over.
struct CursorState {
  std::mutex mutex;
  Uint32 window_id = 0;
  int x = 0;
  int y = 0;
};

// Never destroyed, so the cursor stays usable from destructors run at exit.
CursorState& State() {
  static CursorState* state = new CursorState();
  return *state;
}

void Track(Uint32 window_id, int x, int y) {
  CursorState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.window_id = window_id;
  s.x = x;
  s.y = y;
}

void OnSdlEvent(const SDL_Event& e, void*) {
  switch (e.type) {
    case SDL_MOUSEMOTION: Track(e.motion.windowID, e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: Track(e.button.windowID, e.button.x, e.button.y); break;
    default: break;
  }
}

POINT WindowOrigin(SDL_Window* w) {
  // Without a window the origin is (0, 0), so GetCursorPos then returns the stored position
  // unchanged.
  POINT p{0, 0};
  if (w) {
    int x = 0, y = 0;
    SDL_GetWindowPosition(w, &x, &y);
    p = {x, y};
  }
  return p;
}

// Client units per desktop unit on each axis: the window's client size over the size
// of its SDL window, so positions come out in the units the client size is given in.
void ClientScale(HWND window, SDL_Window* w, double* sx, double* sy) {
  int width = 0, height = 0;
  SDL_GetWindowSize(w, &width, &height);
  RECT client{0, 0, 0, 0};
  GetClientRect(window, &client);
  // An empty size on either side gives 1.0, so the scale is always positive and ClientToScreen can
  // divide by it.
  LONG client_width = client.right - client.left, client_height = client.bottom - client.top;
  *sx = width > 0 && client_width > 0 ? static_cast<double>(client_width) / width : 1.0;
  *sy = height > 0 && client_height > 0 ? static_cast<double>(client_height) / height : 1.0;
}

SDL_Window* WindowOrFail(HWND window, LPPOINT point) {
  if (!point) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SDL_Window* w = platform::SdlWindowOf(window);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// The cast cuts toward zero, so the half is added away from zero: 2.5 gives 3 and -2.5 gives -3.
LONG Round(double v) { return static_cast<LONG>(v < 0 ? v - 0.5 : v + 0.5); }
}  // namespace

namespace platform {
void EnsureCursorListening() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Seeds the position for a mouse that has not moved yet. This comes before the listener is
    // added, so the seed cannot overwrite a newer event.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      SDL_Window* focus = SDL_GetMouseFocus();
      Track(focus ? SDL_GetWindowID(focus) : 0, x, y);
    }
    AddSdlEventListener(OnSdlEvent, nullptr);
  });
}
}  // namespace platform

BOOL GetCursorPos(LPPOINT point) {
  if (!point) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::EnsureCursorListening();
  CursorState& s = State();
  Uint32 id;
  POINT relative;
  {
    // Copies the id and position together, so they belong to the same event, and frees the lock
    // before SDL is called.
    std::lock_guard<std::mutex> lock(s.mutex);
    id = s.window_id;
    relative = {s.x, s.y};
  }
  POINT origin = WindowOrigin(id ? SDL_GetWindowFromID(id) : nullptr);
  point->x = origin.x + relative.x;
  point->y = origin.y + relative.y;
  return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
  SDL_Window* w = WindowOrFail(window, point);
  if (!w) return FALSE;
  POINT origin = WindowOrigin(w);
  double sx, sy;
  ClientScale(window, w, &sx, &sy);
  // With the origin at 100 and a client twice as wide as the SDL window, desktop x 150 becomes
  // (150 - 100) * 2 = 100; ClientToScreen reverses it as 100 + 100 / 2 = 150.
  point->x = Round((point->x - origin.x) * sx);
  point->y = Round((point->y - origin.y) * sy);
  return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
  SDL_Window* w = WindowOrFail(window, point);
  if (!w) return FALSE;
  POINT origin = WindowOrigin(w);
  double sx, sy;
  ClientScale(window, w, &sx, &sy);
  point->x = origin.x + Round(point->x / sx);
  point->y = origin.y + Round(point->y / sy);
  return TRUE;
}
