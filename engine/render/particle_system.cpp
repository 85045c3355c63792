/*
 * Runs keyframed emitters: it decides how many particles to create each frame, rolls their random
 * paths and moves them until they expire. Each live particle is a ParticleRecord with its motion,
 * paired with a renderer slot holding its position, size, spin and colour. Update first has the
 * renderer build quads from the state left by the last call, then emits, then calls Move. Records
 * and slots are taken and returned together, so a free record means a free slot too.
 */
#include "engine/render/particle_system.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/random.h"
#include "engine/core/stream.h"
#include "engine/core/timer.h"
#include "engine/render/graphics_resources.h"
#include "engine/render/particle_renderer.h"

KeyPosition FindKeys(float t, float span) {
  // Six keys bound five equal steps. For t = 1 and span = 4, x is 1.25, giving k = 1, n = 2 and f
  // = 0.25.
  float x = t / span * 5.0f;
  // Times stay inside their span; this only keeps a damaged file's NaN or infinite
  // values from indexing past the keys.
  if (!(x >= 0.0f)) x = 0.0f;
  if (x > 5.0f) x = 5.0f;
  KeyPosition at;
  at.k = static_cast<int>(x);
  // At x = 5 the next key wraps to 0, but f is then 0, so key 0 adds nothing and the index stays
  // in range.
  at.n = at.k + 1 == kParticleKeys ? 0 : at.k + 1;
  at.f = x - static_cast<float>(at.k);
  return at;
}

float LerpKeys(const float (&keys)[kParticleKeys], const KeyPosition& at) {
  return keys[at.k] * (1.0f - at.f) + keys[at.n] * at.f;
}

namespace {
Vec3 LerpKeys(const Vec3 (&keys)[kParticleKeys], const KeyPosition& at) {
  return keys[at.k] * (1.0f - at.f) + keys[at.n] * at.f;
}

Vec3 Normalized(Vec3 v) {
  v.Normalize();
  return v;
}
}  // namespace

ParticleSystem::ParticleSystem(const std::string& name, cStream& in, const std::string& shader) {
  // On failure m_renderer stays null, which the other public methods test before doing their work.
  if (!ReadParticleFile(name, in, parameters)) return;
  emitter_shape = parameters.shape;
  emitter_box.Set(parameters.box_min, parameters.box_max);
  m_renderer = new ParticleRenderer(parameters.capacity, ShaderRefOf(shader.empty() ? name : shader));
  ResetState();
}

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : parameters(other.parameters), emitter_shape(other.emitter_shape), emitter_box(other.emitter_box) {
  if (other.m_renderer) {
    // Particles are not copied because ResetState marks every record free, and the renderer's
    // slots must start out just as free.
    m_renderer = new ParticleRenderer(*other.m_renderer, false);
    ResetState();
  }
}

ParticleSystem::~ParticleSystem() { delete m_renderer; }

void ParticleSystem::ResetState() {
  m_records.assign(static_cast<size_t>(parameters.capacity), ParticleRecord());
  m_free_records.clear();
  // Filled in reverse so that record 0 is taken first. The renderer hands out its highest slot
  // first, so with capacity 100 record 0 gets slot 99; always go through the record's slot field.
  for (int i = parameters.capacity - 1; i >= 0; --i) m_free_records.push_back(i);
  emitting = false;
  looping = false;
  points_form_path = false;
  emitter_position = Vec3();
  emitter_points.clear();
  m_time = 0.0f;
  m_accumulator = 0.0f;
  live_count = 0;
  // No key has index -1, so the first emitting update counts as a new key step.
  m_last_key = -1;
}

ModelInstance* ParticleSystem::GetModelInstance() const { return m_renderer ? m_renderer->GetInstance() : nullptr; }

void ParticleSystem::Render() {
  if (m_renderer) m_renderer->Render();
}

void ParticleSystem::SetShader(const ResourceRef<Shader>& shader) {
  if (m_renderer) m_renderer->SetShader(shader);
}

