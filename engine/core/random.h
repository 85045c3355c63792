// The one process-wide pseudo-random generator. It is never seeded, so every run draws
// the same sequence; every random decision of the program draws from it.
#pragma once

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
