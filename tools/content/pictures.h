// The pictures of the GUI, drawn by code from short recipes: each recipe names a painter
// and gives its size and colours. A picture is one image, or a grid of state cells that the
// engine steps through: 2 x 2 for buttons (normal, hover, pressed, disabled), 4 x 4 for
// check boxes (their unchecked and checked faces at the frames the check box shows).
#pragma once

#include <string>
#include <vector>

#include "tools/content/diagnostics.h"
#include "tools/content/source_xml.h"
#include "tools/formats/tga.h"

namespace content {

struct PictureRecipe {
  std::string name;     // texture resource name of the colour image
  std::string painter;  // "panel", "button", "check_box", "field", "shade", "scenery"
  int width = 0;        // one cell, in pixels (GUI units at 1024 x 768)
  int height = 0;
  const SourceElement* element = nullptr;
  std::string file;
};

// The canvas a recipe is drawn on: power-of-two sides, one cell or a grid of them.
struct PictureLayout {
  int canvas_width = 0, canvas_height = 0;
  int cells_x = 1, cells_y = 1;
  int CellCount() const { return cells_x * cells_y; }
};

// The painters and their cell counts; false, with a diagnostic, for a bad recipe.
bool CheckPictureRecipe(const PictureRecipe& recipe, Diagnostics& d);
PictureLayout LayoutOf(const PictureRecipe& recipe);

struct DrawnPicture {
  PictureLayout layout;
  std::vector<formats::Rgba> pixels;  // top row first, straight alpha
};
DrawnPicture DrawPicture(const PictureRecipe& recipe);

// The 24-bit colour image and the 8-bit opacity image of a drawn picture.
std::string ColourTga(const DrawnPicture& p);
std::string OpacityTga(const DrawnPicture& p);

}  // namespace content
