// The drawing side of a particle system: a pool of live sprites, sorted back to front
// each update and written as quads into one dynamic "sprites" mesh, drawn in vertex
// colours by one model instance with the system's shader.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "engine/core/maths.h"
#include "engine/render/resource_ref.h"
#include "engine/render/shader.h"

class Mesh;
class ModelInstance;

struct ParticleVertex {
  bool dead = true;
  float depth = 0.0f;  // sort key of the last update
  Vec3 position;
  float size = 0.0f;  // half the quad's edge
  float spin = 0.0f;  // radians
  float colour[4] = {0, 0, 0, 0};
};

// The camera's position and axes as the sprites face them.
struct SpriteAxes {
  Vec3 eye;
  Vec3 right{1, 0, 0};
  Vec3 up{0, 1, 0};
  Vec3 look{0, 0, 1};
};

// The axes of the camera applied last (the rows of its transposed view); the identity
// axes at the origin before any camera has been applied.
SpriteAxes CurrentSpriteAxes();

class ParticleRenderer {
 public:
  ParticleRenderer(int capacity, const ResourceRef<Shader>& shader);
  // Same capacity and shader, a mesh of its own; the pool and its free slots are copied,
  // or the pool is left all dead with every slot free.
  ParticleRenderer(const ParticleRenderer& other, bool copy_particles);
  ParticleRenderer& operator=(const ParticleRenderer&) = delete;
  virtual ~ParticleRenderer();

  // Takes the slot at the back of the free slots and shows a sprite there (spin 0).
  int Emit(const Vec3& position, float size, const float colour[4]);
  void Free(int slot);
  ParticleVertex* GetParticle(int slot) { return &m_pool[static_cast<size_t>(slot)]; }

  // Rebuilds the quads from the pool, facing the camera applied last; the instance draws
  // exactly the quads just written.
  void Update();
  void Render();
  void SetShader(const ResourceRef<Shader>& shader);
  ModelInstance* GetInstance() const { return m_instance; }

  // Gathers the live entries in pool order with their depths along the axes and sorts
  // them farthest first; returns how many there are (the first ones of Sorted()).
  int Sort(const SpriteAxes& axes);
  const std::vector<ParticleVertex*>& Sorted() const { return m_sorted; }

  int capacity() const { return m_capacity; }
  const std::deque<int>& free_slots() const { return m_free_slots; }

 private:
  int m_capacity = 0;
  std::vector<ParticleVertex> m_pool;
  std::deque<int> m_free_slots;
  std::vector<ParticleVertex*> m_sorted;
  Mesh* m_mesh = nullptr;               // owned by the instance
  ModelInstance* m_instance = nullptr;  // owned

  void FreeAllSlots();
  void CreateSprites(const ResourceRef<Shader>& shader);
  void WriteQuads(int count, const SpriteAxes& axes);
};
