// Memory for large pixel buffers, offered to the kernel for huge pages so that their first
// touch takes a few faults instead of one per 4 KiB page. Buffers of 256 KiB to 1.5 MiB
// share huge-page chunks by size class; a larger one is a 2 MiB-aligned mapping of its
// own, and a few freed ones are kept for the next buffer of the same size (the staging
// copies of textures come and go one after another). Smaller buffers come from the heap.
#pragma once

#include <cstddef>

namespace platform {

// size bytes (at least 1), reading as zero when zeroed, else of any content. Throws
// std::bad_alloc when there is no memory.
void* AllocateBulk(size_t size, bool zeroed);
// Returns what AllocateBulk(size, ...) gave; null does nothing.
void FreeBulk(void* p, size_t size) noexcept;

// The freed mappings kept for reuse, and their bytes (tests).
struct BulkCacheState {
  size_t mappings = 0;
  size_t bytes = 0;
};
BulkCacheState BulkCache();
// Unmaps every kept mapping.
void TrimBulkCache();

}  // namespace platform