void ParticleSystem::Update() {
  if (!m_renderer) return;
  m_renderer->Update();
  const float dt = cTimerManager::Instance()->GetFrameTime();
  const ParticleParameters& p = parameters;

  if (emitting) {
    m_time += dt;
    bool cycle_over = false;
    // A cycle of no length cannot repeat: such a system runs as if it did not loop.
    if (looping && p.duration > 0.0f) {
      // A cycle too short for the time to step back by it is folded in one step.
      if (m_time / p.duration < 64.0f) {
        while (m_time >= p.duration) m_time -= p.duration;
      } else {
        m_time = std::fmod(m_time, p.duration);
      }
    } else if (m_time >= p.duration) {
      // Forgetting the last key lets the next run begin with the burst of its first key.
      m_last_key = -1;
      m_time = 0.0f;
      emitting = false;
      cycle_over = true;
    }
    if (!cycle_over) {
      const KeyPosition at = FindKeys(m_time, p.duration);
      float lifetime, spread;
      if (p.interpolate_emission) {
        // Here the rate is per second, and fractions carry over: a rate of 30 at dt = 0.05 adds
        // 1.5, so one particle is emitted and 0.5 waits for the next frame.
        m_accumulator += dt * LerpKeys(p.rate, at);
        lifetime = LerpKeys(p.lifetime, at);
        spread = LerpKeys(p.lifetime_spread, at);
      } else {
        // A burst of rate[k] particles each time a new key step begins.
        if (at.k != m_last_key) m_accumulator += p.rate[at.k];
        lifetime = p.lifetime[at.k];
        spread = p.lifetime_spread[at.k];
      }
      const float owed = std::trunc(m_accumulator);
      if (owed > 0.0f) {
        // The full debt is taken off before the limit is applied, so dropped particles are not
        // made up later.
        m_accumulator -= owed;
        // Whatever does not fit in the free records is dropped.
        const float room = static_cast<float>(m_free_records.size());
        // Compared as floats before the cast, so a huge debt becomes the free record count instead
        // of overflowing the int.
        Emit(static_cast<int>(owed < room ? owed : room), lifetime, spread);
      }
      m_last_key = at.k;
    }
  }
  // Runs even when not emitting, so particles already released live out their time. New ones get
  // their first step in the same update.
  Move(dt);
}

void ParticleSystem::Emit(int count, float lifetime, float lifetime_spread) {
  for (int i = 0; i < count && !m_free_records.empty(); ++i) EmitOne(lifetime, lifetime_spread);
}

Vec3 ParticleSystem::EmissionPoint() const {
  switch (emitter_shape) {
    case kEmitterBox: {
      const Vec3& lo = emitter_box.world.min;
      const Vec3& hi = emitter_box.world.max;
      Vec3 offset;
      offset.x = RandomRange(lo.x, hi.x);
      offset.y = RandomRange(lo.y, hi.y);
      offset.z = RandomRange(lo.z, hi.z);
      return emitter_position + offset;
    }
    case kEmitterPoints: {
      const int count = static_cast<int>(emitter_points.size());
      // Without points the particle appears at the origin, not at emitter_position.
      if (count == 0) return Vec3();
      if (points_form_path && count >= 2) {
        // Four points make segments 0 to 2, so s + 1 reaches at most the last point. The segment
        // is picked by index, whatever its length.
        const int s = RandomInt(0, count - 2);
        const float u = RandomUnit();
        return emitter_points[s] + (emitter_points[s + 1] - emitter_points[s]) * u;
      }
      if (count == 1) return emitter_points[0];
      return emitter_points[static_cast<size_t>(RandomInt(0, count - 1))];
    }
    default: return emitter_position;
  }
}

