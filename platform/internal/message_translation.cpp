// The window system's events as window messages: keys with their virtual keys and flags,
// typed text, the mouse, focus, and what the window manager did to a window.
#include "platform/internal/message_translation.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <mutex>
#include <string>

#include "platform/internal/frame_repeat.h"
#include "platform/internal/window_objects.h"
#include "platform/win32_string.h"
#include "platform/win32_window.h"

namespace platform {
namespace {
// Windows virtual-key code of an SDL key; 0 for keys that have none.
int VirtualKeyOf(const SDL_Keysym& k, bool* extended) {
  *extended = false;
  SDL_Keycode sym = k.sym;
  // SDL names letter keys in lower case while virtual keys use the upper-case codes. Key 'q'
  // (0x71) becomes 'Q' (0x51); passed through unchanged, 0x71 would read as VK_F2.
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
    // Both Shift keys give the same code without the extended flag, so the message doesn't tell
    // left from right.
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
  // Each key found here leaves with the extended flag set above. For right Ctrl, right Alt and
  // keypad Enter the flag is the only difference from the key that shares their virtual code.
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
  // Reached only when the symbol matched nothing above. With a Cyrillic layout the key at the US Q
  // position has a symbol outside a to z, yet its scancode still gives 'Q'. SDL numbers the digit
  // scancodes 1 to 9 and then 0, so 0 needs its own case below.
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
  if (HWND h = WindowFromSdlId(window_id)) return h;
  // The stored focus is looked up again before use, because it counts only while it names a live
  // window. Null comes back only when there is no window at all, and callers then drop the event.
  if (FindWindowObject(Windows().focus)) return Windows().focus;
  return Windows().windows.empty() ? nullptr : Windows().windows.front().get();
}

// The bits have to be remapped: SDL's mask has middle as 0x2 and right as 0x4. Left and right held
// together arrive as 0x5 and leave as 0x0003.
WPARAM MouseKeyState(uint32_t buttons) {
  WPARAM w = 0;
  if (buttons & SDL_BUTTON_LMASK) w |= 0x0001;
  if (buttons & SDL_BUTTON_RMASK) w |= 0x0002;
  if (buttons & SDL_BUTTON_MMASK) w |= 0x0010;
  return w;
}

// Packs x into the low word and y into the high word, 16 bits each. Negative coordinates survive
// as two's complement: (-1, 5) becomes 0x0005FFFF.
LPARAM PointParam(int x, int y) { return static_cast<LPARAM>(MAKELONG(x, y)); }

// Stores the pointer in screen coordinates: (10, 20) in a window at (100, 50) is kept as (110,
// 70). Call it before PostToQueue, which stamps the message with this position. The lock is needed
// because other threads post messages too.
void NoteMouse(HWND hwnd, int x, int y) {
  HWND__* w = FindWindowObject(hwnd);
  std::lock_guard<std::mutex> lock(Windows().queue_mutex);
  Windows().last_mouse = POINT{x + (w ? w->x : 0), y + (w ? w->y : 0)};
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
  // The Alt key's own events are tested by virtual key, since on its release the modifier state
  // may no longer contain Alt.
  bool sys = alt || vk == VK_F10 || (vk == VK_MENU && !(mod & KMOD_CTRL));
  // The low word is a repeat count of 1; the scan code bits stay 0. The repeat bit means the key
  // was already down, so it is set on each release as well as on auto-repeated presses.
  LPARAM lp = 1;
  if (extended) lp |= KF_EXTENDED_BIT;
  if (alt || vk == VK_MENU) lp |= KF_ALTDOWN_BIT;
  if (!down || e.repeat) lp |= KF_REPEAT_BIT;
  if (!down) lp |= KF_UP_BIT;
  UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // Only presses change this, so it still describes the latest press when TranslateText handles
  // the text that follows. Alt+A sets it and the text is dropped; a later plain A clears it. Alt
  // alone does not set it.
  if (down) Windows().sys_key_down = sys && vk != VK_MENU;
  PostToQueue(hwnd, message, static_cast<WPARAM>(vk), lp);
}

void TranslateText(const SDL_TextInputEvent& e) {
  HWND hwnd = TargetOf(e.windowID);
  if (!hwnd || Windows().sys_key_down) return;
  size_t n = strnlen(e.text, sizeof e.text);
  if (n == 0) return;
  // UTF-8 never needs more UTF-16 units than it has bytes, so n units are enough: a three-byte
  // character gives one unit, a four-byte one gives two. Such a surrogate pair goes out as two
  // WM_CHAR messages. A failed conversion returns 0 and posts nothing.
  std::u16string units(n, u'\0');
  int got = MultiByteToWideChar(CP_UTF8, 0, e.text, static_cast<int>(n), units.data(), static_cast<int>(n));
  for (int i = 0; i < got; ++i) PostToQueue(hwnd, WM_CHAR, units[static_cast<size_t>(i)], 1);
}

void TranslateWindowEvent(const SDL_WindowEvent& e) {
  // No fallback to the focus as in TargetOf: a move, resize or close must not be applied to a
  // different window.
  HWND hwnd = WindowFromSdlId(e.windowID);
  HWND__* w = FindWindowObject(hwnd);
  if (!w) return;
  switch (e.event) {
    // What the window shows is spoilt or moved: the next frame is presented whatever it holds.
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: ddraw::NoteWindowDamage(); break;
    default: break;
  }
  // A second switch, because an exposure or a size change needs both the damage note above and its
  // own handling here.
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: SetAppActive(hwnd, true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: SetAppActive(hwnd, false); break;
    case SDL_WINDOWEVENT_CLOSE: CallWindowProcedure(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case SDL_WINDOWEVENT_EXPOSED: w->invalid = true; break;
    case SDL_WINDOWEVENT_ENTER:
      CallWindowProcedure(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), HTCLIENT);
      break;
    case SDL_WINDOWEVENT_MOVED:
      // A position the layer already holds is ignored, so only real changes reach the window
      // procedure.
      if (e.data1 != w->x || e.data2 != w->y) ReportedGeometry(hwnd, e.data1, e.data2, w->width, w->height, SWP_NOSIZE);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (e.data1 == w->width && e.data2 == w->height) break;
      // The window procedure has already turned this size down once, so it is now stored without
      // asking again. Say an 800x600 window is made 1024x768 and the procedure keeps 800x600:
      // 1024x768 is remembered below, and its next report is accepted here and marked for
      // repainting.
      if (e.data1 == w->refused_width && e.data2 == w->refused_height) {
        w->width = e.data1;
        w->height = e.data2;
        w->invalid = true;
        break;
      }
      ReportedGeometry(hwnd, w->x, w->y, e.data1, e.data2, SWP_NOMOVE);
      // The window is looked up again because its procedure ran in the call above and may have
      // destroyed it. A stored size that still differs from the reported one means the procedure
      // refused it.
      if ((w = FindWindowObject(hwnd)) && (w->width != e.data1 || w->height != e.data2)) {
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
    // Other buttons, such as the side buttons, produce no message and don't update the mouse
    // position.
    default: return;
  }
  NoteMouse(hwnd, e.x, e.y);
  // Sent at once, so the window procedure can choose the cursor before the button message is taken
  // from the queue. The low word holds the hit-test result, the high word the mouse message that
  // caused it.
  CallWindowProcedure(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELONG(HTCLIENT, message));
  // An SDL button event names only the button that changed, so the full set of held buttons is
  // asked from SDL.
  PostToQueue(hwnd, message, MouseKeyState(SDL_GetMouseState(nullptr, nullptr)), PointParam(e.x, e.y));
}

}  // namespace

// Keys, text and mouse input are posted to the queue, while window changes and WM_SETCURSOR reach
// the window procedure directly during this call. Handlers may therefore run application code
// before it returns.
void TranslateSdlEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(e.key); break;
    case SDL_TEXTINPUT: TranslateText(e.text); break;
    case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); break;
    case SDL_MOUSEMOTION: {
      HWND hwnd = TargetOf(e.motion.windowID);
      if (!hwnd) break;
      NoteMouse(hwnd, e.motion.x, e.motion.y);
      CallWindowProcedure(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELONG(HTCLIENT, WM_MOUSEMOVE));
      PostToQueue(hwnd, WM_MOUSEMOVE, MouseKeyState(e.motion.state), PointParam(e.motion.x, e.motion.y));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateMouseButton(e.button); break;
    case SDL_MOUSEWHEEL: {
      HWND hwnd = TargetOf(e.wheel.windowID);
      if (!hwnd) break;
      // Flipped scrolling is negated so that a positive delta keeps one meaning.
      int delta = e.wheel.y * WHEEL_DELTA;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
      // The cast to WORD keeps a negative delta within its 16 bits: one notch back is -120, or
      // 0xFF88, giving 0xFF880000. The low word, for held buttons and keys, stays 0. Wheel
      // messages carry screen coordinates, unlike the other mouse messages, hence the stored
      // position.
      PostToQueue(hwnd, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(delta)) << 16,
                  PointParam(Windows().last_mouse.x, Windows().last_mouse.y));
      break;
    }
    // SDL_QUIT follows the close of the last window, which already came as SC_CLOSE; the
    // quit signals are caught by the layer itself.
    default: break;
  }
}
}  // namespace platform
