// System-memory vertex and index buffers, the device-object list and the list helpers.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/delete_all.h"
#include "engine/render/buffers.h"

namespace {

// Reads through memcpy, so the byte buffer needs no cast to a wider type. Vertex 2, for example,
// has its colour at byte 2 x 36 + 24 = 96. The index is not checked, so it must lie inside data.
uint32_t DiffuseAt(const SysMemVertexBuffer& b, int i) {
  uint32_t v;
  std::memcpy(&v, &b.data[size_t(i) * 36 + 24], 4);
  return v;
}

TEST(VertexBuffer, ResizeRepaintsEveryDiffuseAndZeroesNewBytes) {
  SysMemVertexBuffer b(7);
  EXPECT_EQ(b.GetFVF(), 338);
  EXPECT_EQ(b.stride, 36);
  b.Resize(4);
  EXPECT_EQ(b.count, 4);
  EXPECT_EQ(b.capacity, 4);
  ASSERT_EQ(b.data.size(), 144u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(DiffuseAt(b, i), 0xFFFF00FFu);
    for (int k = 0; k < 36; ++k) {
      if (k >= 24 && k < 28) continue;  // the diffuse colour
      EXPECT_EQ(b.data[size_t(i) * 36 + k], 0) << i << ":" << k;
    }
  }
  Vertex* v = b.Lock(0, 4);
  v[1].position = Vec3(1, 2, 3);
  v[1].diffuse = 0xFF123456;
  // Shrinking cuts the bytes to 2 x 36 = 72 but leaves capacity at 4. Vertex 1 keeps its position,
  // yet its colour is painted over again.
  b.Resize(2);
  EXPECT_EQ(b.count, 2);
  EXPECT_EQ(b.capacity, 4);
  ASSERT_EQ(b.data.size(), 72u);
  // Locked afresh because Resize may move the bytes that v points into.
  const Vertex* kept = b.Lock(1, 1);
  EXPECT_EQ(kept->position.y, 2.0f);
  EXPECT_EQ(kept->diffuse, 0xFFFF00FFu);
}

TEST(VertexBuffer, SetCapacityBelowTheCountKeepsTheBytes) {
  SysMemVertexBuffer b(0);
  b.Resize(5);
  // Both count and capacity drop from 5 to 2, while all 5 x 36 = 180 bytes stay. Lock(3, 1)
  // therefore still points at byte 108: the vertex lock does not clamp to count.
  b.SetCapacity(2);
  EXPECT_EQ(b.count, 2);
  EXPECT_EQ(b.capacity, 2);
  EXPECT_EQ(b.data.size(), 180u);
  EXPECT_EQ(b.Lock(3, 1), reinterpret_cast<Vertex*>(b.data.data() + 3 * 36));
}

TEST(IndexBuffer, LockClampsToTheIndicesInUse) {
  SysMemIndexBuffer b(0, kIndex16);
  b.Resize(10);
  struct Case {
    int first, count;
    bool null;
    int count_after;
  };
  // Lock changes count through a reference. With 10 indices and first = 4, a count of 0 means the
  // rest, 10 - 4 = 6, and 9 is cut to 6. A first of 10 gives null and leaves count as passed.
  for (Case c : {Case{10, 10, true, 10}, Case{4, 0, false, 6}, Case{4, 3, false, 3}, Case{4, 9, false, 6}}) {
    int first = c.first, count = c.count;
    uint16_t* p = b.Lock(first, count);
    EXPECT_EQ(p == nullptr, c.null) << c.first << "/" << c.count;
    EXPECT_EQ(count, c.count_after) << c.first << "/" << c.count;
    if (p) {
      EXPECT_EQ(reinterpret_cast<uint8_t*>(p), b.data.data() + 2 * first);
    }
  }
}

TEST(IndexBuffer, ThirtyTwoBitFormatStillStoresSixteenBitIndices) {
  SysMemIndexBuffer b(0, kIndex32);
  EXPECT_EQ(b.format, kIndex32);
  EXPECT_EQ(b.element_size, 2);
  b.Resize(3);
  EXPECT_EQ(b.data.size(), 6u);
}

TEST(Buffers, MakeCurrentSetsTheDrawSources) {
  std::unique_ptr<VertexBuffer> v(CreateVertexBuffer(1));
  std::unique_ptr<IndexBuffer> i(CreateIndexBuffer(1, kIndex16));
  EXPECT_EQ(v->count, 0);
  EXPECT_EQ(v->usage, 1);
  v->MakeCurrent();
  i->MakeCurrent();
  EXPECT_EQ(CurrentVertexBuffer(), v.get());
  EXPECT_EQ(CurrentIndexBuffer(), i.get());
}

TEST(DeviceObjects, DestroyingOneRemovesExactlyOneEntry) {
  // The list is shared by the whole process, so positions are taken relative to what it already
  // holds.
  size_t base = DeviceObjects().size();
  auto a = std::make_unique<SysMemVertexBuffer>(0);
  auto b = std::make_unique<SysMemIndexBuffer>(0, kIndex16);
  auto c = std::make_unique<SysMemVertexBuffer>(0);
  ASSERT_EQ(DeviceObjects().size(), base + 3);
  DeviceObject* last = DeviceObjects().back();
  b.reset();
  ASSERT_EQ(DeviceObjects().size(), base + 2);
  // With the middle entry gone the gap is closed: the third object moves from base + 2 to base +
  // 1.
  EXPECT_EQ(DeviceObjects()[base], static_cast<DeviceObject*>(a.get()));
  EXPECT_EQ(DeviceObjects()[base + 1], last);
}

struct Tracked {
  explicit Tracked(std::vector<int>* log_, int id_) : log(log_), id(id_) {}
  virtual ~Tracked() { log->push_back(id); }
  std::vector<int>* log;
  int id;
};

TEST(ListHelpers, DeleteAllAndClearDeletesInOrderAndSkipsNulls) {
  std::vector<int> deleted;
  std::vector<Tracked*> list = {new Tracked(&deleted, 1), nullptr, new Tracked(&deleted, 2)};
  // Clearing must empty the list without giving up its storage.
  size_t capacity = list.capacity();
  DeleteAllAndClear(list);
  EXPECT_EQ(deleted, (std::vector<int>{1, 2}));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.capacity(), capacity);
}

}  // namespace
