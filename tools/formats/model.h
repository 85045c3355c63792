// "QVMLF" model files (version 202) for the sample-content builder and the tests: static,
// morphing, skinned and transform-keyed geometry. The writer lays the sections out as the
// flags say, so a description that disagrees with its flags makes a damaged file on
// purpose. Header-only; it needs nothing of the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/formats/bytes.h"

namespace formats {

// Model flags that decide the file's layout.
constexpr int32_t kModelStatic = 0x1;
constexpr int32_t kModelMorph = 0x2;
constexpr int32_t kModelSkin = 0x4;
constexpr int32_t kModelList = 0x8;
constexpr int32_t kModelDynamic = 0x100000;
constexpr int32_t kModelTransform = 0x10000000;
constexpr int32_t kModelColour = 0x20000000;

struct ModelVec3 {
  float x = 0, y = 0, z = 0;
};

// File order: u, v, normal, position.
struct ModelVertex {
  float u = 0, v = 0;
  ModelVec3 normal;
  ModelVec3 position;
};

struct ModelInfluence {
  uint16_t bone = 0;
  float weight = 0;
  ModelVec3 normal;    // bone space
  ModelVec3 position;  // bone space
};

struct ModelSkinVertex {
  float u = 0, v = 0;
  std::vector<ModelInfluence> influences;
};

struct ModelBone {
  uint8_t flag = 0;  // non-zero: left out of the skeleton's bounds
  std::string name;
  ModelVec3 min, max;
  uint16_t unused1 = 0, unused2 = 0;
};

struct ModelBoneKey {
  ModelVec3 translation;
  float rotation[4] = {0, 0, 0, 1};  // quaternion x, y, z, w
  ModelVec3 scale{1, 1, 1};
};

struct ModelTransformKey {
  ModelVec3 scale{1, 1, 1};
  float rotation[4] = {0, 0, 1, 0};  // axis x, y, z, angle w
  ModelVec3 translation;
};

struct ModelBox {
  ModelVec3 min, max;
};

struct ModelFile {
  int32_t flags = kModelStatic | kModelList;
  int32_t frame_count = 1;  // written only for the animated flags
  int32_t first_frame = 0;
  std::vector<ModelBone> bones;
  std::vector<ModelBoneKey> bone_keys;  // bone b of frame f at f * bones + b
  std::vector<uint16_t> indices;
  std::vector<ModelVertex> vertices;  // static: V; morph: frame after frame
  std::vector<ModelSkinVertex> skin_vertices;
  std::vector<ModelBox> bounds;  // one per frame for morph, else one
  std::vector<ModelTransformKey> transform_keys;

