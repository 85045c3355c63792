// Painters of the stage backgrounds, one landscape per location of the campaign: the
// meadow with its mill, the hazel wood, the reed marsh, the copper hills, the amber
// orchard and the lantern hall. The board covers their middle, so each keeps its detail
// at the edges and its middle calm. pictures.cpp offers them beside its own.
#pragma once

#include <map>
#include <string>

#include "tools/content/panel_painters.h"

namespace content {

const std::map<std::string, ExtraPainter>& LocationPainters();

}  // namespace content
