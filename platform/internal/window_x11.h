// Inside the window family: what it does about the X server when SDL's video driver is X11.
// Every call is a no-op under any other driver. Nothing outside the platform layer
// includes this.
#pragma once

struct SDL_Window;

namespace platform {
// Xlib's own handlers end the process on any error: a BadWindow about a window that the
// window manager has just withdrawn would kill the program with nothing saved. These
// replace them: a protocol error is reported and absorbed, and the loss of the display is
// noted (see TakeX11DisplayLoss) instead of ending the process. Call before SDL's video
// starts; later calls do nothing.
void InstallX11ErrorHandlers();

// Keeps the loss of the display connection that window uses from ending the process
// (Xlib's handler for it belongs to each connection, so it is set once one is known).
void WatchX11Display(SDL_Window* window);

// True once after the display connection was lost: the message queue then posts WM_QUIT,
// so the program ends through its normal shut-down.
bool TakeX11DisplayLoss();

// Full screen is a request to the window manager; with none running the window would keep
// its size. For a window in SDL's full-screen state and shown, with no window manager that
// handles full screen, the window is moved over its display and raised here.
void CoverDisplayIfFullScreen(SDL_Window* window);
}  // namespace platform
