// Painters of the minigames' screens: the paintings the tiles and puzzle pieces are cut
// from, sixteen emblems (icons, tokens, cards), tile frames and cover stones, sliding bars,
// shutters, turn buttons, and the puzzle's places, shadows and frame.
#pragma once

#include <map>
#include <string>

#include "tools/content/panel_painters.h"

namespace content {

const std::map<std::string, ExtraPainter>& MinigamePainters();

}  // namespace content
