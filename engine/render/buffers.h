// The one vertex layout, and vertex and index buffers that keep their data in system
// memory. A draw takes its vertices and indices from the buffers made current last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/maths.h"
#include "engine/render/device_object.h"

// 36 bytes, Direct3D flexible vertex format XYZ | NORMAL | DIFFUSE | TEX1 (0x152).
struct Vertex {
  Vec3 position;
  Vec3 normal;
  uint32_t diffuse;  // 0xAARRGGBB
  float u;
  float v;
};
static_assert(sizeof(Vertex) == 36);
static_assert(offsetof(Vertex, normal) == 12 && offsetof(Vertex, diffuse) == 24 && offsetof(Vertex, u) == 28);

constexpr int kVertexFormat = 0x152;
constexpr uint32_t kNewVertexColour = 0xFFFF00FF;  // opaque magenta: a vertex nobody wrote

class VertexBuffer {
 public:
  virtual int GetFVF() const = 0;
  virtual ~VertexBuffer() = default;
  // capacity = n; a count above n drops to n.
  virtual void SetCapacity(int n);
  // Grows the capacity when needed; count = n.
  virtual void Resize(int n);
  // The vertex number first; the range is not checked.
  virtual Vertex* Lock(int first, int count) = 0;
  virtual void Unlock() = 0;
  virtual void MakeCurrent() = 0;

  int usage = 0;
  int stride = 0;
  int count = 0;
  int capacity = 0;
};

// 1 = 16-bit indices, 2 = 32-bit (stored as 16-bit by the system-memory buffer).
enum IndexFormat { kIndex16 = 1, kIndex32 = 2 };

class IndexBuffer {
 public:
  IndexBuffer(int usage_, int format_);
  virtual ~IndexBuffer() = default;
  virtual void SetCapacity(int n);
  virtual void Resize(int n);
  // Null when first is at or past the end; count becomes the number of indices from first
  // to the end when it is 0 or larger than that.
  virtual uint16_t* Lock(int& first, int& count) = 0;
  virtual void Unlock() = 0;
  virtual void MakeCurrent() = 0;

  int usage;
  int format;
  int element_size;
  int capacity = 0;
  int count = 0;
};

class SysMemVertexBuffer final : public VertexBuffer, public DeviceObject {
 public:
  explicit SysMemVertexBuffer(int usage_);
  int GetFVF() const override { return kVertexFormat; }
  void SetCapacity(int n) override;
  // The data becomes exactly n vertices (new bytes zero) and every vertex's diffuse
  // colour, old and new, becomes kNewVertexColour.
  void Resize(int n) override;
  Vertex* Lock(int first, int count) override;
  void Unlock() override {}
  void MakeCurrent() override;

  std::vector<uint8_t> data;
};

class SysMemIndexBuffer final : public IndexBuffer, public DeviceObject {
 public:
  SysMemIndexBuffer(int usage_, int format_);
  void SetCapacity(int n) override;
  void Resize(int n) override;
  uint16_t* Lock(int& first, int& count) override;
  void Unlock() override {}
  void MakeCurrent() override;

  std::vector<uint8_t> data;
};

// New empty buffers; the caller owns them.
VertexBuffer* CreateVertexBuffer(int usage);
IndexBuffer* CreateIndexBuffer(int usage, int format);

// The buffers made current last (null at start). They are not cleared when a buffer is
// destroyed: whoever draws makes its own buffers current first.
VertexBuffer* CurrentVertexBuffer();
IndexBuffer* CurrentIndexBuffer();
