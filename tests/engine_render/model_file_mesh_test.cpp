// Model files read into meshes: each geometry kind lands in the mesh's buffers and
// prototype tracks, and a damaged file leaves an empty mesh.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/animation_tracks.h"
#include "engine/render/mesh.h"
#include "engine/render/model_file_loader.h"
#include "engine/render/model_instance.h"
#include "tests/support/log_capture.h"
#include "tests/support/stream_bytes.h"
#include "tools/formats/model.h"

namespace {
using namespace formats;

// Encodes the model in memory and runs it through the real loader, so the tests cover reading and
// mesh building together. The caller owns the mesh.
std::unique_ptr<Mesh> Load(const ModelFile& m, const std::string& name = "models\\test") {
  test_support::BytesStream s(EncodeModel(m));
  return std::unique_ptr<Mesh>(CreateMeshFromFile(name, s));
}

// Yields null both when the mesh has more or fewer than one track and when that track is of
// another type, so one check of the result covers count and type.
template <class Track>
Track* OnlyTrack(const Mesh& mesh) {
  if (mesh.tracks.size() != 1) return nullptr;
  return dynamic_cast<Track*>(mesh.tracks[0]);
}

// Copies the indices out while the buffer is locked, because the pointer belongs to the lock. A
// failed lock gives an empty list; the mesh must have an index buffer.
std::vector<uint16_t> Indices(const Mesh& mesh) {
  std::vector<uint16_t> out;
  uint16_t* p = mesh.index_buffer->Lock(IndexRange{0, mesh.index_count});
  if (p) out.assign(p, p + mesh.index_count);
  mesh.index_buffer->Unlock();
  return out;
}

void ExpectVec(const Vec3& got, const ModelVec3& want) {
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.z, want.z);
}

TEST(ModelFileMesh, StaticVerticesFillTheBuffers) {
  const ModelFile file = QuadModel(1, 2, 5, 7);
  auto mesh = Load(file);
  // 0x9 is the static bit 0x1 with the list bit 0x8.
  EXPECT_EQ(mesh->flags, 0x9u);
  EXPECT_FALSE(mesh->strip);
  EXPECT_EQ(mesh->frame_count, 1u);
  EXPECT_TRUE(mesh->tracks.empty());
  ASSERT_EQ(mesh->vertex_count, 4);
  ASSERT_EQ(mesh->index_count, 6);
  EXPECT_EQ(Indices(*mesh), file.indices);
  ASSERT_EQ(mesh->vertex_buffer->Count(), 4);
  Vertex* v = mesh->vertex_buffer->Lock(0, 4);
  for (int k = 0; k < 4; ++k) {
    ExpectVec(v[k].position, file.vertices[k].position);
    ExpectVec(v[k].normal, file.vertices[k].normal);
    EXPECT_FLOAT_EQ(v[k].u, file.vertices[k].u);
    EXPECT_FLOAT_EQ(v[k].v, file.vertices[k].v);
  }
  mesh->vertex_buffer->buffer->Unlock();
  // The quad was built from (1, 2) to (5, 7), and the box stored in the file becomes the mesh's
  // own bounds.
  EXPECT_FLOAT_EQ(mesh->bounds.local.min.x, 1.0f);
  EXPECT_FLOAT_EQ(mesh->bounds.local.max.y, 7.0f);
}

TEST(ModelFileMesh, FlagsWithoutTheListBitMakeAStrip) {
  ModelFile file = QuadModel();
  file.flags = kModelStatic | 0x40000;
  auto mesh = Load(file);
  EXPECT_TRUE(mesh->strip);
  EXPECT_EQ(mesh->flags, 0x1u);  // 0x40000 is cleared after loading
}

