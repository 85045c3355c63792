/*
 * Keeps vertices and 16-bit indices as byte vectors and remembers which buffer of each kind is
 * current. A caller creates a buffer, sizes it with Resize, fills it through Lock and calls
 * MakeCurrent; a draw then fetches both buffers through the two getters. The base classes do the
 * count and capacity arithmetic, and the derived classes call them first and then bring the bytes
 * into step.
 */
#include "engine/render/buffers.h"

#include <cassert>
#include <cstring>

namespace {
VertexBuffer* g_current_vertices = nullptr;
IndexBuffer* g_current_indices = nullptr;
}  // namespace

VertexBuffer* CurrentVertexBuffer() { return g_current_vertices; }
IndexBuffer* CurrentIndexBuffer() { return g_current_indices; }

void VertexBuffer::SetCapacity(int n) {
  capacity = n;
  if (n < count) count = n;
}

void VertexBuffer::Resize(int n) {
  // SetCapacity is virtual, so this reaches the derived override and the bytes are reserved before
  // count changes.
  if (n > capacity) SetCapacity(n);
  count = n;
}

IndexBuffer::IndexBuffer(int usage_, int format_)
    : usage(usage_), format(format_), element_size(format_ == kIndex32 ? 4 : 2) {}

void IndexBuffer::SetCapacity(int n) {
  capacity = n;
  if (n < count) count = n;
}

void IndexBuffer::Resize(int n) {
  if (n > capacity) SetCapacity(n);
  count = n;
}

SysMemVertexBuffer::SysMemVertexBuffer(int usage_) {
  usage = usage_;
  stride = static_cast<int>(sizeof(Vertex));
}

void SysMemVertexBuffer::SetCapacity(int n) {
  VertexBuffer::SetCapacity(n);
  if (n > 0) data.reserve(static_cast<size_t>(n) * stride);
}

void SysMemVertexBuffer::Resize(int n) {
  VertexBuffer::Resize(n);
  // With the 36-byte stride, Resize(100) leaves 3600 bytes.
  data.resize(n > 0 ? static_cast<size_t>(n) * stride : 0, 0);
  for (int i = 0; i < n; ++i)
    std::memcpy(&data[static_cast<size_t>(i) * stride + offsetof(Vertex, diffuse)], &kNewVertexColour, 4);
}

Vertex* SysMemVertexBuffer::Lock(int first, int) {
  // Callers keep to count x stride; the data has no checks of its own in release builds.
  assert(first >= 0 && static_cast<size_t>(first) * stride <= data.size());
  return reinterpret_cast<Vertex*>(data.data() + static_cast<size_t>(first) * stride);
}

void SysMemVertexBuffer::MakeCurrent() { g_current_vertices = this; }

// Replaces the 4 that the base picks for kIndex32, because Lock hands out uint16_t.
SysMemIndexBuffer::SysMemIndexBuffer(int usage_, int format_) : IndexBuffer(usage_, format_) { element_size = 2; }

void SysMemIndexBuffer::SetCapacity(int n) {
  IndexBuffer::SetCapacity(n);
  if (n > 0) data.reserve(static_cast<size_t>(n) * element_size);
}

void SysMemIndexBuffer::Resize(int n) {
  IndexBuffer::Resize(n);
  data.resize(n > 0 ? static_cast<size_t>(n) * element_size : 0, 0);
}

uint16_t* SysMemIndexBuffer::Lock(int& first, int& n) {
  if (first >= count || first < 0) return nullptr;
  int left = count - first;
  // With count 30 and first 24, an n of 0 or 10 becomes 6.
  if (n == 0 || n > left) n = left;
  return reinterpret_cast<uint16_t*>(data.data() + static_cast<size_t>(first) * element_size);
}

void SysMemIndexBuffer::MakeCurrent() { g_current_indices = this; }

VertexBuffer* CreateVertexBuffer(int usage) { return new SysMemVertexBuffer(usage); }

IndexBuffer* CreateIndexBuffer(int usage, int format) { return new SysMemIndexBuffer(usage, format); }
