// Shared geometry: indexed triangle lists or strips in system memory, with the animation
// tracks every instance copies and a bounding box. Also the counted buffer handles that
// meshes and instances share, and the colour packing of the colour draw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/maths.h"
#include "engine/core/smart_pointers.h"
#include "engine/render/buffers.h"

class AnimationTrack;

// Mesh flags.
constexpr unsigned MeshFlag_StaticVertices = 0x1;
constexpr unsigned MeshFlag_MorphAnimation = 0x2;
constexpr unsigned MeshFlag_SkinAnimation = 0x4;
constexpr unsigned MeshFlag_TriangleList = 0x8;
constexpr unsigned MeshFlag_TriangleStrip = 0x10;
constexpr unsigned MeshFlag_Dynamic = 0x100000;
constexpr unsigned MeshFlag_TransformAnimation = 0x10000000;
constexpr unsigned MeshFlag_ColorAnimation = 0x20000000;
// A mesh with any of these advances its instances' frame animation.
constexpr unsigned MeshFlag_AnimatedKinds = 0x30000006;

class VertexBufferRef {
 public:
  VertexBufferRef(int count, bool dynamic);
  // The instance's own copy: same usage and capacity, the source's vertices.
  VertexBufferRef(const VertexBufferRef& other);
  VertexBufferRef& operator=(const VertexBufferRef&) = delete;
  virtual ~VertexBufferRef() = default;

  // Vertex `first` in system memory; the buffer's Unlock ends the write.
  Vertex* Lock(int first, int count);
  int Count() const { return buffer ? buffer->count : 0; }

  SmartPtr<VertexBuffer> buffer;
};

struct IndexRange {
  int first = 0;
  int count = 0;  // 0: up to the end
};

struct IndexData {
  int first = 0;
  int count = 0;         // 0: from first to the buffer's current end
  int element_size = 2;  // bytes per source index
  const void* data = nullptr;
};

class IndexBufferRef {
 public:
  // format 0 chooses 16-bit indices for counts that fit them, else 32-bit.
  IndexBufferRef(unsigned count, int format, bool dynamic);
  IndexBufferRef(const IndexBufferRef& other);
  IndexBufferRef& operator=(const IndexBufferRef&) = delete;
  virtual ~IndexBufferRef() = default;

  // Null when first lies at or past the end; the count is held to the buffer.
  uint16_t* Lock(const IndexRange& range);
  void Unlock();
  // Grows the buffer when the range runs past its end, then copies with conversion
  // between element sizes (4 to 2 keeps the low 16 bits).
  void SetIndices(const IndexData& indices);
  void CopyFrom(int first, int count, IndexBufferRef& source);
  int Count() const { return buffer ? buffer->count : 0; }

  SmartPtr<IndexBuffer> buffer;
  uint16_t* locked = nullptr;
  int locked_first = 0;
  int locked_count = 0;
};

class Mesh {
 public:
  // Built in code: buffers of the given counts for the caller to fill.
  Mesh(const std::string& name, int vertex_count, int index_count, unsigned flags);
  virtual ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  std::string name;
  unsigned flags = 0;
  bool strip = false;
  int vertex_count = 0;
  int index_count = 0;
  unsigned frame_count = 0;
  unsigned first_frame = 0;
  SmartPtr<IndexBufferRef> index_buffer;
  SmartPtr<VertexBufferRef> vertex_buffer;
  std::vector<AnimationTrack*> tracks;  // prototypes, owned
  OrientedBox bounds;
};

// 0xAARRGGBB; channels held to 0..1 and rounded.
uint32_t PackColor(const Color& c);
