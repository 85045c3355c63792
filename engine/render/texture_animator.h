// The texture animation of one model instance: its shader binding, a private copy of the
// shader's description whose animation fields it steps every frame, and one phase per stage.
#pragma once

#include "engine/render/resource_ref.h"

class Shader;
class ShaderDescriptor;

class FrameUpdatable {
 public:
  virtual ~FrameUpdatable() = default;
  virtual void Update() = 0;
};

struct NetSize {
  int net_width = 0;
  int net_height = 0;
};

class TextureAnimator : public FrameUpdatable {
 public:
  TextureAnimator() = default;
  TextureAnimator(const TextureAnimator&) = delete;
  TextureAnimator& operator=(const TextureAnimator&) = delete;
  ~TextureAnimator() override;

  // Takes a fresh copy of the shader's description and starts the phases (at random for
  // stages that ask for a random start).
  void SetShader(const ResourceRef<Shader>& shader);
  // Steps every stage by cTimerManager's frame time. Grids, sequences and cycles without
  // cells or frames stand still.
  void Update() override;
  // Binds the shader with this copy, or unsets stages 0 to 7 without a shader.
  void Apply();
  // Every stage becomes a frame grid of this size (one cell of an icon sheet is shown).
  void SetNetAnimation(int net_width, int net_height);
  NetSize GetNetSize() const;

  ResourceRef<Shader> shader;
  ShaderDescriptor* descriptor = nullptr;  // owned
  float phases[2] = {0.0f, 0.0f};

 private:
  void StepStage(int index, float dt);
};
