// Keyframed emitters of camera-facing quads. A "particle" resource keeps one system per
// file as a template; users clone it, place the clone's emitter, set emitting, and call
// Update once per frame.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/core/maths.h"
#include "engine/render/particle_file.h"
#include "engine/render/resource_ref.h"
#include "engine/render/shader.h"

class cStream;
class ModelInstance;
class ParticleRenderer;

struct ParticleRecord {
  bool dead = true;
  int slot = 0;  // the renderer pool entry showing this particle
  float lifetime = 0.0f;
  float age = 0.0f;
  Vec3 direction;
  Vec3 direction_keys[kParticleKeys];
  float speed_keys[kParticleKeys] = {};
  float spin_keys[kParticleKeys] = {};
  float speed_factor = 1.0f;
  float fall_speed = 0.0f;
};

// Keys k and n = k + 1 (0 after the last) around time t of a span, and the weight f of
// key n: x = t / span * 5, k = truncate(x), f = x - k.
struct KeyPosition {
  int k = 0;
  int n = 1;
  float f = 0.0f;
};
KeyPosition FindKeys(float t, float span);
float LerpKeys(const float (&keys)[kParticleKeys], const KeyPosition& at);

class ParticleSystem {
 public:
  // Reads a QVPSF template. `name` is used in the error lines; the renderer first gets
  // the "shader" resource `shader` (the name itself when empty). After a read error the
  // system is empty: capacity 0, no renderer, no records.
  ParticleSystem(const std::string& name, cStream& in, const std::string& shader = std::string());
  // A clone ready to run: parameters, shape and box copied; idle, no particles.
  ParticleSystem(const ParticleSystem& other);
  ParticleSystem& operator=(const ParticleSystem&) = delete;
  virtual ~ParticleSystem();

  // One frame with the timer manager's frame time.
  void Update();
  void Render();
  void SetShader(const ResourceRef<Shader>& shader);
  // The renderer's instance, for users that place it in a window; null when empty.
  ModelInstance* GetModelInstance() const;
  ParticleRenderer* GetRenderer() const { return m_renderer; }

  ParticleParameters parameters;

  // Controls, read and written by users.
  bool emitting = false;
  bool looping = false;
  Vec3 emitter_position;
  int emitter_shape = kEmitterPoint;
  OrientedBox emitter_box;
  std::vector<Vec3> emitter_points;  // absolute positions for shape 2
  bool points_form_path = false;
  int live_count = 0;

 private:
  void ResetState();
  void Emit(int count, float lifetime, float lifetime_spread);
  void EmitOne(float lifetime, float lifetime_spread);
  Vec3 EmissionPoint() const;
  void Move(float dt);

  float m_time = 0.0f;
  float m_accumulator = 0.0f;
  int m_last_key = -1;
  ParticleRenderer* m_renderer = nullptr;
  std::vector<ParticleRecord> m_records;
  std::deque<int> m_free_records;
};
