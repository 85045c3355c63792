// The painters of the board's pieces: the five gems and the stone, their overlays, glows,
// bombs and bursts. Each draws a sheet of cells: sheets indexed by a chip colour hold one
// cell per colour 0-4 and the stone at cell 7, which the game picks by the frame number.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "tools/content/canvas.h"
#include "tools/content/pictures.h"

namespace content {

struct SheetPainter {
  std::function<void(Canvas&, const PictureRecipe&, int cell)> paint;
  int cells_x = 1, cells_y = 1;  // the sheet's grid
};

const std::map<std::string, SheetPainter>& ChipPainters();

}  // namespace content
