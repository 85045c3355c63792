// The plain peer of the game's start-up and idle loop: a bare SDL2 + OpenGL program that
// opens a 1024 x 768 window (or a full-screen one), clears it and presents.
//
//   bench_peer_window [--fullscreen] [--loop]
//
// Without --loop it presents one frame and leaves. With --loop it keeps presenting at the
// display's refresh rate (60 Hz when the display reports none), sleeping between frames,
// until it is asked to quit (SIGTERM or a window close).
#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <cstring>
#include <ctime>

namespace {
using ClearColorFn = void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat);
using ClearFn = void(APIENTRY*)(GLbitfield);

int64_t Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}
}  // namespace

int main(int argc, char** argv) {
  bool fullscreen = false, loop = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fullscreen") == 0) fullscreen = true;
    if (std::strcmp(argv[i], "--loop") == 0) loop = true;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  // The same context the game's layer asks for: compatibility, the highest version.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  const Uint32 flags = SDL_WINDOW_OPENGL | (fullscreen ? Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
  SDL_Window* window = SDL_CreateWindow("peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768, flags);
  if (!window) return 1;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) return 1;
  auto clear_color = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
  auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
  if (!clear_color || !clear) return 1;
  // The pacing below does the waiting; a swap that blocks as well would halve the rate.
  SDL_GL_SetSwapInterval(0);
  clear_color(0, 0, 0, 1);

  SDL_DisplayMode desktop{};
  int rate = SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.refresh_rate > 0 ? desktop.refresh_rate : 60;
  const int64_t period = 1000000000 / rate;
  int64_t next = Now();
  bool running = true;
  do {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) running = false;
    clear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    next += period;
    const int64_t now = Now();
    if (next < now) next = now;  // fell behind: no burst to catch up
    timespec until{time_t(next / 1000000000), long(next % 1000000000)};
    while (loop && running && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
  } while (loop && running);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
