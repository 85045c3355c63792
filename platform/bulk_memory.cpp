#include "platform/bulk_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define BULK_MEMORY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BULK_MEMORY_ASAN 1
#endif
#endif
#ifdef BULK_MEMORY_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace platform {
namespace {
// Under AddressSanitizer the bytes of a block past its buffer, and blocks while they are
// free, are marked unreadable: the checks see overruns as they do on the heap.
void Poison([[maybe_unused]] void* p, [[maybe_unused]] size_t bytes) {
#ifdef BULK_MEMORY_ASAN
  ASAN_POISON_MEMORY_REGION(p, bytes);
#endif
}
void Unpoison([[maybe_unused]] void* p, [[maybe_unused]] size_t bytes) {
#ifdef BULK_MEMORY_ASAN
  ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#endif
}

constexpr size_t kHugePage = size_t(2) << 20;
// Enough for a texture's staging copy and the resampled levels beside it, bounded so
// that little stays held once loading is over.
constexpr size_t kKeptMappings = 4;
constexpr size_t kKeptBytes = size_t(24) << 20;

size_t PageSize() {
  static const size_t page = [] {
    const long p = sysconf(_SC_PAGESIZE);
    return p > 0 ? static_cast<size_t>(p) : size_t(4096);
  }();
  return page;
}

// The length mapped for a buffer: whole pages. Only whole 2 MiB ranges get huge pages;
// a tail past the last one stays in small pages rather than rounding the buffer up.
size_t MappedLength(size_t size) {
  const size_t page = PageSize();
  return (size + page - 1) / page * page;
}

// Buffers of kMediumMinimum bytes up to kMediumMaximum share huge-page chunks: each
// size class cuts chunks into equal blocks. The classes are 256 KiB and 384 KiB times a
// power of two (texture levels are powers of two, pictures often three bytes a pixel);
// a chunk of 2 MiB holds blocks of the first kind, one of 6 MiB those of the second.
// Freed blocks wait for the next buffer of their class; chunks are never unmapped.
constexpr size_t kMediumMinimum = size_t(256) << 10;
constexpr size_t kClassSizes[] = {size_t(256) << 10, size_t(384) << 10, size_t(512) << 10,
                                  size_t(768) << 10, size_t(1) << 20,   size_t(1536) << 10};
constexpr size_t kClassCount = sizeof(kClassSizes) / sizeof(kClassSizes[0]);
constexpr size_t kMediumMaximum = kClassSizes[kClassCount - 1];

bool Medium(size_t size) { return size >= kMediumMinimum && size <= kMediumMaximum; }
bool Small(size_t size) { return size < kMediumMinimum; }

size_t ClassOf(size_t size) {
  size_t c = 0;
  while (kClassSizes[c] < size) ++c;
  return c;
}

size_t ChunkBytes(size_t c) { return c % 2 ? 3 * kHugePage : kHugePage; }

struct SizeClass {
  std::vector<void*> free;   // blocks given back; their bytes are whatever was written
  uint8_t* fresh = nullptr;  // the rest of the newest chunk, never handed out: zero
  size_t fresh_bytes = 0;
};

struct Kept {
  void* base = nullptr;
  size_t length = 0;
};

struct Cache {
  std::mutex lock;
  std::array<Kept, kKeptMappings> kept{};
  size_t bytes = 0;
  std::array<SizeClass, kClassCount> classes;
};

Cache& TheCache() {
  static Cache* cache = new Cache();  // used until exit, also by destructors of statics
  return *cache;
}

void* MapAligned(size_t length) {
  // Over-map by one huge page, then cut the ends off so the start is 2 MiB-aligned.
  const size_t span = length + kHugePage;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t(kHugePage) - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const uintptr_t end = start + span;
  if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  void* p = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  if (length >= kHugePage) madvise(p, length, MADV_HUGEPAGE);  // a hint; failure is harmless
#endif
  return p;
}

// Unmapped memory carries no marks: the addresses may come back from any mapping.
void Unmap(void* p, size_t length) {
  Unpoison(p, length);
  munmap(p, length);
}

// A kept mapping of exactly this length, or null.
void* TakeKept(size_t length) {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  for (Kept& k : cache.kept) {
    if (k.base && k.length == length) {
      void* p = k.base;
      k = Kept{};
      cache.bytes -= length;
      return p;
    }
  }
  return nullptr;
}

// Keeps the mapping when there is room, else unmaps it. The oldest kept one makes room.
void Keep(void* p, size_t length) {
  Cache& cache = TheCache();
  Kept evicted[kKeptMappings];
  size_t evicted_count = 0;
  {
    std::lock_guard<std::mutex> guard(cache.lock);
    if (length <= kKeptBytes) {
      // Slots fill from the front; the front is the oldest.
      size_t used = 0;
      while (used < kKeptMappings && cache.kept[used].base) ++used;
      while (used > 0 && (used == kKeptMappings || cache.bytes + length > kKeptBytes)) {
        evicted[evicted_count++] = cache.kept[0];
        cache.bytes -= cache.kept[0].length;
        for (size_t i = 1; i < used; ++i) cache.kept[i - 1] = cache.kept[i];
        cache.kept[--used] = Kept{};
      }
      cache.kept[used] = Kept{p, length};
      cache.bytes += length;
      p = nullptr;
    }
  }
  for (size_t i = 0; i < evicted_count; ++i) Unmap(evicted[i].base, evicted[i].length);
  if (p) Unmap(p, length);
}
void* AllocateMedium(size_t size, bool zeroed) {
  const size_t c = ClassOf(size);
  const size_t block = kClassSizes[c];
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  SizeClass& k = cache.classes[c];
  if (!k.free.empty()) {
    void* p = k.free.back();
    k.free.pop_back();
    Unpoison(p, size);
    if (zeroed) std::memset(p, 0, size);
    return p;
  }
  if (k.fresh_bytes < block) {
    const size_t chunk = ChunkBytes(c);
    void* p = MapAligned(chunk);
    if (!p) throw std::bad_alloc();
    k.fresh = static_cast<uint8_t*>(p);
    k.fresh_bytes = chunk;
  }
  void* p = k.fresh;  // never written: reads as zero
  k.fresh += block;
  k.fresh_bytes -= block;
  Poison(static_cast<uint8_t*>(p) + size, block - size);
  return p;
}

void FreeMedium(void* p, size_t size) noexcept {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  const size_t c = ClassOf(size);
  Poison(p, kClassSizes[c]);
  try {
    cache.classes[c].free.push_back(p);
  } catch (...) {
    // No room to note the block: it stays mapped and unused.
  }
}
}  // namespace

