// One drawable use of a mesh: render flags, a colour, its own frame animation, the texture
// animation bound to its shader, its own copies of the mesh's tracks and, where a track
// rewrites geometry, its own copies of the buffers.
#pragma once

#include <vector>

#include "engine/core/maths.h"
#include "engine/core/smart_pointers.h"
#include "engine/render/animation_state.h"
#include "engine/render/mesh.h"
#include "engine/render/resource_ref.h"
#include "engine/render/texture_animator.h"

class AnimationTrack;
class Shader;

// Instance flags that change how the instance is drawn or updated.
constexpr int ModelFlag_Lighting = 0x40;
constexpr int ModelFlag_CullClockwise = 0x2000;
constexpr int ModelFlag_TwoPass = 0x4000;
constexpr int ModelFlag_UpdateBounds = 0x8000;
// An exclusive pair kept by SetFlags and ClearFlags.
constexpr int ModelFlag_PairA = 0x200;
constexpr int ModelFlag_PairB = 0x400;

class ModelInstance {
 public:
  ModelInstance(const ResourceRef<Mesh>& mesh, int flags);
  // Flags, animation state, shader and colour draw are copied; the colour starts white and
  // the tracks are made anew.
  ModelInstance(const ModelInstance& other);
  ModelInstance& operator=(const ModelInstance&) = delete;
  virtual ~ModelInstance();

  void SetFlags(int bits);
  void ClearFlags(int bits);
  void SetShader(const ResourceRef<Shader>& shader) { texture_animation.SetShader(shader); }
  // The per-frame step; owners call it once per frame before drawing.
  void Update();
  // Draws with the instance's flags, colour and shader. An instance without a mesh or
  // buffers draws nothing.
  void Render();
  void UpdateBounds(const Matrix4& m);
  // The box of every vertex the mesh's indices reach.
  void ComputeBounds(OrientedBox& out);
  void SetBounds(const OrientedBox* box) {
    if (box) bounds = *box;
  }
  // Whether there is geometry to animate and draw.
  bool HasGeometry() const;

  ResourceRef<Mesh> mesh;
  SmartPtr<VertexBufferRef> vertex_buffer;
  SmartPtr<IndexBufferRef> index_buffer;
  std::vector<AnimationTrack*> tracks;  // owned
  int flags = 0;
  AnimationState animation;
  OrientedBox bounds;
  int primitive_count = 0;
  bool colour_draw = false;
  TextureAnimator texture_animation;
  Color colour{1, 1, 1, 1};

 private:
  void InstantiateTracks();
  void RunTracks(bool evaluate, bool apply);
  void ShowFirstFrame();
  int PrimitiveCount() const;
};
