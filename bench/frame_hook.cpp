// A library the process benchmarks preload into the program they start (the game, the bare
// window peer, the draw probe). It sees every presented frame by wrapping
// SDL_GL_SwapWindow, and it can count heap allocations per frame by wrapping malloc.
//
// Controlled by the environment:
//   BENCH_HOOK_FD      descriptor the reports are written to, one line each:
//                        "first_frame <CLOCK_MONOTONIC ns>" when the first swap returns,
//                        "allocs <own> <libraries> <frames>" after the counted frames
//   BENCH_HOOK_COUNT   "<skipped frames>,<counted frames>": count the allocations made from
//                      the end of the skipped frames to the end of the counted ones
//   BENCH_HOOK_EXIT    "first_frame" or "allocs": leave at once after that report
//
// An allocation is the program's own (the engine, the platform layer and the game, all
// linked into the executable) when the first frame of its call stack outside the C and C++
// runtimes lies in the executable; otherwise it belongs to a library (SDL, the GL driver
// and its threads, code without a module such as compiled shaders).
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#include <unwind.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
}

namespace {
enum class Owner : uint8_t { kProgram, kRuntime, kHook, kLibrary };

struct Segment {
  uintptr_t begin;
  uintptr_t end;
  Owner owner;
};

// Filled before counting starts, read by every counted allocation; no allocation here.
constexpr int kMaxSegments = 1024;
Segment g_segments[kMaxSegments];
int g_segment_count = 0;

std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_own{0};
std::atomic<uint64_t> g_library{0};
__attribute__((tls_model("initial-exec"))) thread_local bool t_inside = false;

int g_fd = -1;
long g_skip = -1;
long g_count = 0;
long g_frames = 0;
bool g_exit_first_frame = false;
bool g_exit_allocs = false;

bool Contains(const char* name, const char* part) { return name && std::strstr(name, part) != nullptr; }

Owner OwnerOfModule(const char* name, int index, const dl_phdr_info* info) {
  // The hook's own segments: found by an address inside it.
  const uintptr_t self = reinterpret_cast<uintptr_t>(&OwnerOfModule);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& p = info->dlpi_phdr[i];
    if (p.p_type != PT_LOAD) continue;
    const uintptr_t begin = info->dlpi_addr + p.p_vaddr;
    if (self >= begin && self < begin + p.p_memsz) return Owner::kHook;
  }
  if (index == 0) return Owner::kProgram;  // the executable comes first
  static const char* const kRuntimes[] = {"/libc.so",  "/libstdc++.so", "/libgcc_s.so",   "/libm.so",
                                          "/ld-linux", "linux-vdso",    "/libpthread.so", "/libdl.so"};
  for (const char* runtime : kRuntimes)
    if (Contains(name, runtime)) return Owner::kRuntime;
  return Owner::kLibrary;
}

int AddModule(dl_phdr_info* info, size_t, void* data) {
  int& index = *static_cast<int*>(data);
  const Owner owner = OwnerOfModule(info->dlpi_name, index++, info);
  for (int i = 0; i < info->dlpi_phnum && g_segment_count < kMaxSegments; ++i) {
    const ElfW(Phdr)& p = info->dlpi_phdr[i];
    if (p.p_type != PT_LOAD || !(p.p_flags & PF_X)) continue;
    const uintptr_t begin = info->dlpi_addr + p.p_vaddr;
    g_segments[g_segment_count++] = {begin, begin + p.p_memsz, owner};
  }
  return 0;
}

// The modules loaded now: the GL driver is loaded when the window gets its context, so
// this runs again when counting starts.
void MapModules() {
  g_segment_count = 0;
  int index = 0;
  dl_iterate_phdr(AddModule, &index);
}

Owner OwnerOf(uintptr_t address) {
  for (int i = 0; i < g_segment_count; ++i)
    if (address >= g_segments[i].begin && address < g_segments[i].end) return g_segments[i].owner;
  return Owner::kLibrary;  // no module: generated code
}

struct Walk {
  Owner found = Owner::kLibrary;
  bool decided = false;
};

