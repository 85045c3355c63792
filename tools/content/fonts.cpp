/*
 * Turns a "font" element into a recipe, then a recipe into one sheet of glyph cells.
 * ReadFontRecipe checks the attributes and fills in defaults. BuildFont opens the face, renders
 * each character's coverage, composes shadow, outline and fill into a cell of its own, and packs
 * the cells in rows into a power-of-two sheet. All cells share one height, so a row is just a run
 * of widths. The recipe keeps a pointer to its source element, so that element must outlive it.
 */
#include "tools/content/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <sstream>

namespace content {

namespace {
// The counter is wider than char16_t, so a range ending at 0xFFFF would still end instead of
// wrapping to 0.
void AddRange(std::u16string& out, char16_t first, char16_t last) {
  for (char32_t c = first; c <= last; ++c) out.push_back(static_cast<char16_t>(c));
}

// Names are separated by spaces and their ranges add up. The first unknown name stops the reading
// and is handed back in `bad`; an empty list succeeds with no characters.
bool CharacterSet(const std::string& names, std::u16string& out, std::string& bad) {
  std::istringstream in(names);
  std::string name;
  while (in >> name) {
    if (name == "latin") {
      AddRange(out, 32, 126);
      AddRange(out, 160, 383);
      for (char16_t c : std::u16string(u"\u2013\u2014\u2018\u2019\u201C\u201D\u2022\u2026\u20AC\u2116"))
        out.push_back(c);
    } else if (name == "cyrillic") {
      AddRange(out, 0x400, 0x45F);
    } else {
      bad = name;
      return false;
    }
  }
  // Sorting and dropping repeats gives every code one cell at most, even for "latin latin", and
  // lays the cells out in code order.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return true;
}

struct Cell {
  char16_t code;
  int width;
  std::vector<formats::Rgba> pixels;  // width x cell height, top row first
};
}  // namespace

// Errors don't stop the reading: `fail` notes each one at its attribute's line and clears `ok`, so
// one run reports every bad attribute.
bool ReadFontRecipe(const SourceElement& e, const std::string& file, FontRecipe& out, Diagnostics& d) {
  out = FontRecipe();
  out.element = &e;
  out.file = file;
  out.name = e.Get("name");
  out.face = e.Get("face");
  bool ok = true;
  auto fail = [&](const std::string& key, const std::string& message) {
    d.Error(file, e.LineOf(key), "font", message);
    ok = false;
  };
  if (out.name.empty()) fail("name", "a font needs a \"name\"");
  if (out.face.empty() || out.face.find('/') != std::string::npos) fail("face", "a font needs a \"face\" file name");
  // Text that is no number becomes 0 here, which the range check then refuses.
  out.pixels = std::atoi(e.Get("pixels", "20").c_str());
  if (out.pixels < 6 || out.pixels > 96) fail("pixels", "\"pixels\" must be 6 to 96");
  auto colour = [&](const std::string& key, Colour& c, const std::string& fallback) {
    if (!ParseColour(e.Get(key, fallback), c)) fail(key, "colour \"" + key + "\" is not #rrggbb or #rrggbbaa");
  };
  colour("fill", out.fill, "#ffffff");
  // Without "fill_bottom" the bottom takes the fill's own text, so the gradient becomes a single
  // colour.
  colour("fill_bottom", out.fill_bottom, e.Get("fill", "#ffffff"));
  colour("outline", out.outline, "#00000000");
  colour("shadow", out.shadow, "#00000000");
  out.outline_width = std::strtof(e.Get("outline_width", "0").c_str(), nullptr);
  if (out.outline_width < 0 || out.outline_width > 4) fail("outline_width", "\"outline_width\" must be 0 to 4");
  // The default rounds the outline up to whole pixels: a width of 1.5 gives a spacing of 2.
  out.spacing = std::atoi(e.Get("spacing", std::to_string(static_cast<int>(std::ceil(out.outline_width)))).c_str());
  if (out.spacing < 0 || out.spacing > 8) fail("spacing", "\"spacing\" must be 0 to 8 pixels");
  out.shadow_dy = std::atoi(e.Get("shadow_dy", "0").c_str());
  if (out.shadow_dy < 0 || out.shadow_dy > 4) fail("shadow_dy", "\"shadow_dy\" must be 0 to 4");
  std::string bad;
  if (!CharacterSet(e.Get("characters", "latin"), out.characters, bad))
    fail("characters", "unknown character set \"" + bad + "\"");
  return ok;
}

bool BuildFont(const FontRecipe& r, const std::string& face_folder, BuiltFont& out, Diagnostics& d) {
  const int line = r.element ? r.element->LineOf("face") : 0;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) {
    d.Error(r.file, line, "font", "FreeType cannot start");
    return false;
  }
  FT_Face face = nullptr;
  const std::string path = face_folder + "/" + r.face;
  // A failure may come after the face was opened, when only the size is refused, so the face is
  // closed if there is one, and before the library.
  if (FT_New_Face(library, path.c_str(), 0, &face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(r.pixels))) {
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    d.Error(r.file, line, "font", "the face \"" + path + "\" cannot be opened");
    return false;
  }
  // FreeType gives these in 1/64 pixel, the descender negative. Both round away from the baseline:
  // 1188 becomes 19 and -302 becomes -5, a line of 24 pixels before padding.
  const int ascender = static_cast<int>(std::ceil(face->size->metrics.ascender / 64.0));
  const int descender = static_cast<int>(std::floor(face->size->metrics.descender / 64.0));
  const int pad = static_cast<int>(std::ceil(r.outline_width));
  const int pad_top = pad, pad_bottom = pad + r.shadow_dy;
  const int cell_h = ascender - descender + pad_top + pad_bottom;

