// "QVPSF" particle systems (versions 203, 204 and 205) for the sample-content builder and
// the tests. Version 203 has no speed spread, only 205 has spin. Header-only; it needs
// nothing of the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/formats/bytes.h"

namespace formats {

struct ParticleVec3 {
  float x = 0, y = 0, z = 0;
};

struct ParticleColour {
  float r = 1, g = 1, b = 1, a = 1;
};

struct ParticleFile {
  int32_t version = 205;
  int32_t capacity = 16;
  float duration = 1.0f;
  bool gravity_on = false;
  float gravity = 0.0f;
  bool floor_on = false;
  float floor = 0.0f;
  float bounce = 0.0f;
  bool die_when_stopped = false;
  float minimum_speed = 0.0f;
  bool interpolate = false;
  float rate[6] = {};
  float lifetime[6] = {1, 1, 1, 1, 1, 1};
  float lifetime_spread[6] = {};
  ParticleVec3 direction[6] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  ParticleVec3 direction_spread[6] = {};
  ParticleColour colour[6] = {};
  float size[6] = {1, 1, 1, 1, 1, 1};
  float speed[6] = {};
  float speed_spread[6] = {};  // version 204 and later
  int32_t shape = 0;           // 0 point, 1 box, 2 point list
  ParticleVec3 box_min, box_max;
  float spin[6] = {};         // version 205
  float spin_spread[6] = {};  // version 205

  std::optional<uint32_t> total_size;  // unset: the bytes written
  char magic[5] = {'Q', 'V', 'P', 'S', 'F'};
};

// File sizes of the defined versions; later versions are laid out as 204.
inline uint32_t ParticleFileSize(int32_t version) { return version == 205 ? 501 : version == 203 ? 429 : 453; }

inline std::string EncodeParticleSystem(const ParticleFile& p) {
  Bytes out;
  BeginFile(out, p.magic, p.version);
  auto vec = [&out](const ParticleVec3& v) { out.F32(v.x).F32(v.y).F32(v.z); };
  out.I32(p.capacity).F32(p.duration);
  out.U8(p.gravity_on ? 1 : 0).F32(p.gravity);
  out.U8(p.floor_on ? 1 : 0).F32(p.floor).F32(p.bounce);
  out.U8(p.die_when_stopped ? 1 : 0).F32(p.minimum_speed);
  out.U8(p.interpolate ? 1 : 0);
  out.Floats(p.rate, 6).Floats(p.lifetime, 6).Floats(p.lifetime_spread, 6);
  for (const ParticleVec3& v : p.direction) vec(v);
  for (const ParticleVec3& v : p.direction_spread) vec(v);
  for (const ParticleColour& c : p.colour) out.F32(c.r).F32(c.g).F32(c.b).F32(c.a);
  out.Floats(p.size, 6).Floats(p.speed, 6);
  if (p.version >= 204) out.Floats(p.speed_spread, 6);
  out.I32(p.shape);
  vec(p.box_min);
  vec(p.box_max);
  if (p.version == 205) out.Floats(p.spin, 6).Floats(p.spin_spread, 6);
  return FinishFile(out, p.total_size);
}

// A small glowing burst: a steady stream rising from a point, fading out.
inline ParticleFile SparkParticles() {
  ParticleFile p;
  p.capacity = 64;
  p.duration = 2.0f;
  p.interpolate = true;
  for (int k = 0; k < 6; ++k) {
    p.rate[k] = 20.0f;
    p.lifetime[k] = 1.0f;
    p.lifetime_spread[k] = 0.25f;
    p.direction[k] = {0, 1, 0};
    p.direction_spread[k] = {0.5f, 0.2f, 0};
    const float fade = 1.0f - static_cast<float>(k) / 5.0f;
    p.colour[k] = {1.0f, 0.8f, 0.3f, fade};
    p.size[k] = 4.0f;
    p.speed[k] = 1.0f;
    p.speed_spread[k] = 0.3f;
    p.spin[k] = 0.05f;
  }
  return p;
}

}  // namespace formats
