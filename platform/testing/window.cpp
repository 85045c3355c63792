/*
 * Feeds made-up window system events to the platform layer and reports the state of its windows
 * and icons. The Push functions build an SDL event, address it by the SDL id of the window's
 * object and put it in SDL's queue, where it waits for the message pump. The Query functions read
 * the layer's window and icon objects directly. Forced failures of class registration and window
 * creation go through a hook table instead, and each is used up by the first attempt.
 */
#include "platform/testing/window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstring>
#include <map>
#include <utility>

#include "platform/dinput.h"
#include "platform/internal/dinput_keys.h"
#include "platform/internal/hooks.h"
#include "platform/internal/window_objects.h"
#include "platform/win32_error.h"
#include "platform/win32_window.h"

namespace {
DWORD g_class_failure = 0;
DWORD g_window_failure = 0;

// Reading the failure also clears it, so only one attempt fails; 0 means that none is pending.
DWORD TakeClassFailure() { return std::exchange(g_class_failure, 0); }
DWORD TakeWindowFailure() { return std::exchange(g_window_failure, 0); }

// Both entries have the same type, so swapping them would compile and fail the wrong call.
constexpr platform::hooks::Window kHooks{&TakeClassFailure, &TakeWindowFailure};
[[maybe_unused]] const bool g_installed = (platform::hooks::g_window = &kHooks, true);

// The modifier keys held on each window, as the keyboard would report them; by the window
// system's id, which no later window takes again, so every new window starts with none.
std::map<uint32_t, uint16_t> g_modifiers;

uint16_t ModifierOf(BYTE dik) {
  switch (dik) {
    case DIK_LSHIFT: return KMOD_LSHIFT;
    case DIK_RSHIFT: return KMOD_RSHIFT;
    case DIK_LCONTROL: return KMOD_LCTRL;
    case DIK_RCONTROL: return KMOD_RCTRL;
    case DIK_LMENU: return KMOD_LALT;
    case DIK_RMENU: return KMOD_RALT;
    case DIK_LWIN: return KMOD_LGUI;
    case DIK_RWIN: return KMOD_RGUI;
    default: return KMOD_NONE;
  }
}

// SDL copies the event into its queue, so callers can pass a local one. The message queue is
// ensured first because a test may push before anything else has needed it.
void PushEvent(SDL_Event& e) {
  platform::EnsureMessageQueue();
  e.common.timestamp = SDL_GetTicks();
  SDL_PushEvent(&e);
}

// An unknown handle gives 0, the id SDL uses for an event that belongs to no window.
uint32_t IdOf(HWND hwnd) {
  HWND__* w = platform::FindWindowObject(hwnd);
  return w ? w->sdl_id : 0;
}

void PushWindowEvent(HWND hwnd, SDL_WindowEventID event, int data1, int data2) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = IdOf(hwnd);
  e.window.event = static_cast<Uint8>(event);
  e.window.data1 = data1;
  e.window.data2 = data2;
  PushEvent(e);
}
}  // namespace