// Vertices are stored frame after frame, so vertex k of frame f is entry f * 4 + k: entry 6 is
// vertex 2 of frame 1, at (2, 1, 0) with u 0.5. The track gets the full 12, while the mesh's
// buffer holds the 4 of a single frame.
TEST(ModelFileMesh, MorphFramesGoToTheTrack) {
  ModelFile file;
  file.flags = kModelMorph | kModelList;
  file.frame_count = 3;
  file.first_frame = 2;
  file.indices = {0, 1, 2, 2, 1, 3};
  for (int f = 0; f < 3; ++f) {
    for (int k = 0; k < 4; ++k) {
      ModelVertex v;
      v.position = {float(k), float(f), 0};
      v.u = 0.5f * f;
      file.vertices.push_back(v);
    }
    file.bounds.push_back({{0, float(f), 0}, {3, float(f) + 1, 0}});
  }
  auto mesh = Load(file);
  EXPECT_EQ(mesh->frame_count, 3u);
  EXPECT_EQ(mesh->first_frame, 2u);
  auto* morph = OnlyTrack<MorphTrack>(*mesh);
  ASSERT_NE(morph, nullptr);
  ASSERT_EQ(morph->vertices.size(), 12u);
  for (size_t k = 0; k < 12; ++k) {
    ExpectVec(morph->vertices[k].position, file.vertices[k].position);
    EXPECT_FLOAT_EQ(morph->vertices[k].u, file.vertices[k].u);
  }
  ASSERT_EQ(morph->frame_bounds.size(), 3u);
  EXPECT_FLOAT_EQ(morph->frame_bounds[2].local.min.y, 2.0f);
  EXPECT_FLOAT_EQ(mesh->bounds.local.min.y, 0.0f);  // the first frame's box
  EXPECT_FLOAT_EQ(mesh->bounds.local.max.y, 1.0f);
  EXPECT_EQ(mesh->vertex_buffer->Count(), 4);
}

TEST(ModelFileMesh, SkeletonKeysAndInfluencesGoToTheSkinTrack) {
  const ModelFile file = TwoBoneQuad(8, 8, 24, 16, 8);
  auto mesh = Load(file);
  auto* skin = OnlyTrack<SkinTrack>(*mesh);
  ASSERT_NE(skin, nullptr);
  ASSERT_TRUE(skin->bones);
  ASSERT_EQ(skin->bones->Count(), 2);
  EXPECT_EQ((*skin->bones)[0].name, "base");
  EXPECT_EQ((*skin->bones)[0].values[0], 3);
  EXPECT_EQ((*skin->bones)[1].flag, 1);
  EXPECT_FLOAT_EQ((*skin->bones)[1].bounds.local.max.x, 24.0f);
  // Keys run frame by frame with the bones in order inside a frame, so four keys for two bones
  // mean two frames, and entry 3 is bone 1 in frame 1.
  ASSERT_EQ(skin->keys.size(), 4u);
  EXPECT_FLOAT_EQ(skin->keys[3].translation.y, 8.0f);
  EXPECT_FLOAT_EQ(skin->keys[3].rotation.w, 1.0f);
  EXPECT_FLOAT_EQ(skin->keys[3].scale.z, 1.0f);
  ASSERT_EQ(skin->skin_vertices.size(), 4u);
  EXPECT_EQ(skin->skin_vertices[2].influence_count, 1);
  EXPECT_EQ(skin->skin_vertices[2].influences[0].bone, 1);
  ExpectVec(skin->skin_vertices[3].influences[0].position, file.skin_vertices[3].influences[0].position);
  // The buffer holds the texture coordinates; positions come from the track.
  Vertex* v = mesh->vertex_buffer->Lock(0, 4);
  EXPECT_FLOAT_EQ(v[2].u, 1.0f);
  EXPECT_FLOAT_EQ(v[2].v, 0.0f);
  EXPECT_FLOAT_EQ(v[1].v, 1.0f);
  mesh->vertex_buffer->buffer->Unlock();
}

