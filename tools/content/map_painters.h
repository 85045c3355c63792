// Painters of the campaign map and its diary: the open journal on the desk, the ink map of
// the valley, the six locations as photographs (the places played) and pencil sketches (the
// place to go next), ribbon bookmarks, arrows, the level pictures of the diary (a sketch of
// a board's cells) and the newspapers. pictures.cpp offers them beside its own.
#pragma once

#include <map>
#include <string>

#include "tools/content/panel_painters.h"

namespace content {

const std::map<std::string, ExtraPainter>& MapPainters();

}  // namespace content
