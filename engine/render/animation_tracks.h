// Animation tracks: what a model instance's frame animation changes. A mesh holds the
// prototypes (filled by the model reader); every instance owns clones that write into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/maths.h"
#include "engine/core/smart_pointers.h"
#include "engine/render/track_maths.h"

class ModelInstance;

class AnimationTrack {
 public:
  explicit AnimationTrack(ModelInstance* instance_) : instance(instance_) {}
  virtual void Evaluate() = 0;
  virtual void Apply() = 0;
  virtual bool ChangesVertices() { return false; }
  virtual bool ChangesIndices() { return false; }
  virtual ~AnimationTrack() = default;
  virtual AnimationTrack* Clone(ModelInstance* instance) = 0;

  // Set by the instance before every call; Advance keeps them inside the mesh's frames.
  void SetFrames(int frame_, int next_frame_, float blend_) {
    frame = frame_;
    next_frame = next_frame_;
    blend = blend_;
  }

  ModelInstance* instance;
  int frame = 0;
  int next_frame = 0;
  float blend = 0.0f;
};

class ColorTrack : public AnimationTrack {
 public:
  using AnimationTrack::AnimationTrack;
  void Evaluate() override;
  void Apply() override;
  AnimationTrack* Clone(ModelInstance* instance) override;

  std::vector<Color> keys;
  Color value{1, 1, 1, 1};
};

struct TransformKey {
  Vec3 scale;
  float rotation[4] = {0, 0, 0, 1};
  Vec3 translation;
};

class TransformKeyTrack : public AnimationTrack {
 public:
  using AnimationTrack::AnimationTrack;
  void Evaluate() override;
  void Apply() override {}
  AnimationTrack* Clone(ModelInstance* instance) override;

  std::vector<TransformKey> keys;
  Matrix4 transform;  // computed each frame; nothing reads it yet
};

struct MorphVertex {
  Vec3 position;
  Vec3 normal;
  float u = 0.0f;
  float v = 0.0f;
};

class MorphTrack : public AnimationTrack {
 public:
  using AnimationTrack::AnimationTrack;
  void Evaluate() override;
  void Apply() override;
  bool ChangesVertices() override { return true; }
  bool ChangesIndices() override { return true; }
  AnimationTrack* Clone(ModelInstance* instance) override;

  // Frame after frame: vertex v of frame f at f * vertex count + v.
  std::vector<MorphVertex> vertices;
  std::vector<OrientedBox> frame_bounds;
  OrientedBox bounds;
};

struct SkinInfluence {
  uint16_t bone = 0;
  float weight = 0.0f;
  Vec3 position;  // in bone space
  Vec3 normal;
};

constexpr int kMaxSkinInfluences = 4;

struct SkinVertex {
  uint16_t influence_count = 0;
  SkinInfluence influences[kMaxSkinInfluences];
};

struct BoneKey {
  Vec3 translation;
  Quaternion rotation;
  Vec3 scale;
};

struct Bone {
  uint8_t flag = 0;  // non-zero: left out of the skeleton's bounds
  std::string name;
  OrientedBox bounds;  // in bone space, transformed by the pose
  uint16_t values[2] = {0, 0};
  // The current pose, written by SkinTrack::Evaluate.
  Quaternion rotation;
  Vec3 translation;
  Vec3 scale;
  Matrix4 rotation_matrix;
  Matrix4 matrix;
};

class BoneArray {
 public:
  explicit BoneArray(uint16_t count) : bones(count) {}
  virtual ~BoneArray() = default;
  uint16_t Count() const { return static_cast<uint16_t>(bones.size()); }
  Bone& operator[](int k) { return bones[static_cast<size_t>(k)]; }

  std::vector<Bone> bones;
};

class SkinTrack : public AnimationTrack {
 public:
  using AnimationTrack::AnimationTrack;
  void Evaluate() override;
  void Apply() override;
  // Each instance poses its own copy of the vertices; a shared buffer would show every
  // instance of the mesh in the pose of the one updated last.
  bool ChangesVertices() override { return true; }
  AnimationTrack* Clone(ModelInstance* instance) override;

  std::vector<SkinVertex> skin_vertices;
  OwnedPtr<BoneArray> bones;
  // Frame after frame: bone b of frame f at f * bone count + b.
  std::vector<BoneKey> keys;
  OrientedBox bounds;
};