  std::vector<Cell> cells;
  for (char16_t code : r.characters) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    // Index 0 means the face lacks the character. It gets no cell and no error; only a font left
    // with no cells at all fails.
    if (index == 0 && code != u' ') continue;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) continue;
    const FT_GlyphSlot g = face->glyph;
    const int advance = static_cast<int>(std::lround(g->advance.x / 64.0));
    // The engine advances by the cell's width, so the cell is the advance and the spacing;
    // an outline reaching past that is cut at the cell's edge.
    const int cell_w = std::max(1, advance + r.spacing);
    std::vector<float> cover(static_cast<size_t>(cell_w) * cell_h, 0.0f);
    // Half the spacing goes to the left, an odd pixel to the right: 3 splits into 1 and 2. The
    // baseline lies `ascender` rows below the top padding, and bitmap_top counts upwards from it.
    const int left = r.spacing / 2 + g->bitmap_left, top = pad_top + ascender - g->bitmap_top;
    for (unsigned y = 0; y < g->bitmap.rows; ++y) {
      for (unsigned x = 0; x < g->bitmap.width; ++x) {
        const int cx = left + static_cast<int>(x), cy = top + static_cast<int>(y);
        if (cx < 0 || cy < 0 || cx >= cell_w || cy >= cell_h) continue;
        cover[static_cast<size_t>(cy) * cell_w + cx] = g->bitmap.buffer[y * g->bitmap.pitch + x] / 255.0f;
      }
    }
    auto at = [&](const std::vector<float>& m, int x, int y) {
      return x < 0 || y < 0 || x >= cell_w || y >= cell_h ? 0.0f : m[static_cast<size_t>(y) * cell_w + x];
    };
    // The outline: the coverage widened by a disc of the outline's radius.
    std::vector<float> ring = cover;
    // `reach` fades the disc's rim over one pixel. With a width of 1.5, a neighbour at distance 1
    // counts fully, a diagonal one at 1.41 about 0.59, and one at distance 2 nothing.
    if (r.outline_width > 0) {
      for (int y = 0; y < cell_h; ++y) {
        for (int x = 0; x < cell_w; ++x) {
          float best = 0;
          for (int dy = -pad; dy <= pad; ++dy) {
            for (int dx = -pad; dx <= pad; ++dx) {
              const float reach = std::clamp(r.outline_width + 0.5f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
              best = std::max(best, at(cover, x + dx, y + dy) * reach);
            }
          }
          ring[static_cast<size_t>(y) * cell_w + x] = best;
        }
      }
    }
    Cell cell{code, cell_w, std::vector<formats::Rgba>(static_cast<size_t>(cell_w) * cell_h)};
    const Colour edge = r.outline_width > 0 ? r.outline : r.fill;
    for (int y = 0; y < cell_h; ++y) {
      const Colour fill = Mix(r.fill, r.fill_bottom,
                              static_cast<float>(y - pad_top) / std::max(1, ascender - descender));
      for (int x = 0; x < cell_w; ++x) {
        float pr = 0, pg = 0, pb = 0, pa = 0;
        // Lays a colour over what is there, with pr, pg and pb already multiplied by alpha. The
        // calls below therefore run from back to front: shadow, outline, fill.
        auto over = [&](const Colour& c, float k) {
          const float a = std::clamp(c.a * k, 0.0f, 1.0f);
          pr = c.r * a + pr * (1 - a);
          pg = c.g * a + pg * (1 - a);
          pb = c.b * a + pb * (1 - a);
          pa = a + pa * (1 - a);
        };
        // The shadow is the outlined shape moved down by shadow_dy; without an outline, `ring` is
        // still the plain coverage.
        if (r.shadow.a > 0 && r.shadow_dy > 0) over(r.shadow, at(ring, x, y - r.shadow_dy));
        if (r.outline_width > 0) over(r.outline, at(ring, x, y));
        over(fill, at(cover, x, y));
        formats::Rgba& p = cell.pixels[static_cast<size_t>(y) * cell_w + x];
        auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        // The sheet holds colours not multiplied by alpha, hence the division. Clear pixels take
        // the edge colour, so that filtering between neighbours brings in no foreign tint.
        if (pa > 0) p = {byte(pr / pa), byte(pg / pa), byte(pb / pa), byte(pa)};
        else p = {byte(edge.r), byte(edge.g), byte(edge.b), 0};
      }
    }
    cells.push_back(std::move(cell));
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (cells.empty()) {
    d.Error(r.file, line, "font", "the face has none of the characters asked for");
    return false;
  }

  // Rows of cells with a one-pixel gutter, in a power-of-two sheet about as wide as high.
  long area = 0;
  for (const Cell& c : cells) area += static_cast<long>(c.width + 1) * (cell_h + 1);
  // The smallest power of two whose square holds the area: 200 cells of 11 x 25 with gutters need
  // 55000 pixels, so 128 is too small and 256 is taken.
  int width = 64;
  while (static_cast<long>(width) * width < area) width *= 2;
  // A trial run of the packing that only counts rows. Width doubles only when a single cell is
  // wider than the sheet; otherwise more rows just make it higher.
  for (;;) {
    int x = 0, y = 0;
    bool fits = true;
    for (const Cell& c : cells) {
      if (c.width + 1 > width) fits = false;
      if (x + c.width + 1 > width) {
        x = 0;
        y += cell_h + 1;
      }
      x += c.width + 1;
    }
    if (fits) {
      int height = 1;
      while (height < y + cell_h + 1) height *= 2;
      out.sheet.width = static_cast<unsigned>(width);
      out.sheet.height = static_cast<unsigned>(height);
      break;
    }
    width *= 2;
  }
  const unsigned W = out.sheet.width, H = out.sheet.height;
  const Colour edge = r.outline_width > 0 ? r.outline : r.fill;
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  out.sheet.pixels.assign(static_cast<size_t>(W) * H, formats::Rgba{byte(edge.r), byte(edge.g), byte(edge.b), 0});
  unsigned x = 0, y = 0;
  for (const Cell& c : cells) {
    // Must break rows exactly as the trial run did, since the sheet's height was derived from
    // that; a different rule could write past the pixels.
    if (x + c.width + 1 > W) {
      x = 0;
      y += cell_h + 1;
    }
    for (int cy = 0; cy < cell_h; ++cy)
      for (int cx = 0; cx < c.width; ++cx)
        out.sheet.pixels[static_cast<size_t>(y + cy) * W + x + cx] = c.pixels[static_cast<size_t>(cy) * c.width + cx];
    // Glyphs are appended while the pixels are replaced, so `out` should come in fresh.
    out.sheet.glyphs.push_back(formats::GlyphForCell(c.code, x, y, c.width, cell_h, W, H));
    x += c.width + 1;
  }
  out.size = static_cast<float>(cell_h);
  return true;
}

}  // namespace content
