/*
 * Steps a 32-bit state and shapes its 15-bit draws into flags, floats and integers. The free
 * functions share one generator, so adding or dropping a draw anywhere shifts every later result.
 */
#include "engine/core/random.h"

#include <cstdint>

int RandomGenerator::Next() {
  m_state = m_state * 1664525u + 1013904223u;
  // The low bits of such a sequence repeat after few steps, so they are dropped; from state 0 the
  // first draw is 15470.
  return static_cast<int>((m_state >> 16) & 0x7fff);
}

bool RandomGenerator::NextBool() { return (Next() & 1) == 0; }

bool RandomGenerator::NextChance(unsigned percent) {
  unsigned p = percent % 100;
  if (p == 0) return false;
  return static_cast<unsigned>(Next()) % 100 < p;
}

RandomGenerator& GlobalRandom() {
  // Constant-initialised, so it is ready before any static constructor draws from it.
  static constinit RandomGenerator generator(0);
  return generator;
}

int Random() { return GlobalRandom().Next(); }

float RandomUnit() { return static_cast<float>(Random()) * (1.0f / 32768.0f); }

float RandomSigned() { return RandomUnit() * 2.0f - 1.0f; }

float RandomRange(float a, float b) { return a + (b - a) * RandomUnit(); }

float RandomAround(float centre, float spread) { return centre + spread * RandomSigned(); }

int RandomInt(int a, int b) {
  // Drawn before the range test, so an inverted range still advances the stream.
  unsigned draw = static_cast<unsigned>(Random());
  if (b < a) return a;
  // Unsigned so that the full int range neither overflows nor divides by zero.
  uint32_t span = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
  // For -5..5 the span is 11, and a draw of 15470 gives offset 4, so -1.
  uint32_t offset = span == 0 ? draw : draw % span;
  return static_cast<int>(static_cast<uint32_t>(a) + offset);
}

bool RandomBool() { return GlobalRandom().NextBool(); }

bool RandomChance(unsigned percent) { return GlobalRandom().NextChance(percent); }