void* AllocateBulk(size_t size, bool zeroed) {
  if (size == 0) size = 1;
  if (Medium(size)) return AllocateMedium(size, zeroed);
  if (Small(size)) {
    void* p = zeroed ? std::calloc(size, 1) : std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
  }
  const size_t length = MappedLength(size);
  if (void* p = TakeKept(length)) {
    Unpoison(p, size);
    if (zeroed) std::memset(p, 0, size);
    return p;
  }
  void* p = MapAligned(length);  // fresh mappings read as zero
  if (!p) throw std::bad_alloc();
  Poison(static_cast<uint8_t*>(p) + size, length - size);
  return p;
}

void FreeBulk(void* p, size_t size) noexcept {
  if (!p) return;
  if (size == 0) size = 1;
  if (Medium(size)) return FreeMedium(p, size);
  if (Small(size)) {
    std::free(p);
    return;
  }
  const size_t length = MappedLength(size);
  Poison(p, length);
  Keep(p, length);
}

BulkCacheState BulkCache() {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  BulkCacheState state;
  for (const Kept& k : cache.kept) state.mappings += k.base ? 1 : 0;
  state.bytes = cache.bytes;
  return state;
}

void TrimBulkCache() {
  Cache& cache = TheCache();
  std::array<Kept, kKeptMappings> all;
  {
    std::lock_guard<std::mutex> guard(cache.lock);
    all = cache.kept;
    cache.kept = {};
    cache.bytes = 0;
  }
  for (const Kept& k : all)
    if (k.base) Unmap(k.base, k.length);
}

}  // namespace platform