_Unwind_Reason_Code Visit(_Unwind_Context* context, void* data) {
  auto* walk = static_cast<Walk*>(data);
  const uintptr_t ip = _Unwind_GetIP(context);
  if (ip == 0) return _URC_END_OF_STACK;
  const Owner owner = OwnerOf(ip - 1);  // the call instruction, not the one after it
  if (owner == Owner::kHook || owner == Owner::kRuntime) return _URC_NO_REASON;
  walk->found = owner;
  walk->decided = true;
  return _URC_END_OF_STACK;
}

void Note() {
  if (!g_counting.load(std::memory_order_relaxed) || t_inside) return;
  t_inside = true;  // the unwinder may allocate the first time it runs
  Walk walk;
  _Unwind_Backtrace(Visit, &walk);
  (walk.found == Owner::kProgram ? g_own : g_library).fetch_add(1, std::memory_order_relaxed);
  t_inside = false;
}

void Report(const char* line) {
  if (g_fd < 0) return;
  const size_t n = std::strlen(line);
  for (size_t done = 0; done < n;) {
    const ssize_t w = write(g_fd, line + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    done += size_t(w);
  }
}

__attribute__((constructor)) void ReadSettings() {
  if (const char* fd = std::getenv("BENCH_HOOK_FD")) g_fd = std::atoi(fd);
  if (const char* count = std::getenv("BENCH_HOOK_COUNT")) {
    if (std::sscanf(count, "%ld,%ld", &g_skip, &g_count) != 2 || g_skip < 0 || g_count <= 0) g_skip = -1;
  }
  if (const char* leave = std::getenv("BENCH_HOOK_EXIT")) {
    g_exit_first_frame = std::strcmp(leave, "first_frame") == 0;
    g_exit_allocs = std::strcmp(leave, "allocs") == 0;
  }
  // The unwinder's first walk loads and sets up what it needs; do it before any counting.
  Walk warm;
  _Unwind_Backtrace(Visit, &warm);
}

void AfterSwap() {
  ++g_frames;
  char line[128];
  if (g_frames == 1) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::snprintf(line, sizeof line, "first_frame %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    Report(line);
    if (g_exit_first_frame) _exit(0);
  }
  if (g_skip < 0) return;
  if (g_frames == g_skip + 1) {
    MapModules();
    g_own = 0;
    g_library = 0;
    g_counting = true;
  } else if (g_frames == g_skip + 1 + g_count) {
    g_counting = false;
    std::snprintf(line, sizeof line, "allocs %llu %llu %ld\n", (unsigned long long)g_own.load(),
                  (unsigned long long)g_library.load(), g_count);
    Report(line);
    if (g_exit_allocs) _exit(0);
  }
}
}  // namespace

extern "C" {
struct SDL_Window;

__attribute__((visibility("default"))) void SDL_GL_SwapWindow(SDL_Window* window) {
  using Swap = void (*)(SDL_Window*);
  static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  if (real) real(window);
  AfterSwap();
}

__attribute__((visibility("default"))) void* malloc(size_t size) {
  Note();
  return __libc_malloc(size);
}

__attribute__((visibility("default"))) void* calloc(size_t count, size_t size) {
  Note();
  return __libc_calloc(count, size);
}

__attribute__((visibility("default"))) void* realloc(void* block, size_t size) {
  if (size) Note();
  return __libc_realloc(block, size);
}

__attribute__((visibility("default"))) void* memalign(size_t alignment, size_t size) {
  Note();
  return __libc_memalign(alignment, size);
}

__attribute__((visibility("default"))) void* aligned_alloc(size_t alignment, size_t size) {
  Note();
  return __libc_memalign(alignment, size);
}

__attribute__((visibility("default"))) int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1))) return EINVAL;
  Note();
  void* block = __libc_memalign(alignment, size);
  if (!block && size) return ENOMEM;
  *out = block;
  return 0;
}

__attribute__((visibility("default"))) void* valloc(size_t size) {
  Note();
  return __libc_valloc(size);
}

__attribute__((visibility("default"))) void* pvalloc(size_t size) {
  Note();
  return __libc_pvalloc(size);
}
}