  // Overrides for damaged files; unset means "as the lists give".
  std::optional<int32_t> index_count;
  std::optional<int32_t> vertex_count;
  std::optional<uint16_t> bone_count;
  std::optional<uint32_t> total_size;
  int32_t version = 202;
  char magic[5] = {'Q', 'V', 'M', 'L', 'F'};
};

namespace model_detail {
inline void Put(Bytes& out, const ModelVec3& v) { out.F32(v.x).F32(v.y).F32(v.z); }
inline void Put(Bytes& out, const ModelVertex& v) {
  out.F32(v.u).F32(v.v);
  Put(out, v.normal);
  Put(out, v.position);
}
inline bool Animated(int32_t flags) { return (flags & (kModelMorph | kModelSkin | 0x30000000)) != 0; }
}  // namespace model_detail

inline std::string EncodeModel(const ModelFile& m) {
  using namespace model_detail;
  Bytes out;
  BeginFile(out, m.magic, m.version);
  out.I32(m.flags);
  // The reader treats 0 as "dynamic": the layout follows that reading.
  const int32_t flags = m.flags == 0 ? kModelDynamic : m.flags;
  if (Animated(flags)) out.I32(m.frame_count).I32(m.first_frame).F32(0.0f);

  if (flags & kModelSkin) {
    out.U16(m.bone_count.value_or(static_cast<uint16_t>(m.bones.size())));
    for (const ModelBone& b : m.bones) {
      out.U8(b.flag).Str(b.name);
      Put(out, b.min);
      Put(out, b.max);
      out.U16(b.unused1).U16(b.unused2);
    }
    for (const ModelBoneKey& k : m.bone_keys) {
      Put(out, k.translation);
      out.Floats(k.rotation, 4);
      Put(out, k.scale);
    }
  }

  if (!(flags & kModelTransform)) {
    int32_t vertices = 0;
    if (flags & kModelStatic) {
      vertices = static_cast<int32_t>(m.vertices.size());
    } else if (flags & kModelMorph) {
      vertices = m.frame_count > 0 ? static_cast<int32_t>(m.vertices.size()) / m.frame_count : 0;
    } else if (flags & kModelSkin) {
      vertices = static_cast<int32_t>(m.skin_vertices.size());
    }
    out.I32(m.index_count.value_or(static_cast<int32_t>(m.indices.size())));
    out.I32(m.vertex_count.value_or(vertices));
    for (uint16_t i : m.indices) out.U16(i);
    if (flags & (kModelStatic | kModelMorph)) {
      for (const ModelVertex& v : m.vertices) Put(out, v);
    } else if (flags & kModelSkin) {
      for (const ModelSkinVertex& v : m.skin_vertices) {
        out.F32(v.u).F32(v.v).U16(static_cast<uint16_t>(v.influences.size()));
        for (const ModelInfluence& in : v.influences) {
          out.U16(in.bone).F32(in.weight);
          Put(out, in.normal);
          Put(out, in.position);
        }
      }
    }
    for (const ModelBox& b : m.bounds) {
      Put(out, b.min);
      Put(out, b.max);
    }
  } else if (!(flags & (kModelStatic | kModelMorph | kModelSkin))) {
    for (const ModelTransformKey& k : m.transform_keys) {
      Put(out, k.scale);
      out.Floats(k.rotation, 4);
      Put(out, k.translation);
    }
  }
  return FinishFile(out, m.total_size);
}

// The smallest useful model: the rectangle (x0, y0)-(x1, y1) in the x-y plane facing +z,
// as a triangle list with static vertices (flags 0x9, 189 bytes); texture coordinates
// (0, 0) at (x0, y0), where the bottom row of an image is drawn.
inline ModelFile QuadModel(float x0, float y0, float x1, float y1) {
  ModelFile m;
  m.flags = kModelStatic | kModelList;
  m.indices = {0, 1, 2, 2, 1, 3};
  const float corners[4][4] = {{x0, y0, 0, 0}, {x0, y1, 0, 1}, {x1, y0, 1, 0}, {x1, y1, 1, 1}};
  for (const auto& c : corners) {
    ModelVertex v;
    v.position = {c[0], c[1], 0};
    v.normal = {0, 0, 1};
    v.u = c[2];
    v.v = c[3];
    m.vertices.push_back(v);
  }
  m.bounds = {{{x0, y0, 0}, {x1, y1, 0}}};
  return m;
}

// A unit quad centred on the origin.
inline ModelFile QuadModel(float half = 0.5f) { return QuadModel(-half, -half, half, half); }

// A skinned quad over (x0, y0)-(x1, y1): the left edge hangs on bone 0, which stays; the
// right edge on bone 1, which rises by `lift` from frame 0 to frame 1. Bone 1 is left out
// of the skeleton's bounds.
inline ModelFile TwoBoneQuad(float x0, float y0, float x1, float y1, float lift) {
  ModelFile m;
  m.flags = kModelSkin | kModelList;
  m.frame_count = 2;
  m.bones = {{0, "base", {x0, y0, 0}, {x1, y1, 0}, 3, 4}, {1, "tip", {x0, y0, 0}, {x1, y1, 0}, 0, 0}};
  for (int f = 0; f < 2; ++f) {
    for (int b = 0; b < 2; ++b) {
      ModelBoneKey k;
      k.translation = {0, b == 1 ? lift * static_cast<float>(f) : 0.0f, 0};
      m.bone_keys.push_back(k);
    }
  }
  m.indices = {0, 1, 2, 2, 1, 3};
  const float xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y0, y1};
  for (int k = 0; k < 4; ++k) {
    ModelSkinVertex v;
    v.u = k < 2 ? 0.0f : 1.0f;
    v.v = (k % 2) ? 1.0f : 0.0f;
    ModelInfluence in;
    in.bone = k < 2 ? 0 : 1;
    in.weight = 1.0f;
    in.normal = {0, 0, 1};
    in.position = {xs[k], ys[k], 0};  // bone space: the bones start at the origin
    v.influences = {in};
    m.skin_vertices.push_back(v);
  }
  m.bounds = {{{x0, y0, 0}, {x1, y1, 0}}};
  return m;
}

}  // namespace formats
