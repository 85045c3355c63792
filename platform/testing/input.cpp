/*
 * Builds SDL events by hand and gives them to DispatchSdlEvent, so that a test can act as
 * keyboard, mouse and window focus. The senders share Send as their last step. One static Pointer
 * keeps the window id and position between calls: SetMousePosition picks the window, and later
 * key, button, wheel and motion events carry its id. Until then that id is 0.
 */
#include "platform/testing/input.h"

#include <SDL.h>

#include "platform/internal/dinput_keys.h"
#include "platform/internal/sdl_access.h"
#include "platform/internal/sdl_events.h"

namespace {
struct Pointer {
  Uint32 window_id = 0;
  int x = 0;
  int y = 0;
};

Pointer& LastPointer() {
  static Pointer p;
  return p;
}

Uint32 WindowId(HWND window) {
  SDL_Window* w = platform::SdlWindowOf(window);
  return w ? SDL_GetWindowID(w) : 0;
}

void Send(SDL_Event& e) {
  // Both calls come before the dispatch, so that what they set up is in place for this event.
  platform::EnsureDirectInputListening();
  platform::EnsureCursorListening();
  e.common.timestamp = SDL_GetTicks();
  platform::DispatchSdlEvent(e);
}
}  // namespace

namespace platform_testing {
bool SendKey(BYTE dik, bool down) {
  int scancode = platform::ScancodeFromDik(dik);
  if (scancode == 0) return false;
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = LastPointer().window_id;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
  Send(e);
  return true;
}

void SendMouseButton(int button, bool down) {
  // The index order is left, right, middle, X1, which differs from SDL's own numbers, where middle
  // is 2 and right is 3.
  static const Uint8 kButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1};
  if (button < 0 || button > 3) return;
  const Pointer& p = LastPointer();
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = p.window_id;
  e.button.button = kButtons[button];
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = p.x;
  e.button.y = p.y;
  Send(e);
}

void SendMouseWheel(int notches) {
  const Pointer& p = LastPointer();
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = p.window_id;
  e.wheel.y = notches;
  e.wheel.preciseY = static_cast<float>(notches);
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  e.wheel.mouseX = p.x;
  e.wheel.mouseY = p.y;
  Send(e);
}

void MoveMouse(int dx, int dy) {
  Pointer& p = LastPointer();
  p.x += dx;
  p.y += dy;
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = p.window_id;
  e.motion.x = p.x;
  e.motion.y = p.y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  Send(e);
}

void SetMousePosition(HWND window, int x, int y) {
  Pointer& p = LastPointer();
  // The id changes first, so the motion event already names the new window. Going from (10, 20) to
  // (15, 18) sends a relative move of 5, -2.
  p.window_id = WindowId(window);
  MoveMouse(x - p.x, y - p.y);
}

void SetFocus(HWND window, bool focused) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = WindowId(window);
  e.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  Send(e);
}
}  // namespace platform_testing
