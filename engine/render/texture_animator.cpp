#include "engine/render/texture_animator.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/core/random.h"
#include "engine/core/timer.h"
#include "engine/render/render_system.h"
#include "engine/render/shader.h"
#include "engine/render/shader_descriptor.h"
#include "engine/render/texture.h"
#include "engine/render/texture2d.h"

namespace {
constexpr int kTextureStages = 8;
constexpr float kStill = 0.00001f;

// Steps a phase back by whole periods while it lies beyond the period (the period itself
// is kept); one fold for phases far outside, and negative phases are brought forward.
void Wrap(float& phase, float period) {
  if (phase > period) {
    if (phase / period < 64.0f) {
      while (phase > period) phase -= period;
    } else {
      phase = std::fmod(phase, period);
    }
  }
  if (phase < 0.0f) phase = std::fmod(phase, period) + period;
}

int Whole(float x) {
  // Phases stay within the stage's cycle; anything else is held to the int range.
  if (!(x > -2.0e9f)) return -2000000000;
  if (x > 2.0e9f) return 2000000000;
  return static_cast<int>(x);
}
}  // namespace

TextureAnimator::~TextureAnimator() { delete descriptor; }

void TextureAnimator::SetShader(const ResourceRef<Shader>& shader_) {
  delete descriptor;
  descriptor = nullptr;
  shader = shader_;
  phases[0] = phases[1] = 0.0f;
  if (!shader.Get()) return;
  descriptor = shader.Get()->CloneDescriptor();
  for (unsigned i = 0; i < descriptor->stage_count && i < 2; ++i) {
    const ShaderStage& s = descriptor->stages[i];
    phases[i] = (s.flags & kStageRandomStart) ? RandomRange(0.0f, static_cast<float>(s.frame_count)) : 0.0f;
  }
}

void TextureAnimator::Update() {
  if (!shader.Get() || !descriptor) return;
  const float dt = cTimerManager::Instance()->GetFrameTime();
  for (unsigned i = 0; i < descriptor->stage_count && i < 2; ++i) StepStage(static_cast<int>(i), dt);
}

void TextureAnimator::StepStage(int index, float dt) {
  ShaderStage& s = descriptor->stages[index];
  float& phase = phases[index];
  switch (s.animation) {
    case SSAT_NET: {
      if (s.net_width <= 0 || s.net_height <= 0) break;  // no grid: no animation
      // Two stored sizes can make more cells than an int counts.
      const int64_t cells = int64_t{s.net_width} * s.net_height;
      phase += s.speed * dt;
      Wrap(phase, static_cast<float>(cells));
      const int f = Whole(phase);
      s.offset_u = static_cast<float>(f % s.net_width) * (1.0f / static_cast<float>(s.net_width));
      s.offset_v = -(static_cast<float>(f / s.net_width) * (1.0f / static_cast<float>(s.net_height)));
      s.current_frame = 0;
      return;
    }
    case SSAT_SEQUENCE: {
      if (s.net_width <= 0 || s.net_height <= 0 || s.frame_count <= 0) break;
      const Texture* t = shader.Get()->StageTexture(index, 0);
      const Texture2D* surface = t ? t->texture.Get() : nullptr;
      // Cells are measured in texels: without a texture there is nothing to step through.
      if (!surface || surface->width <= 0 || surface->height <= 0) return;
      const int columns = surface->width / s.net_width;
      if (columns <= 0) return;
      if (std::fabs(s.speed) > kStill) {
        phase += dt;
        if (phase > s.speed) phase = std::fmod(phase, s.speed);
      }
      const int f = std::fabs(s.speed) < kStill ? Whole(phase) : Whole(s.frame_count * phase / s.speed);
      // Texel positions in 64 bits: a cell height times a far row leaves the int range.
      s.offset_u = static_cast<float>(int64_t{s.net_width} * (f % columns)) / static_cast<float>(surface->width);
      s.offset_v = -(static_cast<float>(int64_t{s.net_height} * (f / columns)) / static_cast<float>(surface->height));
      s.current_frame = 0;
      return;
    }
    case SSAT_ROTATORY_DIFFUSE_MAP:
    case SSAT_ROTATORY_OPACITY_MAP:
    case SSAT_ROTATORY_DIFFUSE_AND_OPACITY_MAPS: {
      if (s.frame_count <= 0) break;
      phase += s.speed * dt;
      Wrap(phase, static_cast<float>(s.frame_count));
      int f = Whole(phase);
      if (f >= s.frame_count || f < 0) f = ((f % s.frame_count) + s.frame_count) % s.frame_count;
      s.current_frame = f;
      return;
    }
    default: break;
  }
  s.current_frame = 0;
}

void TextureAnimator::Apply() {
  if (shader.Get() && descriptor) {
    shader.Get()->Apply(descriptor);
    return;
  }
  RenderSystem* rs = Renderer();
  if (!rs) return;
  for (int i = 0; i < kTextureStages; ++i) rs->UnsetTexture(i);
}

void TextureAnimator::SetNetAnimation(int net_width, int net_height) {
  if (!descriptor) return;
  for (unsigned i = 0; i < descriptor->stage_count && i < 2; ++i) {
    descriptor->stages[i].animation = SSAT_NET;
    descriptor->stages[i].net_width = net_width;
    descriptor->stages[i].net_height = net_height;
  }
}

NetSize TextureAnimator::GetNetSize() const {
  if (!descriptor || descriptor->stage_count == 0) return NetSize{};
  return NetSize{descriptor->stages[0].net_width, descriptor->stages[0].net_height};
}
