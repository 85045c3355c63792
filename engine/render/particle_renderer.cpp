#include "engine/render/particle_renderer.h"

#include <algorithm>

#include "engine/render/camera.h"

namespace {
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
}  // namespace

ParticleRenderer::ParticleRenderer(int capacity)
    : m_capacity(capacity), m_pool(static_cast<size_t>(capacity)), m_sorted(static_cast<size_t>(capacity)) {
  for (int i = 0; i < capacity; ++i) m_free_slots.push_back(i);
}

ParticleRenderer::ParticleRenderer(const ParticleRenderer& other, bool copy_particles)
    : m_capacity(other.m_capacity),
      m_pool(copy_particles ? other.m_pool : std::vector<ParticleVertex>(other.m_pool.size())),
      m_free_slots(other.m_free_slots),
      m_sorted(other.m_sorted.size()) {}

ParticleRenderer::~ParticleRenderer() = default;

int ParticleRenderer::Emit(const Vec3& position, float size, const float colour[4]) {
  const int slot = m_free_slots.back();
  m_free_slots.pop_back();
  ParticleVertex& v = m_pool[static_cast<size_t>(slot)];
  v.dead = false;
  v.position = position;
  v.size = size;
  v.spin = 0.0f;
  std::copy(colour, colour + 4, v.colour);
  return slot;
}

void ParticleRenderer::Free(int slot) {
  m_pool[static_cast<size_t>(slot)].dead = true;
  m_free_slots.push_back(slot);
}

int ParticleRenderer::Sort(const SpriteAxes& axes) {
  size_t count = 0;
  for (ParticleVertex& v : m_pool) {
    if (v.dead) continue;
    v.depth = Dot(axes.eye - v.position, axes.look);
    m_sorted[count++] = &v;
  }
  std::sort(m_sorted.begin(), m_sorted.begin() + static_cast<std::ptrdiff_t>(count),
            [](const ParticleVertex* a, const ParticleVertex* b) { return a->depth < b->depth; });
  return static_cast<int>(count);
}

SpriteAxes CurrentSpriteAxes() {
  SpriteAxes axes;
  // Particles update before the first frame is drawn, when no camera has been applied
  // yet: they then face the identity axes.
  const CameraHandle* handle = CameraHandle::current;
  if (!handle || !handle->camera) return axes;
  const Camera& camera = *handle->camera;
  const auto& m = camera.view.m;
  axes.eye = camera.position;
  axes.right = Vec3(m[0][0], m[1][0], m[2][0]);
  axes.up = Vec3(m[0][1], m[1][1], m[2][1]);
  axes.look = Vec3(m[0][2], m[1][2], m[2][2]);
  return axes;
}

void ParticleRenderer::Update() { Sort(CurrentSpriteAxes()); }
