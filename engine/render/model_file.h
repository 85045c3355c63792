// "QVMLF" model files (version 202): static, morphing, skinned and transform-keyed
// geometry. The file is read and checked as a whole into ModelFileData before any mesh
// storage is touched, so a damaged file leaves the mesh empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/maths.h"

class cStream;

// Flag bits that decide a model file's layout.
constexpr unsigned kModelFileStatic = 0x1;
constexpr unsigned kModelFileMorph = 0x2;
constexpr unsigned kModelFileSkin = 0x4;
constexpr unsigned kModelFileList = 0x8;
constexpr unsigned kModelFileDynamic = 0x100000;
constexpr unsigned kModelFileTransform = 0x10000000;
constexpr unsigned kModelFileColour = 0x20000000;
constexpr int kModelFileVersion = 202;
// Indices are 16-bit, so no vertex beyond this can be drawn.
constexpr int kModelFileMaxVertices = 0x10000;
constexpr int kModelFileMaxInfluences = 4;

// One vertex in the file's field order.
struct ModelFileVertex {
  float u = 0, v = 0;
  Vec3 normal;
  Vec3 position;
};

struct ModelFileInfluence {
  uint16_t bone = 0;
  float weight = 0;
  Vec3 normal;    // bone space
  Vec3 position;  // bone space
};

struct ModelFileSkinVertex {
  float u = 0, v = 0;
  uint16_t count = 0;
  ModelFileInfluence influences[kModelFileMaxInfluences];
};

struct ModelFileBone {
  uint8_t flag = 0;
  std::string name;
  Vec3 min, max;
  uint16_t unused[2] = {0, 0};
};

// Which vertex records the file holds; the first of 0x1, 0x2, 0x4 that is set decides.
enum ModelVertexForm { kModelNoVertices, kModelStaticVertices, kModelMorphVertices, kModelSkinVertices };

struct ModelFileData {
  unsigned flags = 0;  // 0 in the file reads as 0x100000
  int frame_count = 1;
  int first_frame = 0;
  ModelVertexForm form = kModelNoVertices;
  std::vector<ModelFileBone> bones;
  std::vector<float> bone_keys;  // per key: translation 3, rotation quaternion 4, scale 3
  bool has_geometry = false;     // false for transform-only files
  int index_count = 0;
  int vertex_count = 0;
  std::vector<uint16_t> indices;
  std::vector<ModelFileVertex> vertices;  // static: V; morph: frame after frame
  std::vector<ModelFileSkinVertex> skin_vertices;
  std::vector<Vec3> bounds;           // min, max pairs: one per frame for morph, else one
  std::vector<float> transform_keys;  // per key: scale 3, rotation axis-angle 4, translation 3
};

// Reads a whole QVMLF file from the stream's position. False for a stream that is not a
// QVMLF 202 file or whose body breaks the format (a count past the end, more than four
// influences, a bone or vertex index out of range, geometry flags combined with the
// transform-only flag, an animated file without frames); `error` then says why.
bool ReadModelFile(cStream& in, ModelFileData& out, std::string& error);
