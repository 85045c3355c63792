// The QVMLF reader on files made by tools/formats: each geometry kind read back field by
// field, and damaged files that must fail cleanly.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "engine/render/model_file.h"
#include "tests/support/stream_bytes.h"
#include "tools/formats/model.h"

namespace {
using namespace formats;
using test_support::BytesStream;

ModelVertex V(float u, float v, float px, float py, float pz) {
  ModelVertex out;
  out.u = u;
  out.v = v;
  out.normal = {0, 0, 1};
  out.position = {px, py, pz};
  return out;
}

// No two vertices are alike, so a mix-up of frames or vertices shows. Entry 6 is frame 1, vertex
// 2: u 0.5, v 0.5, position (2, 1, 3). The box of frame 1 reaches up to (3, 1, 4).
ModelFile MorphModel() {
  ModelFile m;
  m.flags = kModelMorph | kModelList;
  m.frame_count = 3;
  m.first_frame = 5;
  m.indices = {0, 1, 2, 2, 1, 3};
  for (int f = 0; f < 3; ++f) {
    for (int k = 0; k < 4; ++k) m.vertices.push_back(V(k * 0.25f, f * 0.5f, float(k), float(f), float(k + f)));
    m.bounds.push_back({{0, float(f), 0}, {3, float(f), float(3 + f)}});
  }
  return m;
}

// Two frames of two bones give four keys, stored frame by frame, so key 3 is the arm in frame 1.
// One box serves both frames, unlike the morph model, which has one for each frame.
ModelFile SkinnedModel() {
  ModelFile m;
  m.flags = kModelSkin | kModelList;
  m.frame_count = 2;
  m.bones = {{0, "root", {-1, -1, -1}, {1, 1, 1}, 7, 9}, {1, "arm", {0, 0, 0}, {2, 1, 1}, 0, 0}};
  for (int f = 0; f < 2; ++f) {
    for (int b = 0; b < 2; ++b) {
      ModelBoneKey k;
      k.translation = {float(b), float(f), 0};
      k.rotation[2] = 0.5f * f;
      m.bone_keys.push_back(k);
    }
  }
  m.indices = {0, 1, 2};
  for (int k = 0; k < 3; ++k) {
    ModelSkinVertex v;
    v.u = 0.1f * k;
    v.v = 0.2f * k;
    // Vertex 0 gets one influence of weight 1, vertex 1 two of 0.5 and vertex 2 two of 1/3. The
    // last pair adds up to 2/3, so the comparison later also shows that the reader keeps weights
    // as stored instead of scaling them to a sum of 1.
    for (int i = 0; i <= k && i < 2; ++i) {
      ModelInfluence in;
      in.bone = static_cast<uint16_t>(i);
      in.weight = 1.0f / float(k + 1);
      in.normal = {0, 1, 0};
      in.position = {float(k), float(i), 1};
      v.influences.push_back(in);
    }
    m.skin_vertices.push_back(v);
  }
  m.bounds = {{{-1, -1, -1}, {2, 1, 1}}};
  return m;
}

ModelFile KeyedModel() {
  ModelFile m;
  m.flags = kModelTransform;
  m.frame_count = 2;
  for (int f = 0; f < 2; ++f) {
    ModelTransformKey k;
    k.scale = {1, 2, 3};
    k.rotation[3] = 0.25f * f;
    k.translation = {float(f), 0, 0};
    m.transform_keys.push_back(k);
  }
  return m;
}

// Reads from a fresh stream over the bytes; the error text matters when the result is false.
bool Read(const std::string& bytes, ModelFileData& d, std::string& error) {
  BytesStream s(bytes);
  return ReadModelFile(s, d, error);
}

void ExpectVec(const Vec3& got, const ModelVec3& want) {
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.z, want.z);
}