// Keyed transforms come without vertices or indices, so the buffer references stay null. The test
// also pins the track order: transform keys first, then the colour track.
TEST(ModelFileMesh, TransformKeysWithoutBuffers) {
  ModelFile file;
  file.flags = kModelTransform | kModelColour;
  file.frame_count = 2;
  file.transform_keys.resize(2);
  file.transform_keys[1].translation = {4, 5, 6};
  file.transform_keys[1].rotation[3] = 0.5f;
  auto mesh = Load(file);
  EXPECT_FALSE(mesh->vertex_buffer);
  EXPECT_FALSE(mesh->index_buffer);
  ASSERT_EQ(mesh->tracks.size(), 2u);
  auto* keys = dynamic_cast<TransformKeyTrack*>(mesh->tracks[0]);
  ASSERT_NE(keys, nullptr);
  EXPECT_NE(dynamic_cast<ColorTrack*>(mesh->tracks[1]), nullptr);
  ASSERT_EQ(keys->keys.size(), 2u);
  EXPECT_FLOAT_EQ(keys->keys[1].translation.z, 6.0f);
  EXPECT_FLOAT_EQ(keys->keys[1].rotation[3], 0.5f);
  // Key 0 was left at its defaults, so its scale must come through as 1.
  EXPECT_FLOAT_EQ(keys->keys[0].scale.x, 1.0f);
  // An instance of it has nothing to draw and does not fail.
  ModelInstance instance(ResourceRef<Mesh>(mesh.release()), 0);
  instance.Update();
  EXPECT_FALSE(instance.HasGeometry());
}

// A skin flag whose vertices are stored in the static form makes no skin track, so the
// shared vertices keep their positions instead of being posed from empty influences.
TEST(ModelFileMesh, SkinFlagWithStaticVerticesKeepsThem) {
  ModelFile file = QuadModel(2, 2, 6, 6);
  file.flags = kModelStatic | kModelSkin | kModelList;
  file.bones = {{0, "b", {}, {}, 0, 0}};
  // One key for one bone makes a complete skeleton of a single frame, so the file is well formed.
  file.bone_keys.resize(1);
  auto mesh = Load(file);
  EXPECT_TRUE(mesh->tracks.empty());
  // The unique_ptr gives the mesh up to the reference below, and the raw pointer stays valid as
  // long as the instance holds it.
  auto* raw = mesh.release();
  ModelInstance instance(ResourceRef<Mesh>(raw), 0);
  instance.Update();
  Vertex* v = raw->vertex_buffer->Lock(0, 4);
  EXPECT_FLOAT_EQ(v[3].position.x, 6.0f);
  EXPECT_FLOAT_EQ(v[3].position.y, 6.0f);
  raw->vertex_buffer->buffer->Unlock();
}

// One index outside the quad's vertices 0 to 3 rejects the whole file: nothing read before the
// error reaches the mesh, which is left with its name, zero counts and null buffers. The caller
// still gets a mesh object, not null, so an instance of it has to get through Update and Render.
TEST(ModelFileMesh, DamagedFileLeavesAnEmptyMeshAndNamesIt) {
  test_support::LogCapture log;
  ModelFile file = QuadModel();
  file.indices[0] = 9;
  auto mesh = Load(file, "ui\\broken");
  EXPECT_EQ(mesh->name, "ui\\broken");
  EXPECT_FALSE(mesh->vertex_buffer);
  EXPECT_FALSE(mesh->index_buffer);
  EXPECT_EQ(mesh->vertex_count, 0);
  EXPECT_EQ(mesh->index_count, 0);
  EXPECT_EQ(mesh->flags, 0u);
  EXPECT_TRUE(mesh->tracks.empty());
  EXPECT_TRUE(log.Contains("Model \"ui\\broken\": index 9")) << log.Text();
  ModelInstance instance(ResourceRef<Mesh>(mesh.release()), 0);
  instance.Update();
  instance.Render();
}

// Instance gives shared state, so the first assertion needs that no earlier code in the process
// has added a loader, and the "model" mapping made here stays behind for later tests.
TEST(ModelFileMesh, LoadersAnswerInRegistrationOrder) {
  ModelLoaders* loaders = ModelLoaders::Instance();
  ASSERT_EQ(loaders->loaders.size(), 1u);
  EXPECT_NE(dynamic_cast<QvmlfLoader*>(loaders->by_extension.at("mlf")), nullptr);
  // Registering the same loader again only remaps the extension.
  loaders->Register("model", loaders->loaders[0]);
  EXPECT_EQ(loaders->loaders.size(), 1u);
  EXPECT_EQ(loaders->by_extension.at("model"), loaders->loaders[0]);
}

}  // namespace
