// The one process-wide pseudo-random generator. It is never seeded, so every run draws
// the same sequence; every random decision of the program draws from it.
#pragma once

#include <cstdint>

// The generator itself, for code that needs a stream of its own that it can restart. The
// global functions below draw from one process-wide instance of it.
class RandomGenerator {
 public:
  explicit constexpr RandomGenerator(uint32_t state = 0) : m_state(state) {}

  // Restarts the stream at the state given; 0 is the state every stream starts from.
  void Reset(uint32_t state = 0) { m_state = state; }
  uint32_t State() const { return m_state; }

  int Next();                         // 0..32767
  bool NextBool();                    // one draw; true when it is even
  bool NextChance(unsigned percent);  // as RandomChance below

 private:
  uint32_t m_state;
};

// The process-wide instance behind Random() and the helpers (tests restart it).
RandomGenerator& GlobalRandom();

// 0..32767. Every function below makes exactly one draw, except RandomChance with a
// percentage that is 0 modulo 100, which makes none.
int Random();
float RandomUnit();                              // [0, 1)
float RandomSigned();                            // [-1, 1)
float RandomRange(float a, float b);             // a + (b - a) * RandomUnit()
float RandomAround(float centre, float spread);  // centre + spread * RandomSigned()
int RandomInt(int a, int b);                     // a..b inclusive; a when b < a
bool RandomBool();
// The percentage is taken modulo 100, so RandomChance(100) is always false: a configured
// chance of 100 means never.
bool RandomChance(unsigned percent);
