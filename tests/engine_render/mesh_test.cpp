/*
 * Checks colour packing and the vertex and index buffers behind a mesh, working on the buffer
 * objects directly. Data is written through SetIndices or through the pointer that Lock returns,
 * then read back through another Lock. Indices end up 16 bits wide whatever width they came in,
 * and a copy made from a buffer reference has storage of its own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/render/mesh.h"
#include "tools/formats/mesh_builder.h"

TEST(PackColor, HoldsAndRoundsChannels) {
  // A channel is clamped to 0..1, scaled by 255 and rounded, then packed as alpha, red, green,
  // blue from the high byte down: 0.5 gives 127.5, which rounds up to 0x80.
  EXPECT_EQ(PackColor(Color(1.2f, 0.5f, -0.1f, 1.0f)), 0xFFFF8000u);
  EXPECT_EQ(PackColor(Color(0, 0, 0, 0)), 0u);
  EXPECT_EQ(PackColor(Color(0.2f, 0.4f, 0.6f, 0.8f)), (204u << 24) | (51u << 16) | (102u << 8) | 153u);
}

TEST(PackColor, ChannelsThatAreNoNumberAreZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(PackColor(Color(nan, 0.5f, inf, -inf)), 0x000080FFu);
  EXPECT_EQ(PackColor(Color(1.0f, 1.0f, 1.0f, nan)), 0x00FFFFFFu);
  EXPECT_EQ(PackColor(Color(nan, nan, nan, nan)), 0u);
}

TEST(MeshBuilt, SizesItsBuffersAndPicksListOrStrip) {
  struct Case {
    unsigned flags;
    bool strip;
    int usage;
  };
  // Flags of zero count as a dynamic triangle list, so they give usage 1 like the explicit dynamic
  // flag.
  for (const Case& c : {Case{MeshFlag_TriangleList, false, 0}, Case{MeshFlag_TriangleStrip, true, 0},
                        Case{MeshFlag_TriangleList | MeshFlag_Dynamic, false, 1}, Case{0, false, 1}}) {
    Mesh mesh("m", 5, 9, c.flags);
    EXPECT_EQ(mesh.strip, c.strip) << c.flags;
    ASSERT_TRUE(mesh.vertex_buffer && mesh.vertex_buffer->buffer);
    EXPECT_EQ(mesh.vertex_buffer->buffer->usage, c.usage) << c.flags;
    EXPECT_EQ(mesh.vertex_buffer->Count(), 5);
    EXPECT_EQ(mesh.index_buffer->Count(), 9);
    EXPECT_EQ(mesh.vertex_buffer->Lock(0, 5)[4].diffuse, 0xFFFF00FFu) << "unwritten vertices are magenta";
    EXPECT_EQ(mesh.frame_count, 0u);
  }
}

TEST(IndexBufferRef, FormatFollowsTheCount) {
  EXPECT_EQ(IndexBufferRef(0xFFFF, 0, false).buffer->format, 1);
  EXPECT_EQ(IndexBufferRef(0x10000, 0, false).buffer->format, 2);
  EXPECT_EQ(IndexBufferRef(8, 2, false).buffer->element_size, 2) << "32-bit requests still store 16 bits";
}

TEST(IndexBufferRef, SetIndicesConvertsAndGrows) {
  IndexBufferRef ib(4, 0, false);
  ib.buffer->Resize(4);
  const uint32_t wide[2] = {0x12345u, 0x7u};
  // The range starts at 3 and holds two 4-byte indices, so it ends at 5 in a buffer of 4.
  ib.SetIndices(IndexData{3, 2, 4, wide});
  ASSERT_EQ(ib.Count(), 5) << "a range past the end grows the buffer";
  uint16_t* p = ib.Lock(IndexRange{0, 0});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ib.locked_count, 5);
  EXPECT_EQ(p[3], 0x2345) << "4-byte indices keep their low 16 bits";
  EXPECT_EQ(p[4], 7);
  ib.Unlock();
  EXPECT_EQ(ib.locked, nullptr);
}

TEST(IndexBufferRef, CountZeroRunsToTheEnd) {
  IndexBufferRef ib(12, 0, false);
  ib.buffer->Resize(12);
  std::vector<uint16_t> source(12, 9);
  // Count 0 writes from 5 up to the buffer's end, 12 - 5 = 7 entries, so entry 4 keeps its zero.
  ib.SetIndices(IndexData{5, 0, 2, source.data()});
  uint16_t* p = ib.Lock(IndexRange{0, 0});
  int nines = 0;
  for (int i = 0; i < 12; ++i) nines += p[i] == 9;
  EXPECT_EQ(nines, 7);
  EXPECT_EQ(p[4], 0);
  ib.Unlock();
  EXPECT_EQ(ib.Lock(IndexRange{12, 0}), nullptr) << "nothing at or past the end";
}

TEST(BufferRefCopies, AreIndependentCopies) {
  Mesh* mesh = formats::BuildQuad("q", 0, 0, 2, 3);
  VertexBufferRef vertices(*mesh->vertex_buffer);
  IndexBufferRef indices(*mesh->index_buffer);
  EXPECT_EQ(vertices.Count(), 4);
  EXPECT_EQ(vertices.Lock(0, 4)[3].position.y, 3.0f);
  EXPECT_EQ(vertices.Lock(0, 4)[3].diffuse, 0xFFFFFFFFu) << "the copy keeps the colours";
  // Writing through the copy must leave the mesh's own vertex at 3.
  vertices.Lock(0, 4)[3].position.y = 8.0f;
  EXPECT_EQ(mesh->vertex_buffer->Lock(0, 4)[3].position.y, 3.0f);
  ASSERT_EQ(indices.Count(), 6);
  EXPECT_EQ(indices.Lock(IndexRange{5, 1})[0], 3);
  indices.Unlock();
  delete mesh;
}
