/*
 * Holds the refill's chip source pointer, null until one is registered.
 */
#include "game/play/level/board/board_chip.h"

BoardChipSource* BoardChipSource::current = nullptr;
