// Glyph atlases of the GUI fonts, set with FreeType from a DejaVu face: every glyph is a
// cell as high as the line and as wide as its advance, so that the engine's fixed-height,
// aspect-sized quads put each letter where the face puts it. Outline and shadow are baked
// into the cells; "spacing" widens every cell to give an outline room.
#pragma once

#include <string>
#include <vector>

#include "tools/content/canvas.h"
#include "tools/content/diagnostics.h"
#include "tools/content/source_xml.h"
#include "tools/formats/font.h"

namespace content {

struct FontRecipe {
  std::string name;  // the "font" resource
  std::string face;  // file name inside the face folder, e.g. DejaVuSans-Bold.ttf
  int pixels = 20;   // em size in pixels
  Colour fill{1, 1, 1, 1};
  Colour fill_bottom{1, 1, 1, 1};  // the fill runs from fill at the top to this at the bottom
  Colour outline{0, 0, 0, 0};
  float outline_width = 0;
  Colour shadow{0, 0, 0, 0};
  int shadow_dy = 0;
  int spacing = 0;  // pixels added to every advance; by default the outline's width
  std::u16string characters;
  const SourceElement* element = nullptr;
  std::string file;
};

// Reads a "font" element; false, with diagnostics, for a bad one.
bool ReadFontRecipe(const SourceElement& e, const std::string& file, FontRecipe& out, Diagnostics& d);

struct BuiltFont {
  formats::GlyphSheet sheet;  // 32-bit atlas and its glyph table
  float size = 0;             // line height in GUI units = cell height in pixels
  float space = 0.3f;         // advance of a character without a glyph, in heights
};

// Sets the glyphs; false (with a diagnostic naming the recipe) when FreeType fails.
bool BuildFont(const FontRecipe& recipe, const std::string& face_folder, BuiltFont& out, Diagnostics& d);

}  // namespace content