namespace platform_testing {
// An error of 0 has to be replaced, since a stored 0 would mean that no failure is pending.
void FailNextClassRegistration(DWORD error) { g_class_failure = error ? error : ERROR_NOT_ENOUGH_MEMORY; }
void FailNextWindowCreation(DWORD error) { g_window_failure = error ? error : ERROR_NOT_ENOUGH_MEMORY; }

WindowState QueryWindow(HWND hwnd) {
  WindowState s;
  HWND__* w = platform::FindWindowObject(hwnd);
  // An unknown window returns the defaults, with exists false.
  if (!w) return s;
  s.exists = true;
  s.visible = w->visible;
  s.x = w->x;
  s.y = w->y;
  s.width = w->width;
  s.height = w->height;
  // The layer keeps visibility in its own flag, so it is merged into the style here, as a caller
  // reading the window's style would expect.
  s.style = w->style | (w->visible ? WS_VISIBLE : 0u);
  s.topmost = w->topmost;
  // Asked of SDL and kept apart from the layer's width and height, so a test can compare the two.
  SDL_GetWindowSize(w->sdl, &s.system_width, &s.system_height);
  Uint32 flags = SDL_GetWindowFlags(w->sdl);
  s.system_shown = (flags & SDL_WINDOW_SHOWN) && !(flags & SDL_WINDOW_HIDDEN);
  s.takes_opengl = (flags & SDL_WINDOW_OPENGL) != 0;
  return s;
}

bool PointerShown() { return platform::PointerShown(); }

HICON MakeIcon(int width, int height, const uint8_t* rgba, int hot_x, int hot_y) {
  return platform::CreateIconFromRgba(width, height, rgba, hot_x, hot_y);
}

IconImage QueryIcon(HICON icon) {
  IconImage image;
  HICON__* i = platform::FindIconObject(icon);
  if (!i || !i->surface) return image;
  SDL_Surface* s = i->surface;
  image.exists = true;
  image.width = s->w;
  image.height = s->h;
  image.hot_x = i->hot_x;
  image.hot_y = i->hot_y;
  // The image is packed at four bytes per pixel, while the surface's rows are pitch bytes apart
  // and may carry padding. Copying row by row drops it.
  image.rgba.resize(static_cast<size_t>(s->w) * s->h * 4);
  for (int row = 0; row < s->h; ++row)
    std::memcpy(&image.rgba[static_cast<size_t>(row) * s->w * 4],
                static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(row) * s->pitch,
                static_cast<size_t>(s->w) * 4);
  return image;
}

bool X11WindowOf(HWND hwnd, void** display, unsigned long* window) {
  HWND__* w = platform::FindWindowObject(hwnd);
  if (!w || !w->sdl) return false;
  SDL_SysWMinfo info;
  // SDL checks the version in the struct before filling it, so it must be set before the call.
  SDL_VERSION(&info.version);
  // The x11 member of the union holds meaningful values only under the X11 subsystem; display and
  // window are left untouched on failure.
  if (!SDL_GetWindowWMInfo(w->sdl, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *window = info.info.x11.window;
  return true;
}

bool PushKey(HWND hwnd, BYTE dik, bool down, KeyOptions options) {
  int scancode = platform::ScancodeFromDik(dik);
  // Leave before the modifier record is touched, so an unknown code changes nothing and pushes
  // nothing.
  if (scancode == 0) return false;
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = IdOf(hwnd);
  // The keyboard's modifier state already counts a modifier key in its own event.
  uint16_t& held = g_modifiers[e.key.windowID];
  // Updated before the event takes its copy: pressing left Shift sends KMOD_LSHIFT in its own
  // event, a key pressed next carries it too, and the release of Shift no longer does. Left and
  // right have separate bits, so releasing one leaves the other held.
  if (uint16_t modifier = ModifierOf(dik)) held = down ? (held | modifier) : (held & ~modifier);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = options.repeat ? 1 : 0;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  // Only the key symbol follows layout_character; the scancode still names the physical place of
  // the key.
  e.key.keysym.sym = options.layout_character ? static_cast<SDL_Keycode>(options.layout_character)
                                              : SDL_GetKeyFromScancode(e.key.keysym.scancode);
  e.key.keysym.mod = held;
  PushEvent(e);
  return true;
}

void PushText(HWND hwnd, const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = IdOf(hwnd);
  // Text longer than the event's array is cut. The last byte is never written and stays 0 from the
  // zeroed event, so the text is always terminated.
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

void PushMouseButton(HWND hwnd, int vk_button, bool down, int x, int y) {
  Uint8 button;
  switch (vk_button) {
    case VK_LBUTTON: button = SDL_BUTTON_LEFT; break;
    case VK_RBUTTON: button = SDL_BUTTON_RIGHT; break;
    case VK_MBUTTON: button = SDL_BUTTON_MIDDLE; break;
    // Other buttons are ignored and push nothing.
    default: return;
  }
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = IdOf(hwnd);
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  // Every press is marked as a single click, so two quick presses are not flagged as a double
  // click by the event itself.
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  PushEvent(e);
}

void PushMouseWheel(HWND hwnd, int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = IdOf(hwnd);
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  PushEvent(e);
}

void PushFocus(HWND hwnd, bool gained) {
  PushWindowEvent(hwnd, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST, 0, 0);
}
void PushCloseButton(HWND hwnd) { PushWindowEvent(hwnd, SDL_WINDOWEVENT_CLOSE, 0, 0); }
void PushExposed(HWND hwnd) { PushWindowEvent(hwnd, SDL_WINDOWEVENT_EXPOSED, 0, 0); }
void PushUserMove(HWND hwnd, int x, int y) { PushWindowEvent(hwnd, SDL_WINDOWEVENT_MOVED, x, y); }
void PushUserResize(HWND hwnd, int width, int height) {
  // SDL reports SIZE_CHANGED for every change of size, whether the user or the program caused it.
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_SIZE_CHANGED, width, height);
}
}  // namespace platform_testing
