#include "platform/internal/gl_functions.h"

#include <cstring>
#include <string>

#include "platform/internal/window_x11.h"
#include "platform/win32_debug.h"

namespace platform::gl {
namespace {
struct State {
  Functions functions;
  SDL_GLContext context = nullptr;
  SDL_Window* own_window = nullptr;  // hidden; the context is made on it
  bool failed = false;
  int max_texture_size = 2048;
  int max_texture_units = 2;
  bool anisotropy = false;
  int max_anisotropy = 1;
  bool bgra = false;
  GLuint bound_framebuffer = 0;
  bool framebuffer_known = false;
  unsigned draw_state_epoch = 1;
};

State& S() {
  static auto* state = new State;
  return *state;
}

bool LoadFunctions(Functions& f) {
  bool complete = true;
#define PLATFORM_GL_LOAD(ret, name, args)                                              \
  f.name = reinterpret_cast<ret(GLAPIENTRY*) args>(SDL_GL_GetProcAddress("gl" #name)); \
  if (!f.name) {                                                                       \
    OutputDebugStringA("OpenGL: missing entry point gl" #name "\n");                   \
    complete = false;                                                                  \
  }
  PLATFORM_GL_FUNCTIONS(PLATFORM_GL_LOAD)
#undef PLATFORM_GL_LOAD
  return complete;
}

// Whether name is a whole word of a space-separated extension list (GL's, EGL's, GLX's).
bool InExtensionList(const char* all, const char* name) {
  if (!all) return false;
  size_t len = std::strlen(name);
  for (const char* p = all; (p = std::strstr(p, name)) != nullptr; p += len) {
    bool starts = p == all || p[-1] == ' ';
    bool ends = p[len] == ' ' || p[len] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

bool HasExtension(const Functions& f, const char* name) {
  return InExtensionList(reinterpret_cast<const char*>(f.GetString(GL_EXTENSIONS)), name);
}

bool Create() {
  State& s = S();
  if (s.failed) return false;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) platform::InstallX11ErrorHandlers();
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      OutputDebugStringA((std::string("OpenGL: no video: ") + SDL_GetError() + "\n").c_str());
      return false;
    }
    RequestWindowFormat();
  }
  // The fixed-function pipeline needs a compatibility context; 2.1 asks for the highest
  // compatibility version the driver has.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  // The context lives on a hidden window of its own: SDL unloads the GL library when its
  // last GL window closes, so this window keeps the library, and the context, for the
  // whole run whatever happens to the program's windows.
  if (!s.own_window) s.own_window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!s.own_window) {
    UseDefaultWindowFormat();
    s.own_window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  }
  if (!s.own_window) {
    OutputDebugStringA((std::string("OpenGL: no window for the context: ") + SDL_GetError() + "\n").c_str());
    return false;
  }
  platform::WatchX11Display(s.own_window);
  s.context = SDL_GL_CreateContext(s.own_window);
  if (!s.context) {
    OutputDebugStringA((std::string("OpenGL: no context: ") + SDL_GetError() + "\n").c_str());
    return false;
  }
  if (!LoadFunctions(s.functions)) {
    SDL_GL_DeleteContext(s.context);
    s.context = nullptr;
    s.failed = true;
    return false;
  }
  const Functions& f = s.functions;
  GLint value = 0;
  f.GetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
  if (value > 0) s.max_texture_size = value;
  value = 0;
  f.GetIntegerv(GL_MAX_TEXTURE_UNITS, &value);
  if (value > 0) s.max_texture_units = value;
  s.anisotropy = HasExtension(f, "GL_EXT_texture_filter_anisotropic") ||
                 HasExtension(f, "GL_ARB_texture_filter_anisotropic");
  if (s.anisotropy) {
    GLfloat level = 1;
    f.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &level);
    s.max_anisotropy = level >= 1 ? static_cast<int>(level) : 1;
  }
  s.bgra = HasExtension(f, "GL_ARB_vertex_array_bgra") || HasExtension(f, "GL_EXT_vertex_array_bgra");
  if (!s.bgra) {
    const char* version = reinterpret_cast<const char*>(f.GetString(GL_VERSION));
    int major = version ? version[0] - '0' : 0;
    int minor = version && version[1] == '.' ? version[2] - '0' : 0;
    s.bgra = major > 3 || (major == 3 && minor >= 2);
  }
  s.framebuffer_known = false;
  ++s.draw_state_epoch;
  return true;
}
}  // namespace

const Functions& F() { return S().functions; }

bool Ready() { return S().context != nullptr; }

bool Activate(SDL_Window* window) {
  State& s = S();
  if (!s.context && !Create()) return false;
  SDL_Window* target = window ? window : (SDL_GL_GetCurrentWindow() ? SDL_GL_GetCurrentWindow() : s.own_window);
  if (SDL_GL_GetCurrentContext() == s.context && SDL_GL_GetCurrentWindow() == target) return true;
  if (SDL_GL_MakeCurrent(target, s.context) != 0) {
    OutputDebugStringA((std::string("OpenGL: cannot draw in the window: ") + SDL_GetError() + "\n").c_str());
    return false;
  }
  s.framebuffer_known = false;
  return true;
}

bool Current() { return S().context && SDL_WasInit(SDL_INIT_VIDEO) && SDL_GL_GetCurrentContext() == S().context; }

SDL_Window* CurrentWindow() {
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  return w ? w : S().own_window;
}

int MaxTextureSize() { return S().max_texture_size; }
int MaxTextureUnits() { return S().max_texture_units; }
bool HasAnisotropy() { return S().anisotropy; }
int MaxAnisotropy() { return S().max_anisotropy; }
bool HasBgraVertexColors() { return S().bgra; }

void RequestWindowFormat() {
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

void UseDefaultWindowFormat() {
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

namespace {
// The offscreen driver backs a window with a pbuffer made at the window's first size; only
// EGL knows its size afterwards.
bool OffscreenSurfaceSize(int* width, int* height) {
  using EglDisplay = void*;
  using EglSurface = void*;
  using GetDisplay = EglDisplay (*)();
  using GetSurface = EglSurface (*)(int32_t);
  using Query = unsigned (*)(EglDisplay, EglSurface, int32_t, int32_t*);
  static const auto get_display = reinterpret_cast<GetDisplay>(SDL_GL_GetProcAddress("eglGetCurrentDisplay"));
  static const auto get_surface = reinterpret_cast<GetSurface>(SDL_GL_GetProcAddress("eglGetCurrentSurface"));
  static const auto query = reinterpret_cast<Query>(SDL_GL_GetProcAddress("eglQuerySurface"));
  if (!get_display || !get_surface || !query) return false;
  constexpr int32_t kDraw = 0x3059, kWidth = 0x3057, kHeight = 0x3056;  // EGL_DRAW, EGL_WIDTH, EGL_HEIGHT
  EglDisplay display = get_display();
  EglSurface surface = display ? get_surface(kDraw) : nullptr;
  int32_t w = 0, h = 0;
  if (!surface || !query(display, surface, kWidth, &w) || !query(display, surface, kHeight, &h)) return false;
  *width = w;
  *height = h;
  return true;
}
}  // namespace

namespace {
// The EGL surface the context draws in (the offscreen driver's): its buffer age where the
// driver tells it; otherwise 1 where the colour buffer is preserved across swaps, which
// EGL says of a surface with EGL_BUFFER_PRESERVED and of every pbuffer (a swap has no
// effect on one). Mesa's offscreen pbuffer has neither the buffer age extension nor the
// preserved swap behaviour, but is a pbuffer.
int EglBackBufferAge() {
  using EglDisplay = void*;
  using EglSurface = void*;
  using GetDisplay = EglDisplay (*)();
  using GetSurface = EglSurface (*)(int32_t);
  using Query = unsigned (*)(EglDisplay, EglSurface, int32_t, int32_t*);
  using QueryString = const char* (*)(EglDisplay, int32_t);
  static const auto get_display = reinterpret_cast<GetDisplay>(SDL_GL_GetProcAddress("eglGetCurrentDisplay"));
  static const auto get_surface = reinterpret_cast<GetSurface>(SDL_GL_GetProcAddress("eglGetCurrentSurface"));
  static const auto query = reinterpret_cast<Query>(SDL_GL_GetProcAddress("eglQuerySurface"));
  static const auto query_string = reinterpret_cast<QueryString>(SDL_GL_GetProcAddress("eglQueryString"));
  if (!get_display || !get_surface || !query || !query_string) return 0;
  // EGL_DRAW, EGL_EXTENSIONS, EGL_BUFFER_AGE_EXT, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED,
  // EGL_LARGEST_PBUFFER.
  constexpr int32_t kDraw = 0x3059, kExtensions = 0x3055, kBufferAge = 0x313D, kSwapBehavior = 0x3093,
                    kPreserved = 0x3094, kLargestPbuffer = 0x3058;
  EglDisplay display = get_display();
  EglSurface surface = display ? get_surface(kDraw) : nullptr;
  if (!surface) return 0;
  static EglDisplay known_display = nullptr;
  static bool has_age = false;
  if (display != known_display) {
    has_age = InExtensionList(query_string(display, kExtensions), "EGL_EXT_buffer_age");
    known_display = display;
  }
  int32_t value = 0;
  if (has_age) return query(display, surface, kBufferAge, &value) && value > 0 ? value : 0;
  if (query(display, surface, kSwapBehavior, &value) && value == kPreserved) return 1;
  // Asked of a window or pixmap surface, EGL_LARGEST_PBUFFER leaves the value alone.
  value = -1;
  if (query(display, surface, kLargestPbuffer, &value) && value != -1) return 1;
  return 0;
}

// GLX's buffer age, where the server has GLX_EXT_buffer_age (this Mesa under Xvfb has not).
int GlxBackBufferAge() {
  // SDL draws with GLX under X unless told to use EGL; asked through EGL, GLX's entry
  // points would be stubs.
  if (SDL_GetHintBoolean("SDL_VIDEO_X11_FORCE_EGL", SDL_FALSE)) return 0;
  using GetDisplay = void* (*)();
  using GetDrawable = unsigned long (*)();
  using QueryExtensions = const char* (*)(void*, int);
  using QueryDrawable = void (*)(void*, unsigned long, int, unsigned*);
  static const auto get_display = reinterpret_cast<GetDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
  static const auto get_drawable = reinterpret_cast<GetDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
  static const auto query_extensions = reinterpret_cast<QueryExtensions>(
      SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  static const auto query = reinterpret_cast<QueryDrawable>(SDL_GL_GetProcAddress("glXQueryDrawable"));
  if (!get_display || !get_drawable || !query_extensions || !query) return 0;
  void* display = get_display();
  unsigned long drawable = display ? get_drawable() : 0;
  if (!drawable) return 0;
  static void* known_display = nullptr;
  static bool has_age = false;
  if (display != known_display) {
    has_age = InExtensionList(query_extensions(display, 0), "GLX_EXT_buffer_age");
    known_display = display;
  }
  if (!has_age) return 0;
  constexpr int kBackBufferAge = 0x20F4;  // GLX_BACK_BUFFER_AGE_EXT
  unsigned age = 0;
  query(display, drawable, kBackBufferAge, &age);
  return int(age);
}
}  // namespace

int BackBufferAge(SDL_Window* window) {
  if (!window || SDL_GL_GetCurrentWindow() != window || SDL_GL_GetCurrentContext() != S().context) return 0;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return 0;
  if (std::strcmp(driver, "offscreen") == 0) return EglBackBufferAge();
  if (std::strcmp(driver, "x11") == 0) return GlxBackBufferAge();
  return 0;
}

bool DescribeWindowFramebuffer(SDL_Window* window, WindowFramebuffer* out) {
  if (!window || !Activate(window)) return false;
  // The format is the window's for its whole life: asked once per window.
  static Uint32 known_window = 0;
  static WindowFramebuffer known;
  const Uint32 id = SDL_GetWindowID(window);
  BindFramebuffer(0);
  if (id != known_window) {
    const Functions& f = F();
    f.GetIntegerv(GL_RED_BITS, &known.red);
    f.GetIntegerv(GL_GREEN_BITS, &known.green);
    f.GetIntegerv(GL_BLUE_BITS, &known.blue);
    f.GetIntegerv(GL_ALPHA_BITS, &known.alpha);
    f.GetIntegerv(GL_DEPTH_BITS, &known.depth);
    f.GetIntegerv(GL_STENCIL_BITS, &known.stencil);
    known_window = id;
  }
  *out = known;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "offscreen") == 0) return OffscreenSurfaceSize(&out->width, &out->height);
  SDL_GL_GetDrawableSize(window, &out->width, &out->height);
  return out->width > 0 && out->height > 0;
}

void BindFramebuffer(GLuint id) {
  State& s = S();
  if (s.framebuffer_known && s.bound_framebuffer == id) return;
  s.functions.BindFramebuffer(GL_FRAMEBUFFER, id);
  s.bound_framebuffer = id;
  s.framebuffer_known = true;
}

GLuint BoundFramebuffer() { return S().framebuffer_known ? S().bound_framebuffer : 0; }

void InvalidateFramebufferCache() { S().framebuffer_known = false; }

void InvalidateDrawState() { ++S().draw_state_epoch; }
unsigned DrawStateEpoch() { return S().draw_state_epoch; }

}  // namespace platform::gl
