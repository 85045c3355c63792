// The material instance drawing uses: it owns a description and, per stage, the list of
// textures taken from the texture cache, and pushes a description into the render states.
#pragma once

#include <string>
#include <vector>

class ShaderDescriptor;
class Texture;
struct ShaderStage;

class Shader {
 public:
  // Adopts the description and fetches every stage's textures.
  explicit Shader(ShaderDescriptor* description);
  // A single picture or a sheet of frame_count frames (the grid follows the count), not
  // animated by itself: the owner selects frames.
  Shader(int frame_count, const std::string& colour_map, const std::string& opacity_map, bool clamp);
  virtual ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  ShaderDescriptor* CloneDescriptor() const;
  // Blend, then per stage the texture (of d's current frame), filter, addressing and
  // texture transform from d; stages without a texture and those past d's stages are
  // unset, so no draw shows a texture left by the one before.
  void Apply(const ShaderDescriptor* d) const;
  // The texture of a stage's list entry, or null.
  Texture* StageTexture(int stage, int frame) const;

  std::vector<std::vector<Texture*>> stage_textures;
  ShaderDescriptor* description = nullptr;
  int build_cursor = 0;

 private:
  void BuildStages();
  void BuildStage(ShaderStage& stage);
};