TEST(ModelFileReader, StaticQuadIsTheMinimalListFile) {
  const ModelFile m = QuadModel();
  const std::string bytes = EncodeModel(m);
  // The total is 13 bytes ahead of the flags, 4 for the flags, 4 for each of the two counts, 12
  // for six 16-bit indices, 128 for four vertices of eight floats and 24 for the box. Damage cases
  // below rely on it.
  ASSERT_EQ(bytes.size(), 189u);
  ModelFileData d;
  std::string error;
  ASSERT_TRUE(Read(bytes, d, error)) << error;
  EXPECT_EQ(d.flags, 0x9u);
  EXPECT_EQ(d.form, kModelStaticVertices);
  EXPECT_EQ(d.frame_count, 1);
  EXPECT_EQ(d.first_frame, 0);
  EXPECT_TRUE(d.has_geometry);
  ASSERT_EQ(d.index_count, 6);
  ASSERT_EQ(d.vertex_count, 4);
  EXPECT_EQ(d.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
  ASSERT_EQ(d.vertices.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(d.vertices[k].u, m.vertices[k].u);
    EXPECT_FLOAT_EQ(d.vertices[k].v, m.vertices[k].v);
    ExpectVec(d.vertices[k].normal, m.vertices[k].normal);
    ExpectVec(d.vertices[k].position, m.vertices[k].position);
  }
  ASSERT_EQ(d.bounds.size(), 2u);
  ExpectVec(d.bounds[0], m.bounds[0].min);
  ExpectVec(d.bounds[1], m.bounds[0].max);
}

TEST(ModelFileReader, MorphFramesAndPerFrameBounds) {
  const ModelFile m = MorphModel();
  ModelFileData d;
  std::string error;
  ASSERT_TRUE(Read(EncodeModel(m), d, error)) << error;
  EXPECT_EQ(d.form, kModelMorphVertices);
  EXPECT_EQ(d.frame_count, 3);
  EXPECT_EQ(d.first_frame, 5);
  EXPECT_EQ(d.vertex_count, 4);
  ASSERT_EQ(d.vertices.size(), 12u);
  for (size_t k = 0; k < 12; ++k) {
    EXPECT_FLOAT_EQ(d.vertices[k].u, m.vertices[k].u);
    EXPECT_FLOAT_EQ(d.vertices[k].v, m.vertices[k].v);
    ExpectVec(d.vertices[k].position, m.vertices[k].position);
  }
  // Bounds are flattened to minimum and maximum corners in turn, so the box of frame f sits at 2 *
  // f and 2 * f + 1.
  ASSERT_EQ(d.bounds.size(), 6u);
  for (size_t f = 0; f < 3; ++f) {
    ExpectVec(d.bounds[2 * f], m.bounds[f].min);
    ExpectVec(d.bounds[2 * f + 1], m.bounds[f].max);
  }
}

TEST(ModelFileReader, SkeletonKeysAndInfluences) {
  const ModelFile m = SkinnedModel();
  ModelFileData d;
  std::string error;
  ASSERT_TRUE(Read(EncodeModel(m), d, error)) << error;
  EXPECT_EQ(d.form, kModelSkinVertices);
  ASSERT_EQ(d.bones.size(), 2u);
  EXPECT_EQ(d.bones[0].name, "root");
  EXPECT_EQ(d.bones[0].flag, 0);
  EXPECT_EQ(d.bones[0].unused[0], 7);
  EXPECT_EQ(d.bones[0].unused[1], 9);
  EXPECT_EQ(d.bones[1].name, "arm");
  EXPECT_EQ(d.bones[1].flag, 1);
  ExpectVec(d.bones[1].max, m.bones[1].max);
  // A bone key is ten floats in a row: translation at 0, rotation at 3, scale at 7. Key 3
  // therefore starts at float 30.
  ASSERT_EQ(d.bone_keys.size(), 4u * 10u);
  for (size_t k = 0; k < 4; ++k) {
    const float* key = &d.bone_keys[k * 10];
    EXPECT_FLOAT_EQ(key[0], m.bone_keys[k].translation.x);
    EXPECT_FLOAT_EQ(key[1], m.bone_keys[k].translation.y);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(key[3 + i], m.bone_keys[k].rotation[i]);
    EXPECT_FLOAT_EQ(key[7], 1.0f);
  }
  ASSERT_EQ(d.skin_vertices.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    const ModelFileSkinVertex& v = d.skin_vertices[k];
    EXPECT_FLOAT_EQ(v.u, m.skin_vertices[k].u);
    ASSERT_EQ(v.count, m.skin_vertices[k].influences.size());
    for (unsigned i = 0; i < v.count; ++i) {
      EXPECT_EQ(v.influences[i].bone, m.skin_vertices[k].influences[i].bone);
      EXPECT_FLOAT_EQ(v.influences[i].weight, m.skin_vertices[k].influences[i].weight);
      ExpectVec(v.influences[i].normal, m.skin_vertices[k].influences[i].normal);
      ExpectVec(v.influences[i].position, m.skin_vertices[k].influences[i].position);
    }
  }
}

TEST(ModelFileReader, TransformKeysWithoutGeometry) {
  const ModelFile m = KeyedModel();
  ModelFileData d;
  std::string error;
  ASSERT_TRUE(Read(EncodeModel(m), d, error)) << error;
  EXPECT_FALSE(d.has_geometry);
  EXPECT_TRUE(d.indices.empty());
  ASSERT_EQ(d.transform_keys.size(), 20u);
  // Transform keys are also ten floats, but in another order than bone keys: scale at 0, rotation
  // at 3, translation at 7. Frame 1 starts at 10, so its last rotation component is at 10 + 3 + 3
  // = 16.
  EXPECT_FLOAT_EQ(d.transform_keys[1], 2.0f);    // scale y
  EXPECT_FLOAT_EQ(d.transform_keys[16], 0.25f);  // frame 1 angle
  EXPECT_FLOAT_EQ(d.transform_keys[17], 1.0f);   // frame 1 translation x
}

TEST(ModelFileReader, ZeroFlagsReadAsDynamicWithoutVertexData) {
  ModelFile m;
  m.flags = 0;
  m.indices = {0, 1, 2, 3};
  // There is no vertex list to take the count from, so it is given here. The reader keeps the
  // count and the indices but stores no vertices.
  m.vertex_count = 4;
  m.bounds = {{{0, 0, 0}, {1, 1, 1}}};
  ModelFileData d;
  std::string error;
  ASSERT_TRUE(Read(EncodeModel(m), d, error)) << error;
  EXPECT_EQ(d.flags, 0x100000u);
  EXPECT_EQ(d.form, kModelNoVertices);
  EXPECT_EQ(d.vertex_count, 4);
  EXPECT_EQ(d.indices.size(), 4u);
  EXPECT_EQ(d.bounds.size(), 2u);
}

TEST(ModelFileReader, StaticFlagWinsOverSkinFlag) {
  // 0x5: the skeleton is read, the vertices are in the static form.
  ModelFile m = QuadModel();
  m.flags = kModelStatic | kModelSkin | kModelList;
  m.bones = {{0, "b", {}, {}, 0, 0}};
  m.bone_keys.resize(1);
  ModelFileData d;
  std::string error;
  ASSERT_TRUE(Read(EncodeModel(m), d, error)) << error;
  EXPECT_EQ(d.form, kModelStaticVertices);
  EXPECT_EQ(d.bones.size(), 1u);
  EXPECT_EQ(d.vertices.size(), 4u);
  EXPECT_TRUE(d.skin_vertices.empty());
}

// Pairs a test name with a function that builds the bytes when the test runs. Names must still
// differ from one another once punctuation is replaced, since gtest requires unique parameter
// names.
struct Damage {
  const char* what;
  std::function<std::string()> bytes;
};

// Drops bytes from the end and rewrites the size field, the first four bytes, low byte first. With
// the size matching again, the reader gets past its size check and has to notice the field that
// was cut. At least four bytes must remain.
std::string Cut(std::string bytes, size_t drop) {
  bytes.resize(bytes.size() - drop);
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(size >> (8 * i));
  return bytes;
}

class ModelFileDamage : public testing::TestWithParam<Damage> {};

// Asks for some reason, not a given wording. A new row should hold a single damage, so that no
// earlier check hides the one meant.
TEST_P(ModelFileDamage, FailsWithAReason) {
  ModelFileData d;
  std::string error;
  EXPECT_FALSE(Read(GetParam().bytes(), d, error));
  EXPECT_FALSE(error.empty());
}

// Rows that use Cut depend on the encoded sizes: the quad's 189 bytes less 176 leave 13, ending
// where the flags would begin, and dropping 30 takes its 24-byte box and 6 bytes of the last
// vertex.
const Damage kDamages[] = {
    {"empty", [] { return std::string(); }},
    {"header only in part", [] { return EncodeModel(QuadModel()).substr(0, 10); }},
    {"wrong magic",
     [] {
       ModelFile m = QuadModel();
       m.magic[4] = 'X';
       return EncodeModel(m);
     }},
    {"version 201",
     [] {
       ModelFile m = QuadModel();
       m.version = 201;
       return EncodeModel(m);
     }},
    {"size one byte short",
     [] {
       ModelFile m = QuadModel();
       // The true size is 189. This row and the next are off by one on either side, so the field
       // has to match exactly.
       m.total_size = 188;
       return EncodeModel(m);
     }},
    {"size past the end",
     [] {
       ModelFile m = QuadModel();
       m.total_size = 190;
       return EncodeModel(m);
     }},
    {"no flags", [] { return Cut(EncodeModel(QuadModel()), 176); }},
    {"index count past the end",
     [] {
       ModelFile m = QuadModel();
       m.index_count = 1000000;
       return EncodeModel(m);
     }},
    {"negative index count",
     [] {
       ModelFile m = QuadModel();
       m.index_count = -6;
       return EncodeModel(m);
     }},
    {"huge vertex count",
     [] {
       ModelFile m = QuadModel();
       // At eight floats a vertex this asks for 0x7FFFFFFF * 32 bytes, which does not fit in 32
       // bits, so a length check in that width would wrap.
       m.vertex_count = 0x7FFFFFFF;
       return EncodeModel(m);
     }},
    {"huge vertex count without vertex data",
     [] {
       ModelFile m = QuadModel();
       m.flags = kModelList;
       m.vertices.clear();
       // Without a vertex form there are no vertex bytes to measure the count against, so the
       // number itself has to be refused.
       m.vertex_count = 0x7FFFFFFF;
       return EncodeModel(m);
     }},
    {"negative vertex count",
     [] {
       ModelFile m = QuadModel();
       m.vertex_count = -1;
       return EncodeModel(m);
     }},
    {"vertices cut short", [] { return Cut(EncodeModel(QuadModel()), 30); }},
    {"bounds cut short", [] { return Cut(EncodeModel(QuadModel()), 4); }},
    {"index at the vertex count",
     [] {
       ModelFile m = QuadModel();
       // Four vertices allow indices 0 to 3, which makes 4 the first bad one.
       m.indices[4] = 4;
       return EncodeModel(m);
     }},
    {"morph frames past the end",
     [] {
       ModelFile m = MorphModel();
       m.frame_count = 300;
       return EncodeModel(m);
     }},
    {"morph without frames",
     [] {
       ModelFile m = MorphModel();
       m.frame_count = 0;
       return EncodeModel(m);
     }},
    {"negative frame count",
     [] {
       ModelFile m = KeyedModel();
       m.frame_count = -2;
       return EncodeModel(m);
     }},
    {"five influences",
     [] {
       ModelFile m = SkinnedModel();
       m.skin_vertices[1].influences.resize(5);
       return EncodeModel(m);
     }},
    {"bone index at the bone count",
     [] {
       ModelFile m = SkinnedModel();
       m.skin_vertices[2].influences[1].bone = 2;
       return EncodeModel(m);
     }},
    {"bone count past the end",
     [] {
       ModelFile m = SkinnedModel();
       m.bone_count = 60000;
       return EncodeModel(m);
     }},
    {"bone name past the end",
     [] {
       ModelFile m = SkinnedModel();
       m.bones[0].name = std::string(3, 'x');
       std::string b = EncodeModel(m);
       // The byte is changed after encoding, at a fixed offset, so the 35 has to move if the
       // encoder puts more or less ahead of it.
       b[35] = '\x7f';
       return b;
     }},
    {"bone keys past the end",
     [] {
       ModelFile m = SkinnedModel();
       // 90 frames of two bones call for 180 keys, and the model holds four.
       m.frame_count = 90;
       return EncodeModel(m);
     }},
    {"skinned vertices cut short", [] { return Cut(EncodeModel(SkinnedModel()), 40); }},
    {"transform keys past the end", [] { return Cut(EncodeModel(KeyedModel()), 1); }},
    {"transform flag with static vertices",
     [] {
       ModelFile m = QuadModel();
       // Transform keys do not go together with a vertex form; this row and the two below cover
       // static, morph and skin.
       m.flags = kModelTransform | kModelStatic;
       m.frame_count = 1;
       return EncodeModel(m);
     }},
    {"transform flag with morph vertices",
     [] {
       ModelFile m = MorphModel();
       m.flags |= kModelTransform;
       return EncodeModel(m);
     }},
    {"transform flag with skin",
     [] {
       ModelFile m = SkinnedModel();
       m.flags |= kModelTransform;
       return EncodeModel(m);
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, ModelFileDamage, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) {
                           std::string name;
                           // Characters other than letters and digits become underscores, as gtest
                           // accepts no spaces in a name: "no flags" turns into "no_flags".
                           for (const char* c = info.param.what; *c; ++c) name += std::isalnum(*c) ? *c : '_';
                           return name;
                         });

}  // namespace