// Sets up a reused record, so every field must be written here or the last particle's value would
// remain. Needs a free record, which Emit checks.
void ParticleSystem::EmitOne(float lifetime, float lifetime_spread) {
  const ParticleParameters& p = parameters;
  const int index = m_free_records.back();
  m_free_records.pop_back();
  ParticleRecord& r = m_records[static_cast<size_t>(index)];
  r.dead = false;
  const float colour[4] = {p.colour[0].r, p.colour[0].g, p.colour[0].b, p.colour[0].a};
  r.slot = m_renderer->Emit(EmissionPoint(), p.size[0], colour);
  r.lifetime = RandomAround(lifetime, lifetime_spread);
  r.age = 0.0f;
  r.direction = Vec3();
  for (int d = 0; d < kParticleKeys; ++d) {
    const Vec3& c = p.direction[d];
    const Vec3& s = p.direction_spread[d];
    // A key with almost no direction and no spread repeats the one before it, so the particle
    // holds its course. Key 0 has no predecessor and is always rolled.
    if (d > 0 && c.Length() < 0.05f && s.Length() < 0.05f) {
      r.direction_keys[d] = r.direction_keys[d - 1];
    } else {
      r.direction_keys[d].x = RandomAround(c.x, s.x);
      r.direction_keys[d].y = RandomAround(c.y, s.y);
      r.direction_keys[d].z = RandomAround(c.z, s.z);
    }
    r.direction_keys[d].Normalize();
  }
  for (int j = 0; j < kParticleKeys; ++j) r.speed_keys[j] = RandomAround(p.speed[j], p.speed_spread[j]);
  for (int j = 0; j < kParticleKeys; ++j) r.spin_keys[j] = RandomAround(p.spin[j], p.spin_spread[j]);
  r.fall_speed = 0.0f;
  r.speed_factor = 1.0f;
}

void ParticleSystem::Move(float dt) {
  const ParticleParameters& p = parameters;
  live_count = 0;
  for (size_t i = 0; i < m_records.size(); ++i) {
    ParticleRecord& r = m_records[i];
    if (r.dead) continue;
    r.age += dt;
    // The slot and the record go back together, which keeps both free lists equal in length. A
    // lifetime of zero or less ends here on the first step, before it could serve as a span.
    if (r.age >= r.lifetime) {
      m_renderer->Free(r.slot);
      r.dead = true;
      m_free_records.push_back(static_cast<int>(i));
      continue;
    }
    const KeyPosition at = FindKeys(r.age, r.lifetime);
    const float speed = LerpKeys(r.speed_keys, at) * r.speed_factor;
    r.direction = Normalized(LerpKeys(r.direction_keys, at));
    ParticleVertex* v = m_renderer->GetParticle(r.slot);
    // A speed of 2 at dt = 0.02 moves the particle 2 * 100 * 0.02 = 4 units.
    Vec3 step = r.direction * (speed * 100.0f * dt);
    if (p.gravity_on) {
      // Fall speed builds up apart from the keyed speed, and positive gravity pulls towards lower
      // z.
      r.fall_speed += p.gravity * dt;
      step.z -= r.fall_speed * 100.0f * dt;
    }
    v->position = v->position + step;
    v->spin += LerpKeys(r.spin_keys, at);  // per update, not scaled by the frame time
    if (p.floor_on && v->position.z < p.floor) {
      // Set just above the floor, so that resting there does not count as another hit.
      v->position.z = p.floor + 0.0001f;
      r.fall_speed = 0.0f;
      // The factor shrinks with each hit, and minimum_speed is compared with this factor, not with
      // the actual speed. With bounce 0.5 and a minimum of 0.3, the first hit leaves 0.5 and the
      // second 0.25, which stops the particle.
      r.speed_factor *= p.bounce;
      if (r.speed_factor < p.minimum_speed) {
        r.speed_factor = 0.0f;
        // Only marks it as expired; the next Move frees it, so its slot stays valid for the writes
        // below.
        if (p.die_when_stopped) r.age = r.lifetime + 0.00001f;
      }
      // Away from the floor along the reflected path.
      r.direction = Normalized(Vec3(step.x, step.y, std::fabs(step.z)));
      // All keys take the new direction, or the next interpolation would steer the particle back
      // onto its old path.
      for (Vec3& key : r.direction_keys) key = r.direction;
    }
    const Color& c0 = p.colour[at.k];
    const Color& c1 = p.colour[at.n];
    const float g = 1.0f - at.f;
    // Colour and size are taken from the age alone, using the key position found before any floor
    // hit changed the age.
    v->colour[0] = c0.r * g + c1.r * at.f;
    v->colour[1] = c0.g * g + c1.g * at.f;
    v->colour[2] = c0.b * g + c1.b * at.f;
    v->colour[3] = c0.a * g + c1.a * at.f;
    v->size = LerpKeys(p.size, at);
    ++live_count;
  }
}
