// The board's gameplay draws (spawn colours, special-chip rolls, reshuffle sides, stones
// and bombs of a reshuffle) come from a generator of their own, so that a board played at
// a fixed frame time is reproducible whatever particles and model copies draw from the
// global one. Same generator kind as the global one; a level start does not reset it.
#pragma once

#include "engine/core/random.h"

RandomGenerator& GameplayRandom();
