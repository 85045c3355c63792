/*
 * Builds model instances over small meshes and checks how their flags, bounds, buffers and draw
 * calls come out. The constructor joins the mesh's flags with the caller's, and the result steers
 * much of what follows, such as sharing or copying buffers and how Render culls and lights.
 * Drawing tests call Render between starting and stopping the platform's call recording, then
 * compare the recorded Direct3D calls, so order counts as well as content.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/animation_tracks.h"
#include "engine/render/model_instance.h"
#include "engine/render/shader.h"
#include "platform/testing/render.h"
#include "tests/support/graphics_scene.h"
#include "tools/formats/mesh_builder.h"

namespace {
// Extra flags go on the mesh, not the instance, and have to be set before an instance is built,
// because the constructor takes them over.
ResourceRef<Mesh> Quad(unsigned extra_flags = 0) {
  Mesh* m = formats::BuildQuad("quad", 0, 0, 8, 8);
  m->flags |= extra_flags;
  return ResourceRef<Mesh>(m);
}

ResourceRef<Mesh> WithIndices(int count, unsigned flags) { return ResourceRef<Mesh>(new Mesh("m", 4, count, flags)); }

// The render-state and draw calls of the device, as "name=value" and "draw".
std::vector<std::string> Trace(DWORD state_filter) {
  // Draws and the values of the chosen state land in one list in call order, which shows what was
  // in force at a given draw.
  std::vector<std::string> out;
  for (const auto& c : platform_testing::RecordedCalls()) {
    if (c.method == "IDirect3DDevice7::DrawIndexedPrimitive") out.push_back("draw");
    if (c.method == "IDirect3DDevice7::SetRenderState" && c.args[0] == state_filter) {
      out.push_back(std::to_string(c.args[1]));
    }
  }
  return out;
}

int Draws() {
  return static_cast<int>(platform_testing::RecordedCalls("IDirect3DDevice7::DrawIndexedPrimitive").size());
}

class ModelInstanceDrawTest : public test_support::GraphicsTest {
 protected:
  template <class F>
  void Recorded(F f) {
    // Clearing first keeps calls from the fixture or an earlier run in the same test out of the
    // results.
    platform_testing::ClearRecording();
    platform_testing::StartRecording();
    f();
    platform_testing::StopRecording();
  }
};
}  // namespace

TEST(ModelInstanceFlags, StartAsTheUnionWithThePairOnItsSecondBit) {
  ModelInstance a(WithIndices(3, 0xc11), 0xc11);
  EXPECT_EQ(a.flags, 0xc11);
  ModelInstance b(WithIndices(3, MeshFlag_TriangleList), 0x200 | ModelFlag_Lighting);
  // Bits 0x200 and 0x400 exclude each other. The caller asks for 0x200, yet the constructor
  // settles on 0x400.
  EXPECT_EQ(b.flags, MeshFlag_TriangleList | ModelFlag_Lighting | 0x400);
}

TEST(ModelInstanceFlags, SetAndClearKeepThePairExclusive) {
  struct Case {
    int start;
    bool set;
    int bits;
    int expected;
  };
  const Case cases[] = {
      {0x400, true, 0x600, 0x200},  // set both: the first wins
      {0x400, true, 0x200, 0x200},  {0x200, true, 0x400, 0x400},
      {0x400, false, 0x200, 0x400},  // clearing one leaves the other set
      {0x200, false, 0x400, 0x200}, {0x600, false, 0x600, 0x000},
      {0x401, false, 0x1, 0x400},
  };
  for (const Case& c : cases) {
    ModelInstance m(ResourceRef<Mesh>(), 0);
    // Assigned directly, since the constructor would settle the pair itself and 0x600 could not be
    // a start value.
    m.flags = c.start;
    if (c.set) m.SetFlags(c.bits);
    else m.ClearFlags(c.bits);
    EXPECT_EQ(m.flags, c.expected) << std::hex << c.start << (c.set ? " set " : " clear ") << c.bits;
  }
}

// A list has count / 3 triangles, rounded down, so 7 indices give 2; a strip has count - 2. The
// strip result is not held at zero: no indices give -2, which a comparison with zero alone would
// miss.
TEST(ModelInstancePrimitives, CountsByListOrStrip) {
  EXPECT_EQ(ModelInstance(WithIndices(7, MeshFlag_TriangleList), 0).primitive_count, 2);
  EXPECT_EQ(ModelInstance(WithIndices(2, MeshFlag_TriangleStrip), 0).primitive_count, 0);
  EXPECT_EQ(ModelInstance(WithIndices(6, MeshFlag_TriangleStrip), 0).primitive_count, 4);
  EXPECT_EQ(ModelInstance(WithIndices(0, MeshFlag_TriangleList), 0).primitive_count, 0);
  EXPECT_EQ(ModelInstance(WithIndices(0, MeshFlag_TriangleStrip), 0).primitive_count, -2) << "transform keys only";
  EXPECT_EQ(ModelInstance(ResourceRef<Mesh>(), 0).primitive_count, 0);
}

TEST(ModelInstanceBounds, ComputedFromTheIndexedVertices) {
  Mesh* m = formats::BuildMesh("m", {{-1, 2, 3}, {4, -5, 6}, {100, 100, 100}, {0, 0, -7}}, {0, 1, 3});
  ModelInstance instance(ResourceRef<Mesh>(m), 0);
  OrientedBox box;
  // Fills the caller's box from vertices 0, 1 and 3: x spans -1 to 4, and the unused vertex at 100
  // does not widen it.
  instance.ComputeBounds(box);
  EXPECT_EQ(box.local.min.x, -1.0f);
  EXPECT_EQ(box.local.max.y, 2.0f);
  EXPECT_EQ(box.local.min.z, -7.0f);
  EXPECT_EQ(box.local.max.x, 4.0f) << "vertex 2 is not indexed";
  Matrix4 move;
  move.Translation(Vec3(10, 0, 0));
  // Updates the instance's own bounds, moved by the matrix: the local minimum -1 plus 10 gives 9
  // in world space.
  instance.UpdateBounds(move);
  EXPECT_EQ(instance.bounds.world.min.x, 9.0f);
}

TEST(ModelInstanceBounds, IndicesPastTheVerticesAreLeftOut) {
  // Index 40 has no vertex behind it and is skipped, not read.
  Mesh* m = formats::BuildMesh("m", {{1, 1, 1}, {2, 2, 2}}, {0, 1, 40});
  ModelInstance instance(ResourceRef<Mesh>(m), 0);
  OrientedBox box;
  instance.ComputeBounds(box);
  EXPECT_EQ(box.local.max.x, 2.0f);
}

TEST(ModelInstanceBounds, UpdateRecomputesOnlyWithBothBits) {
  ModelInstance follows(Quad(), ModelFlag_UpdateBounds | MeshFlag_StaticVertices);
  follows.Update();
  EXPECT_EQ(follows.bounds.local.max.x, 8.0f);
  // Without the static-vertices bit, Update leaves the local box as it was, at zero.
  ModelInstance stays(Quad(), ModelFlag_UpdateBounds);
  stays.Update();
  EXPECT_EQ(stays.bounds.local.max.x, 0.0f);
}

TEST(ModelInstanceBuffers, StaticMeshesShareAndMorphingOnesCopy) {
  ResourceRef<Mesh> plain = Quad();
  ModelInstance a(plain, 0), b(plain, 0);
  EXPECT_EQ(a.vertex_buffer.Get(), plain->vertex_buffer.Get());
  EXPECT_EQ(b.index_buffer.Get(), plain->index_buffer.Get());

  ResourceRef<Mesh> morphing = Quad(MeshFlag_MorphAnimation);
  // The mesh's track is a prototype tied to no instance, hence the null; the instance gets its
  // own, which points back at it.
  morphing->tracks.push_back(new MorphTrack(nullptr));
  ModelInstance c(morphing, 0);
  // Morphing writes into the vertices, so a shared buffer would change other instances of the same
  // mesh.
  EXPECT_NE(c.vertex_buffer.Get(), morphing->vertex_buffer.Get());
  EXPECT_NE(c.index_buffer.Get(), morphing->index_buffer.Get());
  EXPECT_EQ(c.vertex_buffer->Count(), 4);
  ASSERT_EQ(c.tracks.size(), 1u);
  EXPECT_EQ(c.tracks[0]->instance, &c);
}

TEST(ModelInstanceCopy, StartsWhiteWithItsOwnTracks) {
  ResourceRef<Mesh> mesh = Quad(MeshFlag_MorphAnimation);
  mesh->tracks.push_back(new MorphTrack(nullptr));
  ModelInstance original(mesh, ModelFlag_TwoPass);
  // This colour is not carried over: the copy starts at white, while flags, colour_draw and clips
  // are kept.
  original.colour = Color(0.2f, 0.2f, 0.2f, 1);
  original.colour_draw = false;
  original.flags |= 0x80;
  original.animation.AddAnimation("walk", AnimationDef{1.0f, true, 0, 0});
  ModelInstance copy(original);
  EXPECT_EQ(copy.flags, original.flags) << "copied as they are";
  EXPECT_FALSE(copy.colour_draw);
  EXPECT_EQ(copy.colour.r, 1.0f);
  EXPECT_EQ(copy.colour.a, 1.0f);
  EXPECT_EQ(copy.animation.clips.count("walk"), 1u);
  ASSERT_EQ(copy.tracks.size(), 1u);
  EXPECT_NE(copy.tracks[0], original.tracks[0]);
  EXPECT_EQ(copy.tracks[0]->instance, &copy);
  EXPECT_NE(copy.vertex_buffer.Get(), original.vertex_buffer.Get()) << "its own vertices to morph";
}

// The two-pass flag wins over the clockwise flag, which alone gives one pass. The recorded order
// ties each cull mode to its own draw.
TEST_F(ModelInstanceDrawTest, TwoPassesCullCounterClockwiseFirst) {
  ModelInstance m(Quad(), ModelFlag_TwoPass | ModelFlag_CullClockwise);
  Recorded([&] { m.Render(); });
  EXPECT_EQ(Trace(D3DRENDERSTATE_CULLMODE),
            (std::vector<std::string>{std::to_string(D3DCULL_CCW), "draw", std::to_string(D3DCULL_CW), "draw"}));
}

TEST_F(ModelInstanceDrawTest, OnePassCullsByItsFlag) {
  ModelInstance cw(Quad(), ModelFlag_CullClockwise);
  Recorded([&] { cw.Render(); });
  EXPECT_EQ(Trace(D3DRENDERSTATE_CULLMODE), (std::vector<std::string>{std::to_string(D3DCULL_CW), "draw"}));
  ModelInstance none(Quad(), 0);
  Recorded([&] { none.Render(); });
  EXPECT_EQ(Trace(D3DRENDERSTATE_CULLMODE), (std::vector<std::string>{std::to_string(D3DCULL_NONE), "draw"}));
}

// Looking at the first entry checks the order too: a draw made before the state was set would put
// "draw" there.
TEST_F(ModelInstanceDrawTest, NeverTurnsZOnAndFollowsTheLightingFlag) {
  ModelInstance lit(Quad(), ModelFlag_Lighting);
  Recorded([&] { lit.Render(); });
  EXPECT_EQ(Trace(D3DRENDERSTATE_ZENABLE).front(), "0");
  EXPECT_EQ(Trace(D3DRENDERSTATE_ZWRITEENABLE).front(), "0");
  EXPECT_EQ(Trace(D3DRENDERSTATE_NORMALIZENORMALS).front(), "1");
  EXPECT_EQ(Trace(D3DRENDERSTATE_LIGHTING).front(), "1");
  ModelInstance unlit(Quad(), 0);
  Recorded([&] { unlit.Render(); });
  EXPECT_EQ(Trace(D3DRENDERSTATE_NORMALIZENORMALS).front(), "0");
  EXPECT_EQ(Trace(D3DRENDERSTATE_LIGHTING).front(), "0");
}

TEST_F(ModelInstanceDrawTest, DrawsItsPrimitivesFromItsBuffers) {
  ModelInstance m(Quad(), 0);
  m.colour_draw = false;
  Recorded([&] { m.Render(); });
  auto draws = platform_testing::RecordedCalls("IDirect3DDevice7::DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].args[0], DWORD(D3DPT_TRIANGLELIST));
  EXPECT_EQ(draws[0].args[2], 4u);  // vertices
  EXPECT_EQ(draws[0].args[3], 6u);  // indices of two triangles
  EXPECT_EQ(CurrentVertexBuffer(), m.vertex_buffer->buffer.Get());
  EXPECT_EQ(CurrentIndexBuffer(), m.index_buffer->buffer.Get());
}

TEST_F(ModelInstanceDrawTest, WithoutAShaderEveryStageIsUnset) {
  ModelInstance m(Quad(), 0);
  Recorded([&] { m.Render(); });
  auto unsets = platform_testing::RecordedCalls("IDirect3DDevice7::SetTexture");
  // Without this the loop below would pass on an empty list.
  ASSERT_GE(unsets.size(), 1u);
  for (const auto& c : unsets) EXPECT_EQ(c.args[1], 0u);
}

TEST_F(ModelInstanceDrawTest, NothingToDrawDrawsNothing) {
  ModelInstance no_mesh(ResourceRef<Mesh>(), 0);
  // This instance serves to reach the mesh and empty its buffer references. The one that is drawn
  // is built afterwards, so it starts without buffers.
  ModelInstance keys_only(WithIndices(0, MeshFlag_TriangleStrip | MeshFlag_TransformAnimation), 0);
  keys_only.mesh->vertex_buffer.Release();
  keys_only.mesh->index_buffer.Release();
  ModelInstance keys_only_instance(keys_only.mesh, 0);
  Recorded([&] {
    no_mesh.Update();
    no_mesh.Render();
    keys_only_instance.Update();
    keys_only_instance.Render();
  });
  EXPECT_EQ(Draws(), 0);
  // No state call means that Render gives up before it sets up the device, not merely at the draw.
  EXPECT_TRUE(platform_testing::RecordedCalls("IDirect3DDevice7::SetRenderState").empty());
}
