// Painters of the game's front door and results: the owl that watches over the main menu
// (its body, and the closed lids drawn over its eyes when it blinks), and the gilded frame
// round a menu button. Cell painters as in panel_painters.h; pictures.cpp offers them.
#pragma once

#include <map>
#include <string>

#include "tools/content/panel_painters.h"

namespace content {

const std::map<std::string, ExtraPainter>& MenuPainters();

}  // namespace content
