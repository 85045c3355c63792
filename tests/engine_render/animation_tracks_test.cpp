/*
 * Attaches one hand-made animation track to a mesh of three vertices and two frames, and checks
 * what a ModelInstance shows at a chosen blend. Constructing an instance applies frame 0;
 * afterwards the tests set the animation's time and call Update, which lets the track write the
 * instance's vertices, bounds, colour or transform. Instances share the mesh but pose their own
 * vertex buffers, which several tests rely on by comparing two instances.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/animation_tracks.h"
#include "engine/render/model_instance.h"
#include "tools/formats/mesh_builder.h"

namespace {
// A mesh of two frames whose instances stand at the given blend between them.
ResourceRef<Mesh> TwoFrames(unsigned flags, AnimationTrack* track) {
  // The flag has to name the same kind of animation as the track passed with it.
  Mesh* m = formats::BuildMesh("m", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {0, 1, 2}, MeshFlag_TriangleList | flags);
  m->frame_count = 2;
  m->tracks.push_back(track);
  return ResourceRef<Mesh>(m);
}

// The clip has a single interval, so the time is also the blend, and it must stay below 1 because
// a looping clip folds its end to its start. The clip is never played, so Update keeps the time
// given here.
void StandAt(ModelInstance& instance, float time) {
  instance.animation.AddAnimation("clip", AnimationDef{1.0f, true, 0, 1});
  instance.animation.SetAnimation("clip");
  instance.animation.time = time;
  instance.Update();
}

const Vertex* Vertices(ModelInstance& instance) { return instance.vertex_buffer->Lock(0, 3); }

OrientedBox Box(float lo, float hi) { return OrientedBox(Vec3(lo, lo, lo), Vec3(hi, hi, hi)); }

// With one bone there is one key for each frame, so the number of translations is the number of
// frames the track holds. Vertex v sits at (2v, 4, 6) and follows that bone alone.
SkinTrack* OneBoneSkin(std::vector<Vec3> translations, float weight) {
  auto* skin = new SkinTrack(nullptr);
  skin->bones.Reset(new BoneArray(1));
  (*skin->bones)[0].bounds = Box(-1, 1);
  for (const Vec3& t : translations) skin->keys.push_back(BoneKey{t, Quaternion{}, Vec3(1, 1, 1)});
  skin->skin_vertices.resize(3);
  for (int v = 0; v < 3; ++v) {
    SkinVertex& s = skin->skin_vertices[static_cast<size_t>(v)];
    s.influence_count = 1;
    s.influences[0].bone = 0;
    s.influences[0].weight = weight;
    s.influences[0].position = Vec3(2.0f * v, 4.0f, 6.0f);
    s.influences[0].normal = Vec3(0, 0, 1);
  }
  return skin;
}
}  // namespace

TEST(MorphTrack, BlendsVerticesAndBoundsBetweenFrames) {
  auto* morph = new MorphTrack(nullptr);
  for (int f = 0; f < 2; ++f) {
    for (int v = 0; v < 3; ++v) {
      // Vertices are stored frame after frame: x is 0, 5, 10 in frame 0 and 10, 11, 12 in frame 1,
      // while u goes from 0 to 0.5.
      morph->vertices.push_back(MorphVertex{Vec3(f ? 10.0f + v : 5.0f * v, 0, 0), Vec3(0, 0, 1), 0.5f * f, 0});
    }
  }
  morph->frame_bounds = {Box(0, 2), Box(10, 12)};
  ModelInstance instance(TwoFrames(MeshFlag_MorphAnimation, morph), 0);
  EXPECT_EQ(Vertices(instance)[2].position.x, 10.0f) << "construction shows the first frame";
  StandAt(instance, 0.25f);
  EXPECT_EQ(instance.animation.frame, 0u);
  EXPECT_EQ(instance.animation.next_frame, 1u);
  const Vertex* v = Vertices(instance);
  // A quarter of the way from 5 to 11 is 6.5. The bounds blend likewise: 0 to 10 gives 2.5 and 2
  // to 12 gives 4.5.
  EXPECT_FLOAT_EQ(v[1].position.x, 6.5f);
  EXPECT_FLOAT_EQ(v[1].u, 0.125f);
  EXPECT_EQ(v[1].diffuse, 0xFFFFFFFFu) << "the colours are left alone";
  EXPECT_FLOAT_EQ(instance.bounds.local.min.x, 2.5f);
  EXPECT_FLOAT_EQ(instance.bounds.local.max.x, 4.5f);
}

TEST(MorphTrack, FramesItDoesNotHoldLeaveTheVertices) {
  auto* morph = new MorphTrack(nullptr);
  morph->vertices.assign(3, MorphVertex{Vec3(7, 0, 0), Vec3(), 0, 0});  // one frame only, of two
  ModelInstance instance(TwoFrames(MeshFlag_MorphAnimation, morph), 0);
  EXPECT_EQ(Vertices(instance)[2].position.x, 7.0f);
  // Blending would need vertices 3 to 5, which the track does not hold, so the pose from
  // construction stays.
  StandAt(instance, 0.5f);
  EXPECT_EQ(Vertices(instance)[2].position.x, 7.0f);
}

TEST(SkinTrack, WeightScalesThePosition) {
  ModelInstance instance(TwoFrames(MeshFlag_SkinAnimation, OneBoneSkin({Vec3(0, 0, 0), Vec3(0, 0, 0)}, 0.5f)), 0);
  const Vertex* v = Vertices(instance);
  // Vertex 1 is (2, 4, 6) times 0.5. Weights are not normalised to a sum of 1, and the normal is
  // shortened along with the position.
  EXPECT_FLOAT_EQ(v[1].position.x, 1.0f);
  EXPECT_FLOAT_EQ(v[1].position.y, 2.0f);
  EXPECT_FLOAT_EQ(v[1].position.z, 3.0f);
  EXPECT_FLOAT_EQ(v[1].normal.z, 0.5f);
}

TEST(SkinTrack, TwoInstancesOfOneMeshKeepTheirOwnPoses) {
  ResourceRef<Mesh> mesh = TwoFrames(MeshFlag_SkinAnimation, OneBoneSkin({Vec3(0, 0, 0), Vec3(10, 0, 0)}, 1.0f));
  ModelInstance a(mesh, 0), b(mesh, 0);
  EXPECT_NE(a.vertex_buffer.Get(), b.vertex_buffer.Get());
  EXPECT_NE(a.vertex_buffer.Get(), mesh->vertex_buffer.Get());
  StandAt(a, 0.0f);
  StandAt(b, 0.5f);
  // Read after b's update: with a shared buffer this would be 5, b's position.
  EXPECT_FLOAT_EQ(Vertices(a)[0].position.x, 0.0f);
  EXPECT_FLOAT_EQ(Vertices(b)[0].position.x, 5.0f) << "b's pose is not overwritten by a's update";
  // The skeleton's bounds follow the pose: the bone's box moved by the translation.
  EXPECT_FLOAT_EQ(b.bounds.local.min.x, 4.0f);
  EXPECT_FLOAT_EQ(b.bounds.local.max.x, 6.0f);
}

TEST(SkinTrack, BadBoneIndicesAndMissingKeysAreIgnored) {
  SkinTrack* skin = OneBoneSkin({Vec3(0, 0, 0)}, 1.0f);  // keys for one frame of two
  // The skeleton has bone 0 only. This is the vertex's sole influence, so skipping it leaves the
  // sum at the origin, where y would otherwise be 4.
  skin->skin_vertices[0].influences[0].bone = 7;
  ModelInstance instance(TwoFrames(MeshFlag_SkinAnimation, skin), 0);
  StandAt(instance, 0.5f);
  // No keys for frame 1: the pose stays the one of frame 0.
  EXPECT_EQ(Vertices(instance)[0].position.x, 0.0f) << "an influence of a bone that does not exist adds nothing";
  EXPECT_EQ(Vertices(instance)[0].position.y, 0.0f);
  EXPECT_EQ(Vertices(instance)[2].position.x, 4.0f);
}

TEST(ColorTrack, SetsTheInstanceColour) {
  auto* colours = new ColorTrack(nullptr);
  colours->keys = {Color(1, 0, 0, 1), Color(0, 0, 1, 0)};
  ModelInstance instance(TwoFrames(MeshFlag_ColorAnimation, colours), 0);
  EXPECT_EQ(instance.colour.r, 1.0f);
  StandAt(instance, 0.5f);
  // Halfway from opaque red to transparent blue; alpha blends like the other channels.
  EXPECT_FLOAT_EQ(instance.colour.r, 0.5f);
  EXPECT_FLOAT_EQ(instance.colour.b, 0.5f);
  EXPECT_FLOAT_EQ(instance.colour.a, 0.5f);
}

TEST(TransformKeyTrack, InterpolatesItsTransform) {
  auto* keys = new TransformKeyTrack(nullptr);
  // Both keys hold the same half turn about z, so only the translation changes, from 0 to 4 in x.
  keys->keys = {TransformKey{Vec3(1, 1, 1), {0, 0, 1, 0}, Vec3(0, 0, 0)},
                TransformKey{Vec3(1, 1, 1), {0, 0, 1, 0}, Vec3(4, 0, 0)}};
  ModelInstance instance(TwoFrames(MeshFlag_TransformAnimation, keys), 0);
  StandAt(instance, 0.5f);
  // The result is read from the instance's own track, not from the one given to the mesh. Row 3 of
  // the matrix holds the translation, which the half turn does not flip to -2.
  auto* clone = static_cast<TransformKeyTrack*>(instance.tracks[0]);
  EXPECT_FLOAT_EQ(clone->transform.m[3][0], 2.0f);
}

TEST(MorphTrack, ACopyStartsOnTheFirstFrame) {
  auto* morph = new MorphTrack(nullptr);
  for (int f = 0; f < 2; ++f) {
    for (int v = 0; v < 3; ++v) morph->vertices.push_back(MorphVertex{Vec3(f ? 9.0f : 1.0f, 0, 0), Vec3(), 0, 0});
  }
  morph->frame_bounds = {Box(0, 1), Box(0, 1)};
  ModelInstance original(TwoFrames(MeshFlag_MorphAnimation, morph), 0);
  StandAt(original, 0.5f);
  // Copying takes over the time and blend but builds the vertices afresh from frame 0, so state
  // and picture differ until Update runs. The original keeps its pose of (1 + 9) / 2 = 5.
  ModelInstance copy(original);
  EXPECT_EQ(copy.animation.blend, 0.5f) << "the animation state is copied";
  EXPECT_EQ(Vertices(copy)[0].position.x, 1.0f) << "but the copy shows frame 0 until its next update";
  EXPECT_EQ(Vertices(original)[0].position.x, 5.0f);
}
