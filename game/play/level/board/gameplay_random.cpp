/*
 * Holds the one generator, constant-initialised and therefore usable during static initialisation.
 */
#include "game/play/level/board/gameplay_random.h"

RandomGenerator& GameplayRandom() {
  static constinit RandomGenerator generator(0);
  return generator;
}
