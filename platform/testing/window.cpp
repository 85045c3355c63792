#include "platform/testing/window.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/win32_window.h"
#include "platform/internal/window_objects.h"

namespace {
void PushEvent(SDL_Event& e) {
  platform::EnsureMessageQueue();
  e.common.timestamp = SDL_GetTicks();
  SDL_PushEvent(&e);
}

uint32_t IdOf(HWND hwnd) {
  HWND__* w = platform::FindWindowObject(hwnd);
  return w ? w->sdl_id : 0;
}
}  // namespace

namespace platform_testing {
WindowState QueryWindow(HWND hwnd) {
  WindowState s;
  HWND__* w = platform::FindWindowObject(hwnd);
  if (!w) return s;
  s.exists = true;
  s.visible = w->visible;
  s.x = w->x;
  s.y = w->y;
  s.width = w->width;
  s.height = w->height;
  s.style = w->style | (w->visible ? WS_VISIBLE : 0u);
  s.topmost = w->topmost;
  int sdl_w = 0, sdl_h = 0;
  SDL_GetWindowSize(w->sdl, &sdl_w, &sdl_h);
  s.sdl_width = sdl_w;
  s.sdl_height = sdl_h;
  return s;
}

bool PointerShown() { return platform::PointerShown(); }

void PushSdlEvent(const SDL_Event& event) {
  SDL_Event e = event;
  PushEvent(e);
}

void PushKey(HWND hwnd, int sdl_keycode, int sdl_scancode, uint16_t modifiers, bool down, bool repeat) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = IdOf(hwnd);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = sdl_keycode;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(sdl_scancode);
  e.key.keysym.mod = modifiers;
  PushEvent(e);
}

void PushText(HWND hwnd, const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = IdOf(hwnd);
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  PushEvent(e);
}

void PushMouseMotion(HWND hwnd, int x, int y, int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = IdOf(hwnd);
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  PushEvent(e);
}

void PushMouseButton(HWND hwnd, int sdl_button, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = IdOf(hwnd);
  e.button.button = static_cast<Uint8>(sdl_button);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  PushEvent(e);
}

void PushMouseWheel(HWND hwnd, int steps) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = IdOf(hwnd);
  e.wheel.y = steps;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  PushEvent(e);
}

void PushWindowEvent(HWND hwnd, int sdl_window_event, int data1, int data2) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = IdOf(hwnd);
  e.window.event = static_cast<Uint8>(sdl_window_event);
  e.window.data1 = data1;
  e.window.data2 = data2;
  PushEvent(e);
}

void PushFocus(HWND hwnd, bool gained) {
  PushWindowEvent(hwnd, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST, 0, 0);
}
void PushCloseButton(HWND hwnd) { PushWindowEvent(hwnd, SDL_WINDOWEVENT_CLOSE, 0, 0); }
void PushUserMove(HWND hwnd, int x, int y) { PushWindowEvent(hwnd, SDL_WINDOWEVENT_MOVED, x, y); }
void PushUserResize(HWND hwnd, int width, int height) {
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_SIZE_CHANGED, width, height);
}
}  // namespace platform_testing
