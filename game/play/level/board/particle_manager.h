// The particle manager lives at the root of game/play/ (the game object, the board and the
// panel all reach it there); the board's files may include it by this name as well.
#pragma once

#include "game/play/particle_manager.h"
