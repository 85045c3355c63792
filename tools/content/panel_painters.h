// Painters of the level panel and its pieces: the clock and its hand, the medals, the mana
// flask with its liquid and bubbles, the totem stones, coins, keys, level pips, counter
// plates and the sand trough. Each is a cell painter with its
// cell count and the colours it reads (with defaults from the palette); pictures.cpp
// offers them beside its own.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "tools/content/canvas.h"
#include "tools/content/pictures.h"

namespace content {

struct ExtraPainter {
  // Draws cell `cell` whose top-left pixel is (ox, oy).
  std::function<void(Canvas&, const PictureRecipe&, float ox, float oy, int cell)> paint;
  int cells = 1;
  std::map<std::string, std::string> colours;  // colour key -> default
};

const std::map<std::string, ExtraPainter>& PanelPainters();

}  // namespace content
