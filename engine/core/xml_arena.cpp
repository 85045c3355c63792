#include "engine/core/xml_arena.h"

#include <algorithm>
#include <cstddef>
#include <new>

struct XmlArenaBlock {
  XmlArenaBlock* next;
  size_t size;  // bytes after the header
};

namespace {
constexpr size_t kBlockHeader = (sizeof(XmlArenaBlock) + alignof(std::max_align_t) - 1) &
                                ~(alignof(std::max_align_t) - 1);
// Blocks double up to this size; larger single requests get a block of their own.
constexpr size_t kLargestBlock = size_t{8} << 20;

// The freed blocks a thread keeps. Plain data, so that it stays usable after the thread's
// cleanup has run (documents destroyed with the static objects then free their blocks).
struct BlockCache {
  static constexpr int kCount = 4;
  static constexpr size_t kMostBytes = size_t{32} << 20;
  XmlArenaBlock* blocks[kCount];
  size_t bytes;
  bool closed;
};
thread_local BlockCache t_cache;

void FreeBlock(XmlArenaBlock* block) { ::operator delete(block); }

struct BlockCacheCleanup {
  bool registered = false;
  ~BlockCacheCleanup() {
    for (XmlArenaBlock*& block : t_cache.blocks) {
      if (block) FreeBlock(block);
      block = nullptr;
    }
    t_cache.bytes = 0;
    t_cache.closed = true;
  }
};
thread_local BlockCacheCleanup t_cleanup;

// The smallest kept block of at least bytes, or null. A block much larger than asked for
// stays for a document of its size: a small document may live long.
XmlArenaBlock* TakeBlock(size_t bytes) {
  const size_t most = 2 * bytes + 65536;
  int best = -1;
  for (int i = 0; i < BlockCache::kCount; ++i) {
    XmlArenaBlock* b = t_cache.blocks[i];
    if (b && b->size >= bytes && b->size <= most && (best < 0 || b->size < t_cache.blocks[best]->size)) best = i;
  }
  if (best < 0) return nullptr;
  XmlArenaBlock* block = t_cache.blocks[best];
  t_cache.blocks[best] = nullptr;
  t_cache.bytes -= block->size;
  return block;
}

// Keeps the block when there is room, making room by freeing smaller ones.
void ReleaseBlock(XmlArenaBlock* block) {
  if (t_cache.closed || block->size > BlockCache::kMostBytes) return FreeBlock(block);
  t_cleanup.registered = true;  // the first use registers the cleanup of this thread
  for (;;) {
    int empty = -1, smallest = -1;
    for (int i = 0; i < BlockCache::kCount; ++i) {
      XmlArenaBlock* b = t_cache.blocks[i];
      if (!b) empty = i;
      else if (smallest < 0 || b->size < t_cache.blocks[smallest]->size) smallest = i;
    }
    if (empty >= 0 && t_cache.bytes + block->size <= BlockCache::kMostBytes) {
      t_cache.blocks[empty] = block;
      t_cache.bytes += block->size;
      return;
    }
    if (smallest < 0 || t_cache.blocks[smallest]->size >= block->size) return FreeBlock(block);
    t_cache.bytes -= t_cache.blocks[smallest]->size;
    FreeBlock(t_cache.blocks[smallest]);
    t_cache.blocks[smallest] = nullptr;
  }
}
}  // namespace

XmlArena* XmlArena::Create(size_t first_block, size_t next_block) {
  XmlArena* arena = new XmlArena(std::max<size_t>(next_block, 256));
  if (first_block) arena->AddBlock(first_block);
  return arena;
}

void XmlArena::AddBlock(size_t bytes) {
  XmlArenaBlock* block = TakeBlock(bytes);
  if (!block) {
    block = static_cast<XmlArenaBlock*>(::operator new(kBlockHeader + bytes));
    block->size = bytes;
  }
  block->next = m_blocks;
  m_blocks = block;
  m_cursor = reinterpret_cast<char*>(block) + kBlockHeader;
  m_limit = m_cursor + block->size;
}

void* XmlArena::AllocateInNewBlock(size_t bytes, size_t align) {
  size_t size = m_next_block;
  if (bytes + align > size) size = bytes + align;
  else m_next_block = std::min(m_next_block * 2, std::max(kLargestBlock, m_next_block));
  AddBlock(size);
  return Allocate(bytes, align);
}

void XmlArena::Merge(XmlArena* a, XmlArena* b) {
  a = a->Root();
  b = b->Root();
  if (a == b) return;
  b->m_forward = a;
  a->m_holders += b->m_holders;
  a->m_mixed = a->m_mixed || b->m_mixed;
  // b and the arenas b had absorbed go to the front of a's list.
  b->m_next_absorbed = b->m_absorbed;
  b->m_absorbed = nullptr;
  XmlArena* last = b;
  while (last->m_next_absorbed) last = last->m_next_absorbed;
  last->m_next_absorbed = a->m_absorbed;
  a->m_absorbed = b;
}

void XmlArena::Free() {
  // This arena first, then every arena merged into it.
  XmlArena* arena = this;
  XmlArena* rest = m_absorbed;
  while (arena) {
    for (XmlArenaBlock* block = arena->m_blocks; block;) {
      XmlArenaBlock* next = block->next;
      ReleaseBlock(block);
      block = next;
    }
    delete arena;
    arena = rest;
    if (rest) rest = rest->m_next_absorbed;
  }
}
