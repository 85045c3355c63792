// "QVPSF" particle system files (versions 203 to 205): the emitter's parameters and its
// keys, six per quantity, spread evenly over a span of time.
#pragma once

#include <string>

#include "engine/core/maths.h"

class cStream;

constexpr int kParticleFileVersion = 205;
constexpr int kParticleKeys = 6;
// Each particle takes four vertices of 16-bit indexed geometry.
constexpr int kParticleMaxCapacity = 16384;

enum EmitterShape { kEmitterPoint = 0, kEmitterBox = 1, kEmitterPoints = 2 };

struct ParticleParameters {
  int capacity = 0;
  float duration = 0.0f;
  bool gravity_on = false;
  float gravity = 0.0f;
  bool floor_on = false;
  float floor = 0.0f;
  float bounce = 0.0f;
  bool die_when_stopped = false;
  float minimum_speed = 0.0f;
  bool interpolate_emission = false;
  float rate[kParticleKeys] = {};
  float lifetime[kParticleKeys] = {};
  float lifetime_spread[kParticleKeys] = {};
  Vec3 direction[kParticleKeys];
  Vec3 direction_spread[kParticleKeys];
  Color colour[kParticleKeys];
  float size[kParticleKeys] = {};
  float speed[kParticleKeys] = {};
  float speed_spread[kParticleKeys] = {};  // 0 in version 203 files
  float spin[kParticleKeys] = {};          // 0 unless version 205
  float spin_spread[kParticleKeys] = {};
  int shape = kEmitterPoint;
  Vec3 box_min;
  Vec3 box_max;
};

// Reads a QVPSF file from the start of the stream; `name` names it in the error lines.
// A wrong magic, a header size other than the stream's, a body shorter than its version's
// layout or a negative capacity is the file-format error; a version below 203 the version
// error. A capacity above kParticleMaxCapacity is held to it. False leaves `out` default.
bool ReadParticleFile(const std::string& name, cStream& in, ParticleParameters& out);
