#include "platform/internal/window_x11.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {
std::atomic<bool> g_display_lost{false};
std::atomic<bool> g_loss_reported{false};
Display* g_watched = nullptr;  // main thread only

// The reports go to standard error, where Xlib's own reports of these errors would go.
void Report(const char* line) {
  std::fputs(line, stderr);
  std::fflush(stderr);
}

// Runs inside Xlib: it may read Xlib's error texts but must send no request.
int OnProtocolError(Display* display, XErrorEvent* error) {
  char text[160] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  char request[80] = "";
  if (error->request_code < 128) {
    char number[8];
    std::snprintf(number, sizeof number, "%u", unsigned(error->request_code));
    XGetErrorDatabaseText(display, "XRequest", number, "", request, sizeof request);
  }
  char line[400];
  std::snprintf(line, sizeof line, "X11 error ignored: %s; request %u.%u%s%s, resource 0x%lx\n", text,
                unsigned(error->request_code), unsigned(error->minor_code), request[0] ? " " : "", request,
                static_cast<unsigned long>(error->resourceid));
  Report(line);
  return 0;
}

// The process-wide part of a lost connection: Xlib calls it first, then the connection's
// exit handler. Returning leaves the connection marked broken, so later Xlib calls on it
// return at once instead of waiting.
int OnConnectionLost(Display*) {
  g_display_lost = true;
  if (!g_loss_reported.exchange(true)) Report("X11: the connection to the display was lost; the program ends\n");
  return 0;
}

void OnConnectionLostExit(Display* display, void*) { OnConnectionLost(display); }

// Requests made only to look something up: an error here says "no", not "trouble".
bool g_lookup_failed = false;
int OnLookupError(Display*, XErrorEvent*) {
  g_lookup_failed = true;
  return 0;
}

bool X11Of(SDL_Window* window, Display** display, Window* xwindow) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!window || !driver || std::strcmp(driver, "x11") != 0) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return false;
  *display = info.info.x11.display;
  *xwindow = info.info.x11.window;
  return true;
}

// A window property holding one window id, or None.
Window WindowProperty(Display* display, Window of, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window result = None;
  if (XGetWindowProperty(display, of, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data)
    result = *reinterpret_cast<Window*>(data);
  if (data) XFree(data);
  return result;
}

// A running window manager that follows the desktop conventions says so on the root
// window, with a check window that names itself, and lists full screen among what it does.
bool WindowManagerDoesFullScreen(Display* display, Window root) {
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
  Atom full_screen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
  if (check == None || supported == None || full_screen == None) return false;
  XSync(display, False);
  g_lookup_failed = false;
  XErrorHandler previous = XSetErrorHandler(OnLookupError);
  bool found = false;
  Window wm = WindowProperty(display, root, check);
  // A stale id left by a window manager that has gone fails here (the lookup error).
  if (wm != None && WindowProperty(display, wm, check) == wm && !g_lookup_failed) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_ATOM && format == 32 && data) {
      const Atom* atoms = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == full_screen;
    }
    if (data) XFree(data);
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  return found && !g_lookup_failed;
}
}  // namespace

namespace platform {
void InstallX11ErrorHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // SDL's X11 driver keeps the handler it finds and calls it after its own clean-up, so
  // installing these first leaves SDL's chain intact.
  XSetErrorHandler(OnProtocolError);
  XSetIOErrorHandler(OnConnectionLost);
}

void WatchX11Display(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = None;
  if (!X11Of(window, &display, &xwindow) || display == g_watched) return;
  g_watched = display;
  XSetIOErrorExitHandler(display, OnConnectionLostExit, nullptr);
}

bool TakeX11DisplayLoss() {
  static bool taken = false;
  if (taken || !g_display_lost) return false;
  taken = true;
  return true;
}

void CoverDisplayIfFullScreen(SDL_Window* window) {
  if (!window || g_display_lost) return;
  Uint32 flags = SDL_GetWindowFlags(window);
  if (!(flags & SDL_WINDOW_FULLSCREEN) || !(flags & SDL_WINDOW_SHOWN)) return;
  Display* display = nullptr;
  Window xwindow = None;
  if (!X11Of(window, &display, &xwindow)) return;
  SDL_Rect bounds;
  int index = SDL_GetWindowDisplayIndex(window);
  if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) return;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, xwindow, &attributes)) return;
  if (WindowManagerDoesFullScreen(display, attributes.root)) return;
  XMoveResizeWindow(display, xwindow, bounds.x, bounds.y, static_cast<unsigned>(bounds.w),
                    static_cast<unsigned>(bounds.h));
  XRaiseWindow(display, xwindow);
  XFlush(display);
}
}  // namespace platform
