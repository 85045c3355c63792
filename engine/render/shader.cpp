/*
 * Builds a material's texture lists and pushes descriptions into the render system. Both
 * constructors settle the description first, then BuildStages asks the cache for each textured
 * stage's texture. Apply takes states and frame numbers from the descriptor it is given but
 * textures from this shader's own lists, so a clone can be passed in place of the shader's own
 * description.
 */
#include "engine/render/shader.h"

#include <algorithm>

#include "engine/render/render_system.h"
#include "engine/render/shader_descriptor.h"
#include "engine/render/texture.h"
#include "engine/render/texture2d.h"

namespace {
constexpr int kTextureStages = 8;

struct Grid {
  int width;
  int height;
};

// Columns and rows of the sheet: three frames take the 2 x 2 grid and leave one cell over.
Grid GridFor(int frame_count) {
  if (frame_count == 0 || frame_count == 1) return {1, 1};
  if (frame_count == 2) return {2, 1};
  if (frame_count == 3 || frame_count == 4) return {2, 2};
  return {4, 2};  // 5 and more, and negative counts
}
}  // namespace

Shader::Shader(ShaderDescriptor* description_) : description(description_) {
  // From here on the description is never null, so the other methods use it without a test.
  if (!description) description = new ShaderDescriptor(0);
  BuildStages();
}

Shader::Shader(int frame_count, const std::string& colour_map, const std::string& opacity_map, bool clamp)
    : description(new ShaderDescriptor(0)) {
  if (!opacity_map.empty()) {
    description->flags |= kShaderAlphaBlend;
    description->source_blend = 4;
    description->destination_blend = 5;
  }
  if (!colour_map.empty()) {
    const Grid grid = GridFor(frame_count);
    description->AddStage(0, frame_count > 1 ? SSAT_NET : SSAT_NONE, grid.width, grid.height, frame_count, 0.0f,
                          colour_map, opacity_map, !clamp);
  }
  BuildStages();
}

Shader::~Shader() { delete description; }

void Shader::BuildStages() {
  for (unsigned i = 0; i < description->stage_count && i < kShaderMaxStages; ++i) BuildStage(description->stages[i]);
}

void Shader::BuildStage(ShaderStage& stage) {
  // A cycle of no frames still gets one entry; the animator keeps it at frame 0.
  const int entries = IsRotatoryAnimation(stage.animation) && stage.frame_count > 0 ? stage.frame_count : 1;
  // Added before the early return below, so that list i still belongs to stage i when a stage has
  // no texture; such a list holds one or more nulls.
  stage_textures.emplace_back(static_cast<size_t>(entries), nullptr);
  ++build_cursor;
  if (stage.flags & kStageNoTexture) return;
  stage.texture = TextureCache::Get(stage.colour_map, stage.opacity_map, (stage.flags & kStageMipmap) != 0);
  // The entries are plain copies of one pointer; the reference stays in the description's stage.
  for (Texture*& entry : stage_textures.back()) entry = stage.texture.Get();
}

ShaderDescriptor* Shader::CloneDescriptor() const { return new ShaderDescriptor(*description); }

// A frame past the list gives null, not the last entry, and Apply then unsets the stage.
Texture* Shader::StageTexture(int stage, int frame) const {
  if (stage < 0 || static_cast<size_t>(stage) >= stage_textures.size()) return nullptr;
  const std::vector<Texture*>& list = stage_textures[static_cast<size_t>(stage)];
  if (frame < 0 || static_cast<size_t>(frame) >= list.size()) return nullptr;
  return list[static_cast<size_t>(frame)];
}

void Shader::Apply(const ShaderDescriptor* d) const {
  RenderSystem* rs = Renderer();
  if (!rs || !d) return;
  if (d->flags & kShaderAlphaBlend) {
    rs->SetAlphaBlend(true);
    rs->SetBlend(d->source_blend, d->destination_blend);
  } else {
    rs->SetAlphaBlend(false);
  }
  const int stages = static_cast<int>(std::min<unsigned>(d->stage_count, kShaderMaxStages));
  for (int i = 0; i < stages; ++i) {
    const ShaderStage& s = d->stages[i];
    const Texture* t = StageTexture(i, s.current_frame);
    if (t && t->texture) {
      t->texture->SetToStage(i);
    } else {
      rs->UnsetTexture(i);
    }
    rs->SetFilter(i, (s.flags & kStageMipmap) ? 2 : 1);
    rs->SetAddressU(i, s.wrap_u != 0);
    rs->SetAddressV(i, s.wrap_v != 0);
    Matrix4 m;
    m.m[0][0] = s.scale_u;
    m.m[1][1] = s.scale_v;
    // Coordinates count as the row (u, v, 1), so offsets sit in row 2: scale_u 0.5 and offset_u
    // 0.5 turn u = 0.5 into 0.75.
    m.m[2][0] = s.offset_u;
    m.m[2][1] = s.offset_v;
    rs->SetTextureTransform(i, &m);
  }
  // With two stages described, this clears stages 2 to 7.
  for (int i = stages; i < kTextureStages; ++i) rs->UnsetTexture(i);
}
