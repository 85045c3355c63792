/*
 * Packs colours and creates, copies and fills the vertex and index buffers behind a mesh. A buffer
 * reference only reserves capacity when constructed; the element count comes from a later Resize,
 * which the Mesh constructor makes at once and SetIndices makes when data runs past the end.
 * Creation can yield no buffer, so the methods test for one before using it.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cstring>

#include "engine/render/animation_tracks.h"

namespace {
// The usage codes the buffers keep for their creators.
constexpr int kStaticUsage = 0;
constexpr int kDynamicUsage = 1;

uint32_t Channel(float x) {
  if (x >= 1.0f) return 255;
  // The result is shifted into a packed colour, so it must stay within one byte.
  if (!(x > 0.0f)) return 0;  // NaN as well: a colour computed from damaged keys
  return static_cast<uint32_t>(x * 255.0f + 0.5f);
}
}  // namespace

uint32_t PackColor(const Color& c) {
  // Alpha takes the top byte, then red, green, blue. Opaque red 1, green 0.5, blue 0 packs to
  // 0xFFFF8000, as 0.5 rounds to 128.
  return (Channel(c.a) << 24) | (Channel(c.r) << 16) | (Channel(c.g) << 8) | Channel(c.b);
}

// ---- vertex buffers ----

VertexBufferRef::VertexBufferRef(int count, bool dynamic)
    : buffer(CreateVertexBuffer(dynamic ? kDynamicUsage : kStaticUsage)) {
  if (buffer) buffer->SetCapacity(count);
}

VertexBufferRef::VertexBufferRef(const VertexBufferRef& other) {
  if (!other.buffer) return;
  const VertexBuffer& source = *other.buffer;
  buffer.Reset(CreateVertexBuffer(source.usage));
  if (!buffer) return;
  buffer->SetCapacity(source.capacity);
  // Bytes can be copied only between equal strides; otherwise just the usage and capacity carry
  // over.
  if (buffer->stride == source.stride) {
    buffer->Resize(source.count);
    if (source.count > 0) {
      Vertex* to = buffer->Lock(0, source.count);
      Vertex* from = other.buffer->Lock(0, source.count);
      std::memcpy(to, from, static_cast<size_t>(source.count) * source.stride);
      other.buffer->Unlock();
      buffer->Unlock();
    }
  }
}

Vertex* VertexBufferRef::Lock(int first, int count) { return buffer ? buffer->Lock(first, count) : nullptr; }

// ---- index buffers ----

IndexBufferRef::IndexBufferRef(unsigned count, int format, bool dynamic) {
  // Counts 1 to 65535 choose format 1. 65536 chooses 2, and so does 0, because the unsigned
  // subtraction wraps.
  if (format == 0) format = count - 1 < 0xFFFFu ? 1 : 2;
  buffer.Reset(CreateIndexBuffer(dynamic ? kDynamicUsage : kStaticUsage, format));
  if (buffer) buffer->SetCapacity(static_cast<int>(count));
}

IndexBufferRef::IndexBufferRef(const IndexBufferRef& other) {
  if (!other.buffer) return;
  buffer.Reset(CreateIndexBuffer(other.buffer->usage, other.buffer->format));
  if (!buffer) return;
  buffer->SetCapacity(other.buffer->capacity);
  // Sized before copying, since SetIndices reads a count of 0 as running to this buffer's end.
  buffer->Resize(other.buffer->count);
  CopyFrom(0, 0, const_cast<IndexBufferRef&>(other));
}

uint16_t* IndexBufferRef::Lock(const IndexRange& range) {
  if (!buffer) return nullptr;
  int first = range.first;
  int count = range.count;
  locked = static_cast<uint16_t*>(buffer->Lock(first, count));
  locked_first = first;
  locked_count = locked ? count : 0;
  return locked;
}

void IndexBufferRef::Unlock() {
  locked = nullptr;
  if (buffer) buffer->Unlock();
}

void IndexBufferRef::SetIndices(const IndexData& in) {
  if (!buffer || !in.data || in.first < 0) return;
  int count = in.count;
  // With 100 indices in the buffer and first = 40, a count of 0 becomes 60.
  if (count == 0) count = std::max(0, buffer->count - in.first);
  if (count <= 0) return;
  // Grows but never shrinks: 10 indices at 95 in a buffer of 100 make it 105.
  if (in.first + count > buffer->count) buffer->Resize(in.first + count);
  uint16_t* to = Lock(IndexRange{in.first, count});
  if (!to) return;
  const int n = std::min(count, locked_count);
  if (in.element_size == 2) {
    std::memcpy(to, in.data, static_cast<size_t>(n) * 2);
  } else if (in.element_size == 4) {
    const auto* from = static_cast<const uint8_t*>(in.data);
    for (int i = 0; i < n; ++i) {
      uint32_t v;
      // memcpy because the source bytes need not be aligned for a 32-bit read.
      std::memcpy(&v, from + 4 * static_cast<size_t>(i), 4);
      to[i] = static_cast<uint16_t>(v & 0xFFFF);
    }
  }
  // Other element sizes have no meaning for 16-bit indices and are not copied.
  Unlock();
}

void IndexBufferRef::CopyFrom(int first, int count, IndexBufferRef& source) {
  uint16_t* from = source.Lock(IndexRange{first, count});
  // The source must still be locked here, as SetIndices reads through its pointer.
  if (from) SetIndices(IndexData{first, source.locked_count, source.buffer->element_size, from});
  source.Unlock();
}

// ---- meshes ----

Mesh::Mesh(const std::string& name_, int vertex_count_, int index_count_, unsigned flags_)
    : name(name_), flags(flags_), vertex_count(vertex_count_), index_count(index_count_) {
  strip = (flags & MeshFlag_TriangleStrip) != 0;
  // Flags of 0 also mean dynamic, not static.
  const bool dynamic = flags == 0 || (flags & MeshFlag_Dynamic) != 0;
  vertex_buffer.Reset(new VertexBufferRef(vertex_count, dynamic));
  if (vertex_buffer->buffer) vertex_buffer->buffer->Resize(vertex_count);
  index_buffer.Reset(new IndexBufferRef(static_cast<unsigned>(std::max(0, index_count)), 0, dynamic));
  if (index_buffer->buffer) index_buffer->buffer->Resize(index_count);
}

Mesh::~Mesh() {
  // The mesh owns its tracks through plain pointers, so no two meshes may hold the same one.
  for (AnimationTrack* t : tracks) delete t;
  tracks.clear();
}
