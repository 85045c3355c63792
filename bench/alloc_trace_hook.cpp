// A library to preload into a bench program or the game when its frames allocate and they
// should not: it wraps the heap functions and, over the frames BENCH_HOOK_COUNT names (as
// the frame hook reads it: "<skipped frames>,<counted frames>", frames being buffer swaps),
// writes the call stack of every allocation the program makes itself to standard error.
// An allocation is the program's own when the first frame of its stack outside the C and
// C++ runtimes lies in the executable, as the frame hook decides it.
//
//   LD_PRELOAD=build/bench/bench/libbench_alloc_trace.so BENCH_HOOK_COUNT=30,60
//     build/bench/bench/game_bench --count-allocs 2>&1 | c++filt   (one command line)
//
// Names come from the dynamic symbol table (the game bench exports its symbols); for the
// others, addr2line reads the printed offsets.
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {
struct Range {
  uintptr_t begin, end;
  bool program;  // the executable; otherwise a runtime to look past
};
constexpr int kMaxRanges = 256;
Range g_ranges[kMaxRanges];
int g_range_count = 0;
uintptr_t g_self_begin = 0, g_self_end = 0;

std::atomic<bool> g_tracing{false};
std::atomic<long> g_seen{0};
__attribute__((tls_model("initial-exec"))) thread_local bool t_inside = false;
long g_skip = -1, g_count = 0, g_frames = 0;

int AddModule(dl_phdr_info* info, size_t, void* data) {
  int& index = *static_cast<int*>(data);
  const char* name = info->dlpi_name ? info->dlpi_name : "";
  const bool program = index++ == 0;
  bool runtime = false;
  for (const char* r : {"/libc.so", "/libstdc++.so", "/libgcc_s.so", "/libm.so", "/ld-linux", "/libpthread.so"})
    runtime = runtime || std::strstr(name, r) != nullptr;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& p = info->dlpi_phdr[i];
    if (p.p_type != PT_LOAD || !(p.p_flags & PF_X)) continue;
    const uintptr_t begin = info->dlpi_addr + p.p_vaddr, end = begin + p.p_memsz;
    const uintptr_t self = reinterpret_cast<uintptr_t>(&AddModule);
    if (self >= begin && self < end) {
      g_self_begin = begin;
      g_self_end = end;
    } else if ((program || runtime) && g_range_count < kMaxRanges) {
      g_ranges[g_range_count++] = {begin, end, program};
    }
  }
  return 0;
}

// 1: the program's own, 0: a library's, -1: look further up.
int Classify(uintptr_t ip) {
  if (ip >= g_self_begin && ip < g_self_end) return -1;
  for (int i = 0; i < g_range_count; ++i)
    if (ip >= g_ranges[i].begin && ip < g_ranges[i].end) return g_ranges[i].program ? 1 : -1;
  return 0;
}

void Note(size_t size) {
  if (!g_tracing.load(std::memory_order_relaxed) || t_inside) return;
  t_inside = true;
  void* frames[32];
  const int depth = backtrace(frames, 32);
  int own = 0;
  for (int i = 0; i < depth && own == 0; ++i) {
    const int c = Classify(reinterpret_cast<uintptr_t>(frames[i]) - 1);
    if (c >= 0) own = c == 1 ? 1 : 2;
  }
  if (own == 1) {
    char line[96];
    const long n = ++g_seen;
    const int len = std::snprintf(line, sizeof line, "--- allocation %ld: %zu bytes, thread %d\n", n, size, gettid());
    if (len > 0) (void)!write(2, line, size_t(len));
    backtrace_symbols_fd(frames, depth, 2);
  }
  t_inside = false;
}

__attribute__((constructor)) void ReadSettings() {
  if (const char* count = std::getenv("BENCH_HOOK_COUNT"))
    if (std::sscanf(count, "%ld,%ld", &g_skip, &g_count) != 2 || g_skip < 0 || g_count <= 0) g_skip = -1;
  void* warm[4];
  t_inside = true;
  backtrace(warm, 4);  // loads the unwinder before anything is traced
  t_inside = false;
}

void AfterSwap() {
  ++g_frames;
  if (g_skip < 0) return;
  if (g_frames == g_skip + 1) {
    g_range_count = 0;
    int index = 0;
    dl_iterate_phdr(AddModule, &index);
    g_tracing = true;
  } else if (g_frames == g_skip + 1 + g_count) {
    g_tracing = false;
    char line[96];
    const int len = std::snprintf(line, sizeof line, "--- %ld allocations of the program in %ld frames\n",
                                  g_seen.load(), g_count);
    if (len > 0) (void)!write(2, line, size_t(len));
    _exit(0);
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
  Note(size);
  return __libc_malloc(size);
}
__attribute__((visibility("default"))) void* calloc(size_t count, size_t size) {
  Note(count * size);
  return __libc_calloc(count, size);
}
__attribute__((visibility("default"))) void* realloc(void* block, size_t size) {
  if (size) Note(size);
  return __libc_realloc(block, size);
}
__attribute__((visibility("default"))) void* memalign(size_t alignment, size_t size) {
  Note(size);
  return __libc_memalign(alignment, size);
}
__attribute__((visibility("default"))) void* aligned_alloc(size_t alignment, size_t size) {
  Note(size);
  return __libc_memalign(alignment, size);
}
}
