/*
 * Keeps a fixed pool of sprites and turns the live ones into camera-facing quads. Emit and Free
 * move slots between the pool and the free list, and callers change a live sprite through
 * GetParticle. Update then gathers and sorts pointers to the live entries, writes their corners
 * into the instance's vertex buffer and sets the draw counts, which Render relies on. The pool is
 * never resized after construction, so slots and the sorted pointers stay valid.
 */
#include "engine/render/particle_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/model_instance.h"

namespace {
constexpr unsigned kSpriteMeshFlags = 0x100009;  // static-vertex list, dynamic buffers
constexpr int kSpriteInstanceFlags = 0x88480;
constexpr float kSpinThreshold = 0.00001f;

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
}  // namespace

ParticleRenderer::ParticleRenderer(int capacity, const ResourceRef<Shader>& shader)
    : m_capacity(capacity), m_pool(static_cast<size_t>(capacity)), m_sorted(static_cast<size_t>(capacity)) {
  FreeAllSlots();
  CreateSprites(shader);
}

ParticleRenderer::ParticleRenderer(const ParticleRenderer& other, bool copy_particles)
    : m_capacity(other.m_capacity),
      m_pool(copy_particles ? other.m_pool : std::vector<ParticleVertex>(other.m_pool.size())),
      m_sorted(other.m_sorted.size()) {
  // The free slots must match the pool: a pool left all dead has every slot free, or a
  // clone of a running system (whose records all start free) would run out of slots.
  if (copy_particles) {
    m_free_slots = other.m_free_slots;
  } else {
    FreeAllSlots();
  }
  CreateSprites(other.m_instance->texture_animation.shader);
}

void ParticleRenderer::FreeAllSlots() {
  m_free_slots.clear();
  // Emit takes from the back, so the first sprite goes to slot capacity - 1.
  for (int i = 0; i < m_capacity; ++i) m_free_slots.push_back(i);
}

ParticleRenderer::~ParticleRenderer() { delete m_instance; }

// Four vertices and two triangles per pool entry; the indices and texture coordinates
// never change, only positions and colours are written each update.
void ParticleRenderer::CreateSprites(const ResourceRef<Shader>& shader) {
  m_mesh = new Mesh("sprites", 4 * m_capacity, 6 * m_capacity, kSpriteMeshFlags);
  if (m_capacity > 0) {
    std::vector<uint16_t> indices(static_cast<size_t>(6 * m_capacity));
    for (int j = 0; j < m_capacity; ++j) {
      // With 16384 entries the last base is 65532 and its fourth vertex 65535, so the cast loses
      // nothing.
      const uint16_t base = static_cast<uint16_t>(4 * j);
      // Entry 1 gives 4, 5, 6, 6, 5, 7: both triangles share the edge between the quad's second
      // and third vertices.
      const uint16_t quad[6] = {
          base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 3)};
      std::copy(quad, quad + 6, indices.begin() + 6 * j);
    }
    m_mesh->index_buffer->SetIndices(IndexData{0, 6 * m_capacity, 2, indices.data()});
    Vertex* v = m_mesh->vertex_buffer->Lock(0, 4 * m_capacity);
    // Must keep the corner order of WriteQuads: left-down, left-up, right-down, right-up.
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int k = 0; k < 4 * m_capacity; ++k) {
      v[k].u = uv[k % 4][0];
      v[k].v = uv[k % 4][1];
    }
    m_mesh->vertex_buffer->buffer->Unlock();
  }
  m_instance = new ModelInstance(ResourceRef<Mesh>(m_mesh), kSpriteInstanceFlags);
  m_instance->colour_draw = false;
  m_instance->SetShader(shader);
}

void ParticleRenderer::Render() { m_instance->Render(); }

void ParticleRenderer::SetShader(const ResourceRef<Shader>& shader) { m_instance->SetShader(shader); }

int ParticleRenderer::Emit(const Vec3& position, float size, const float colour[4]) {
  // The caller must know that a slot is free, since the list is not checked for being empty.
  // ParticleSystem ensures this by taking and returning a record with each slot.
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

// A slot must be freed once per Emit. A second call would list it twice, and two later sprites
// would share one pool entry.
void ParticleRenderer::Free(int slot) {
  m_pool[static_cast<size_t>(slot)].dead = true;
  m_free_slots.push_back(slot);
}

int ParticleRenderer::Sort(const SpriteAxes& axes) {
  size_t count = 0;
  for (ParticleVertex& v : m_pool) {
    if (v.dead) continue;
    // Measured from the sprite to the eye, so a sprite ahead of the camera gets a negative depth:
    // 10 units ahead gives -10 and 50 ahead gives -50. Ascending order therefore draws the
    // farthest first.
    v.depth = Dot(axes.eye - v.position, axes.look);
    m_sorted[count++] = &v;
  }
  // Entries from count onwards are null or left from an earlier sort, so they stay out of the
  // range.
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
  // The view matrix holds the camera's axes in its columns, hence the fixed second index in each
  // vector.
  axes.right = Vec3(m[0][0], m[1][0], m[2][0]);
  axes.up = Vec3(m[0][1], m[1][1], m[2][1]);
  axes.look = Vec3(m[0][2], m[1][2], m[2][2]);
  return axes;
}

void ParticleRenderer::Update() {
  m_instance->Update();
  const SpriteAxes axes = CurrentSpriteAxes();
  const int count = Sort(axes);
  WriteQuads(count, axes);
  // Three live sprites give 18 indices and 6 triangles.
  m_mesh->index_count = 6 * count;
  // Draw what was just written: neither last update's count nor quads left beyond it.
  m_instance->primitive_count = 2 * count;
}

void ParticleRenderer::WriteQuads(int count, const SpriteAxes& axes) {
  if (count == 0) return;
  Vertex* v = m_instance->vertex_buffer->Lock(0, 4 * count);
  const Vec3& r = axes.right;
  const Vec3& u = axes.up;
  // Each corner is one step along both axes from the centre, so after scaling a quad of size 2 is
  // 4 units wide.
  const Vec3 corners[4] = {(r + u) * -1.0f, u - r, r - u, r + u};
  for (int j = 0; j < count; ++j) {
    const ParticleVertex& p = *m_sorted[static_cast<size_t>(j)];
    Matrix4 turn;
    const bool spun = std::fabs(p.spin) > kSpinThreshold;
    // Turning about the look axis keeps the quad facing the camera. The matrix is read only when
    // spun is set.
    if (spun) turn.RotateAxis(axes.look, p.spin);
    const uint32_t colour = PackColor(Color(p.colour[0], p.colour[1], p.colour[2], p.colour[3]));
    for (int c = 0; c < 4; ++c) {
      Vec3 offset = corners[c] * p.size;
      // The source is a copy because the result is written over offset.
      if (spun) TransformPoint(&offset, Vec3(offset), turn);
      Vertex& out = v[4 * j + c];
      out.position = p.position + offset;
      out.diffuse = colour;
    }
  }
  m_instance->vertex_buffer->buffer->Unlock();
}
