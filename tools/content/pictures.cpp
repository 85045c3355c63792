/*
 * Turns picture recipes into pixels: the painter name picks a function, which stacks filled shapes
 * on a canvas, and the result is encoded as one colour and one opacity TGA. Two registries, built
 * once on first use and sharing the painter name as key, hold the colour defaults and the paint
 * function with its grid; the stock painters go in first, then the painters of the other tables.
 * Chip painters stay in their own table and are looked up before the registries.
 * CheckPictureRecipe should pass before DrawPicture runs, because drawing looks painters up with
 * at(), which throws on an unknown name.
 */
#include "tools/content/pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "tools/content/canvas.h"
#include "tools/content/chip_pictures.h"
#include "tools/content/location_painters.h"
#include "tools/content/map_painters.h"
#include "tools/content/menu_painters.h"
#include "tools/content/minigame_painters.h"
#include "tools/content/panel_painters.h"
#include "tools/content/shop_painters.h"
#include "tools/content/story_painters.h"

namespace content {

namespace {
// The painter tables of the game's screens, beside the stock painters of this file.
const std::vector<const std::map<std::string, ExtraPainter>*>& ExtraPainterTables() {
  // Only addresses are kept, so the tables must live as long as the program. The merges below
  // assign by name, so among these tables a later one replaces an earlier one that uses the same
  // name.
  static const std::vector<const std::map<std::string, ExtraPainter>*> kTables = {
      &PanelPainters(), &MenuPainters(), &StoryPainters(), &MapPainters(), &ShopPainters(), &MinigamePainters()};
  return kTables;
}

// The smallest power of two that is not below v: 80 gives 128, 64 stays 64, and zero or less gives
// 1. The size limit in CheckPictureRecipe keeps v far from the range where doubling would
// overflow.
int PowerOfTwo(int v) {
  int p = 1;
  while (p < v) p *= 2;
  return p;
}

// The colours a painter reads, each with its default (the palette of content/README.md).
using Defaults = std::map<std::string, std::string>;

// These keys serve twice: ColourOf takes its defaults from them, and CheckPictureRecipe validates
// exactly these attributes. A colour that a painter reads must therefore be listed here, or the
// lookup throws.
const std::map<std::string, Defaults>& PainterColours() {
  static const std::map<std::string, Defaults> kPainters = {
      {"panel",
       {{"rim", "#9a5a2c"},
        {"rim_dark", "#5c3016"},
        {"gold", "#f2c35b"},
        {"paper", "#fff7e2"},
        {"paper_dark", "#f1d7a4"},
        {"band", "#dc7f2e"},
        {"band_dark", "#ad521d"}}},
      {"button", {{"colour", "#6fa83b"}, {"glow", "#ffe08a"}}},
      {"check_box",
       {{"rim", "#9a5a2c"}, {"fill", "#fffcf3"}, {"fill_dark", "#fbefd6"}, {"tick", "#6fa83b"}, {"glow", "#ffe08a"}}},
      {"field", {{"rim", "#9a5a2c"}, {"fill", "#fffcf3"}, {"fill_dark", "#fbefd6"}}},
      {"shade", {{"colour", "#1c0e05"}}},
      {"scenery",
       {{"sky_top", "#ad521d"},
        {"sky_bottom", "#ffdf9e"},
        {"hill_far", "#c98a52"},
        {"hill_near", "#5c3016"},
        {"lantern", "#f2c35b"}}},
  };
  // The lambda runs once, at the first call. Entries of the other tables are added after the stock
  // ones, so a table that reuses a stock name replaces its defaults completely instead of merging
  // key by key.
  static const std::map<std::string, Defaults> kAll = [] {
    std::map<std::string, Defaults> all = kPainters;
    for (const auto* painters : ExtraPainterTables())
      for (const auto& [name, extra] : *painters) all[name] = extra.colours;
    for (const auto& [name, extra] : LocationPainters()) all[name] = extra.colours;
    return all;
  }();
  return kAll;
}

// The recipe's attribute wins over the painter's default. Both at() calls throw for a name or key
// the registry lacks, even when the recipe does set the key, because the default is evaluated as
// an argument first. The result of ParseColour is not looked at here; malformed text is reported
// earlier, by CheckPictureRecipe.
Colour ColourOf(const PictureRecipe& r, const std::string& key) {
  Colour c;
  const Defaults& defaults = PainterColours().at(r.painter);
  const std::string text = r.element ? r.element->Get(key, defaults.at(key)) : defaults.at(key);
  ParseColour(text, c);
  return c;
}

// Numbers are not validated anywhere in the recipe check: strtof reads "24px" as 24, and text that
// does not start with a number as 0 rather than as the fallback. The fallback covers only a
// missing element or attribute.
float NumberOf(const PictureRecipe& r, const std::string& key, float fallback) {
  if (!r.element || !r.element->Has(key)) return fallback;
  return std::strtof(r.element->Get(key).c_str(), nullptr);
}

// Draws into the cell whose top-left pixel is (ox, oy).
using CellPainter = std::function<void(Canvas&, const PictureRecipe&, float ox, float oy, int cell)>;

// Paints from back to front: shadow, rim, gilded line, paper, title band, studs. Each layer covers
// part of the one before, so the order of the fills is part of the picture.
void PaintPanel(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const float m = 12, radius = NumberOf(r, "radius", 24), band_h = NumberOf(r, "title_height", 58);
  // The body sits 4 pixels above the middle of the cell to leave the shadow more room below. In a
  // cell 200 high it spans y 8 to 184, with 8 pixels free above and 16 below.
  const float bx = ox + m, by = oy + m - 4, bw = w - 2 * m, bh = h - 2 * m;
  const Colour rim = ColourOf(r, "rim"), rim_dark = ColourOf(r, "rim_dark"), gold = ColourOf(r, "gold");
  const Colour paper = ColourOf(r, "paper"), paper_dark = ColourOf(r, "paper_dark");
  const Colour band = ColourOf(r, "band"), band_dark = ColourOf(r, "band_dark");

  // A soft shadow under the whole panel.
  c.Fill(RoundRect(bx + 2, by + 8, bw - 4, bh, radius + 6, 18), Colour{0.08f, 0.03f, 0.0f, 0.5f});
  // The wooden rim with its grain, lit from above.
  c.Fill(RoundRect(bx, by, bw, bh, radius), [=](float x, float y) {
    // The noise changes twelve times faster down y than along x, which stretches it into
    // horizontal grain.
    const float grain = Noise(x * 0.05f, y * 0.6f, 11) * 0.12f - 0.06f;
    return Shade(Mix(rim, rim_dark, (y - by) / bh), grain);
  });
  // Its lit edge fades out towards the middle, so the light has no visible end.
  c.Fill(Intersect(RoundRing(bx, by, bw, bh, radius, 2.0f),
                   [=](float, float y) { return std::clamp(1.0f - (y - by) / (bh * 0.6f), 0.0f, 1.0f); }),
         Colour{1, 0.93f, 0.8f, 0.45f});
  // A gilded line inside the rim.
  const float gi = 6;
  // The inset is taken off the radius as well as the sides, so the corners stay concentric with
  // those of the rim. The paper below does the same with its own inset of 9.
  c.Fill(RoundRing(bx + gi, by + gi, bw - 2 * gi, bh - 2 * gi, radius - gi, 2.5f),
         VerticalGradient(by, by + bh, Shade(gold, 0.35f), Shade(gold, -0.25f)));
  // The paper, with fibres and slightly darker towards its edge.
  const float pi = 9, px0 = bx + pi, py0 = by + pi, pw = bw - 2 * pi, ph = bh - 2 * pi, pr = radius - pi;
  c.Fill(RoundRect(px0, py0, pw, ph, pr), [=](float x, float y) {
    // The distance is negative inside the shape, so d is the depth in pixels below the paper's
    // edge. The darkening runs from 1 at the edge to 0 at 26 pixels in, and is 0.5 at 13.
    const float d = -RoundRectDistance(x, y, px0, py0, pw, ph, pr);
    const float edge = std::clamp(1.0f - d / 26.0f, 0.0f, 1.0f);
    // Even blotches plus vertical streaks: the second noise changes twelve times faster across x
    // than down y, the reverse of the wood grain.
    const float fibre = Noise(x * 0.09f, y * 0.09f, 5) * 0.05f + Noise(x * 0.6f, y * 0.05f, 7) * 0.03f - 0.04f;
    return Shade(Mix(paper, paper_dark, (y - py0) / ph * 0.6f + edge * 0.4f), fibre);
  });
  // The title band across the top of the paper.
  if (band_h > 0) {
    // The band and its lines are intersected with the paper's outline, so they follow its rounded
    // corners instead of running over the rim.
    auto paper_shape = RoundRect(px0, py0, pw, ph, pr);
    // The clamp gives a soft lower edge one pixel wide: coverage is exactly 0.5 at py0 + band_h
    // and reaches 0 half a pixel further down.
    c.Fill(Intersect(paper_shape, [=](float, float y) { return std::clamp(py0 + band_h - y + 0.5f, 0.0f, 1.0f); }),
           [=](float x, float y) {
             // Diagonal stripes, 7 pixels of each shade. fmod keeps the sign of its argument, so
             // without the added 1000 the places where y exceeds x would give negative values and
             // all fall into the first shade.
             const float stripe = std::fmod(x - y + 1000.0f, 14.0f) < 7.0f ? 0.025f : -0.025f;
             return Shade(Mix(Shade(band, 0.12f), band_dark, (y - py0) / band_h), stripe);
           });
    c.Fill(Intersect(paper_shape,
                     [=](float, float y) { return std::clamp(1.0f - std::fabs(y - (py0 + 1.5f)), 0.0f, 1.0f); }),
           Colour{1, 0.95f, 0.8f, 0.45f});
    // Its lower edge: a gold thread over a soft shadow on the paper.
    c.Fill(Intersect(paper_shape,
                     [=](float, float y) {
                       // The shadow falls off with the square of the distance over 7 pixels: 3.5
                       // pixels below the band t is 0.5, coverage 0.25 and the resulting alpha
                       // about 0.075.
                       const float t = (y - (py0 + band_h)) / 7.0f;
                       return t > 0 && t < 1 ? (1 - t) * (1 - t) : 0.0f;
                     }),
           Colour{0.3f, 0.12f, 0.02f, 0.3f});
    // Drawn after the shadow so that the thread hides where it starts. Coverage is full within
    // half a pixel of the band's edge and gone at 1.5 pixels.
    c.Fill(Intersect(paper_shape,
                     [=](float, float y) { return std::clamp(1.5f - std::fabs(y - (py0 + band_h)), 0.0f, 1.0f); }),
           Shade(gold, 0.1f));
  }
  // Gilded studs at the corners of the rim.
  for (int k = 0; k < 4; ++k) {
    // The low bit of k picks the right side and the high bit the bottom, so k = 2 is the lower
    // left stud.
    const float sx = (k % 2 ? bx + bw - 13 : bx + 13), sy = (k / 2 ? by + bh - 13 : by + 13);
    c.Fill(Ellipse(sx, sy + 1, 4.5f, 4.5f), Colour{0.15f, 0.06f, 0.0f, 0.5f});
    c.Fill(Ellipse(sx, sy, 4.0f, 4.0f), VerticalGradient(sy - 4, sy + 4, Shade(gold, 0.5f), Shade(gold, -0.35f)));
    c.Fill(Ellipse(sx - 1.2f, sy - 1.4f, 1.4f, 1.1f), Colour{1, 1, 0.95f, 0.8f});
  }
}

// A raised face stands on a darker lip, and the states differ in how these two are placed and
// tinted. Cell 2 drops the lip, moves the face down and replaces the gloss by an inner shade; cell
// 3 is greyed and slightly transparent.
void PaintButton(Canvas& c, const PictureRecipe& r, float ox, float oy, int state) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const float m = 6, lip = 4;
  // The face is shorter than the space inside the margins by the lip's height. For h = 60 it is 44
  // high and spans y 6 to 50, the lip shows down to 54, and the pressed face spans 9 to 53.
  const float bw = w - 2 * m, bh = h - 2 * m - lip;
  // Half the face height as the default radius gives fully rounded ends.
  const float radius = NumberOf(r, "radius", bh * 0.5f);
  Colour base = ColourOf(r, "colour");
  if (state == 1) base = Shade(base, 0.14f);
  if (state == 3) base = Shade(Desaturate(base, 0.75f), 0.25f);
  const float bx = ox + m;
  const float by = oy + m + (state == 2 ? lip - 1 : 0);
  const float alpha = state == 3 ? 0.85f : 1.0f;

  if (state == 1) {
    // The extra lip in the height makes the glow surround the lip as well as the face.
    c.Fill(RoundRect(ox + m - 3, oy + m - 3, bw + 6, bh + lip + 6, radius + 3, 7),
           WithAlpha(ColourOf(r, "glow"), 0.75f));
  }
  if (state != 2) {
    c.Fill(RoundRect(bx + 1, oy + m + lip + 1, bw - 2, bh, radius, 4), Colour{0.1f, 0.04f, 0, 0.4f * alpha});
    // Same size as the face but lower by the lip's height; the face painted next covers all but
    // the lower edge.
    c.Fill(RoundRect(bx, oy + m + lip, bw, bh, radius), WithAlpha(Shade(base, -0.5f), alpha));
  } else {
    c.Fill(RoundRect(bx, by + 1, bw, bh, radius, 2), Colour{0.1f, 0.04f, 0, 0.35f});
  }
  auto face = RoundRect(bx, by, bw, bh, radius);
  // The pressed face turns the gradient round, darker above than below, so that it reads as
  // hollow.
  const Colour top = state == 2 ? Shade(base, -0.12f) : Shade(base, 0.22f);
  const Colour bottom = state == 2 ? Shade(base, 0.04f) : Shade(base, -0.12f);
  c.Fill(face, [=](float, float y) { return WithAlpha(Mix(top, bottom, (y - by) / bh), alpha); });
  // The rim: darker at the bottom, a light line at the top.
  c.Fill(RoundRing(bx, by, bw, bh, radius, 1.6f),
         VerticalGradient(by, by + bh, WithAlpha(Shade(base, -0.35f), 0.8f * alpha),
                          WithAlpha(Shade(base, -0.6f), 0.95f * alpha)));
  if (state == 2) {
    // Pressed in: shade under the upper edge instead of gloss.
    c.Fill(Intersect(face,
                     [=](float, float y) {
                       const float t = (y - by) / 9.0f;
                       return t >= 0 && t < 1 ? (1 - t) : 0.0f;
                     }),
           Colour{0.1f, 0.04f, 0, 0.3f});
    // Returning here keeps the gloss off the pressed face.
    return;
  }
  // Gloss over the upper half.
  const float gx = bx + 5, gy = by + 3, gw = bw - 10, gh = bh * 0.45f;
  // The radius is capped at half the gloss height, the largest one its sides allow. With a face 44
  // high the gloss is 19.8 high, so 9.9 is used instead of 19.
  c.Fill(RoundRect(gx, gy, gw, gh, std::min(radius - 3, gh * 0.5f)), [=](float, float y) {
    return Colour{1, 1, 1, (0.5f - 0.4f * (y - gy) / gh) * alpha};
  });
}

void PaintField(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const float radius = NumberOf(r, "radius", 10);
  const Colour rim = ColourOf(r, "rim"), fill = ColourOf(r, "fill"), fill_dark = ColourOf(r, "fill_dark");
  // This cream shape reaches the cell's bottom, two pixels lower than the rim painted over it, and
  // what remains visible is a light lower edge.
  c.Fill(RoundRect(ox + 1, oy + 2, w - 2, h - 2, radius), Colour{1, 0.97f, 0.9f, 0.7f});
  c.Fill(RoundRect(ox + 1, oy + 1, w - 2, h - 3, radius), VerticalGradient(oy, oy + h, Shade(rim, -0.2f), rim));
  const float ix = ox + 3, iy = oy + 3, iw = w - 6, ih = h - 7;
  auto inner = RoundRect(ix, iy, iw, ih, radius - 2);
  c.Fill(inner, VerticalGradient(iy, iy + ih, fill_dark, fill));
  c.Fill(Intersect(inner,
                   [=](float, float y) {
                     // An inner shadow under the upper edge, falling off with the square over 7
                     // pixels, makes the field look sunken.
                     const float t = (y - iy) / 7.0f;
                     return t >= 0 && t < 1 ? (1 - t) * (1 - t) : 0.0f;
                   }),
         Colour{0.3f, 0.15f, 0.05f, 0.35f});
}

// Covers the whole cell canvas, including the padding between the recipe's size and the next power
// of two, while the gradient is centred on the recipe's own size.
void PaintShade(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour colour = ColourOf(r, "colour");
  const float inner = NumberOf(r, "alpha_centre", 0.42f), outer = NumberOf(r, "alpha_edge", 0.68f);
  c.Fill([](float, float) { return 1.0f; },
         [=](float x, float y) {
           const float dx = (x - ox - w * 0.5f) / (w * 0.5f), dy = (y - oy - h * 0.5f) / (h * 0.5f);
           // A corner lies at distance 1.414, so dividing by 1.41 brings it to 1 after the clamp.
           // With the default alphas the centre gets 0.42, the middle of a side about 0.55 and the
           // corners 0.68.
           const float t = std::clamp(std::sqrt(dx * dx + dy * dy) / 1.41f, 0.0f, 1.0f);
           return WithAlpha(colour, inner + (outer - inner) * t * t);
         });
}

// Coverage of a stroke of the given width from (x0, y0) to (x1, y1), with round ends.
Canvas::Coverage Stroke(float x0, float y0, float x1, float y1, float width) {
  return [=](float x, float y) {
    const float dx = x1 - x0, dy = y1 - y0;
    // Projects the point on the line and clamps to the segment, which is what rounds the ends. The
    // two end points must differ, since equal ones would divide zero by zero.
    const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    const float ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
    return EdgeCoverage(std::sqrt(ex * ex + ey * ey) - width * 0.5f);
  };
}

// The check box's cells in the order the engine's check box shows them: the unchecked
// normal, hover and pressed faces, the checked normal face, the unchecked disabled face,
// the checked hover face (also shown while a checked box is disabled) and the checked
// pressed face. Cells 4, 5 and 7 are never shown and stay empty.
struct CheckCell {
  bool drawn;
  int state;  // 0 normal, 1 hover, 2 pressed, 3 disabled
  bool checked;
};
// The 4 x 4 grid has sixteen places. DrawPicture paints only these ten, and the remaining six keep
// its transparent fill.
constexpr int kCheckBoxCells = 10;
constexpr CheckCell kCheckCells[kCheckBoxCells] = {
    {true, 0, false},  {true, 1, false}, {true, 2, false},  {true, 0, true}, {false, 0, false},
    {false, 0, false}, {true, 3, false}, {false, 0, false}, {true, 1, true}, {true, 2, true}};

// A sunken parchment square in a wooden rim, with a moss-green tick when checked; it
// glows on hover, sinks when pressed and is greyed when disabled.
void PaintCheckBox(Canvas& c, const PictureRecipe& r, float ox, float oy, int cell) {
  if (cell < 0 || cell >= kCheckBoxCells || !kCheckCells[cell].drawn) return;
  const CheckCell& look = kCheckCells[cell];
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const float m = 4, radius = NumberOf(r, "radius", std::min(w, h) * 0.22f);
  const float sink = look.state == 2 ? 1.5f : 0.0f;
  // Two pixels are held back below for the sinking. In a cell 40 high the body is 30 high and ends
  // at y 34, or at 35.5 when pressed, still inside the margin.
  const float bx = ox + m, by = oy + m + sink, bw = w - 2 * m, bh = h - 2 * m - 2;
  // Applied to the colours as they are read, so the drawing code further down needs no case of its
  // own for the disabled state.
  auto grey = [&](Colour col) { return look.state == 3 ? Shade(Desaturate(col, 0.8f), 0.2f) : col; };
  const Colour rim = grey(ColourOf(r, "rim")), fill = grey(ColourOf(r, "fill")),
               fill_dark = grey(ColourOf(r, "fill_dark"));
  const Colour tick = grey(ColourOf(r, "tick"));

  if (look.state == 1)
    c.Fill(RoundRect(bx - 3, by - 3, bw + 6, bh + 6, radius + 3, 5), WithAlpha(ColourOf(r, "glow"), 0.8f));
  if (look.state != 2) c.Fill(RoundRect(bx + 1, by + 3, bw - 2, bh, radius, 3), Colour{0.1f, 0.04f, 0, 0.35f});
  // The rim, lit from above.
  c.Fill(RoundRect(bx, by, bw, bh, radius), VerticalGradient(by, by + bh, Shade(rim, 0.15f), Shade(rim, -0.35f)));
  // The sunken paper inside, shaded under its upper edge (deeper while pressed).
  const float ix = bx + 3, iy = by + 3, iw = bw - 6, ih = bh - 6;
  auto inner = RoundRect(ix, iy, iw, ih, radius - 3);
  const Colour top = look.state == 1 ? Shade(fill_dark, 0.3f) : fill_dark;
  c.Fill(inner, VerticalGradient(iy, iy + ih, Shade(top, look.state == 2 ? -0.08f : 0.0f), fill));
  const float depth = look.state == 2 ? 9.0f : 6.0f;
  c.Fill(Intersect(inner,
                   [=](float, float y) {
                     const float t = (y - iy) / depth;
                     return t >= 0 && t < 1 ? (1 - t) * (1 - t) : 0.0f;
                   }),
         Colour{0.3f, 0.15f, 0.05f, 0.35f});
  // The unchecked faces are complete at this point; what follows is only the tick.
  if (!look.checked) return;
  // The tick: a dark edge, the green stroke, a light line along its upper side.
  const float s = iw / 34.0f, tx = ix, ty = iy + sink * 0.5f;
  const float ax = tx + 7 * s, ay = ty + 17 * s, px = tx + 14 * s, py = ty + 25 * s, qx = tx + 28 * s, qy = ty + 7 * s;
  const float stroke = 6.5f * s;
  // Both strokes are drawn wide and dark before either is drawn green. Finishing one stroke at a
  // time would leave the dark edge of the second across the green of the first at the joint.
  for (const auto& [width, colour] : {std::pair{stroke + 2.5f, Shade(tick, -0.55f)}, std::pair{stroke, tick}}) {
    c.Fill(Stroke(ax, ay, px, py, width), colour);
    c.Fill(Stroke(px, py, qx, qy, width), colour);
  }
  c.Fill(Stroke(ax + 0.5f, ay - 1.2f * s, px, py - 1.6f * s, stroke * 0.3f), WithAlpha(Shade(tick, 0.5f), 0.7f));
  c.Fill(Stroke(px, py - 1.6f * s, qx - 0.8f * s, qy - 0.6f * s, stroke * 0.3f), WithAlpha(Shade(tick, 0.5f), 0.7f));
}

// A dusk landscape for full-screen backgrounds: a sky gradient, three rows of hills that
// lighten with distance, and warm lanterns hung on a string across the lower half.
void PaintScenery(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour sky_top = ColourOf(r, "sky_top"), sky_bottom = ColourOf(r, "sky_bottom");
  const Colour hill_far = ColourOf(r, "hill_far"), hill_near = ColourOf(r, "hill_near");
  const Colour lantern = ColourOf(r, "lantern");
  c.Fill([](float, float) { return 1.0f; }, VerticalGradient(oy, oy + h * 0.75f, sky_top, sky_bottom));
  // A low sun behind the hills.
  c.Fill(Ellipse(ox + w * 0.68f, oy + h * 0.5f, w * 0.09f, w * 0.09f), Colour{1.0f, 0.9f, 0.62f, 0.85f});
  c.Fill(Ellipse(ox + w * 0.68f, oy + h * 0.5f, w * 0.16f, w * 0.16f), Colour{1.0f, 0.85f, 0.55f, 0.18f});
  // The far row comes first, so that nearer rows overlap it. Each nearer row lies lower, rises
  // higher and has longer waves: the base goes from 0.52 to 0.78 of the height.
  for (int row = 0; row < 3; ++row) {
    const float t = row / 2.0f;
    const float base = oy + h * (0.52f + 0.13f * row);
    const float amp = h * (0.05f + 0.025f * row), freq = 0.006f - 0.0012f * row, phase = 1.7f * row + 0.4f;
    const Colour colour = Mix(hill_far, hill_near, t);
    c.Fill(
        [=](float x, float y) {
          // The weights 0.7 and 0.3 add up to 1, so the crest stays within amp of its base. For
          // the nearest row that is between 0.68 and 0.88 of the height.
          const float top = base - amp * (std::sin((x - ox) * freq + phase) * 0.7f +
                                          std::sin((x - ox) * freq * 2.3f + phase * 1.9f) * 0.3f);
          return std::clamp(y - top + 0.5f, 0.0f, 1.0f);
        },
        [=](float x, float y) { return Shade(colour, Noise(x * 0.02f, y * 0.02f, 3 + row) * 0.08f - 0.04f); });
  }
  // The lanterns' string sags between posts; each lantern glows.
  const float sy = oy + h * 0.58f, sag = h * 0.06f;
  auto string_y = [=](float x) {
    // u runs from 0 to 1 within each third of the width. The parabola 4u(1 - u) is 0 at the posts
    // and 1 halfway between them, so sag is the full depth of the string.
    const float u = std::fmod((x - ox) / (w / 3.0f), 1.0f);
    return sy + sag * 4.0f * u * (1.0f - u);
  };
  c.Fill([=](float x, float y) { return std::clamp(1.2f - std::fabs(y - string_y(x)), 0.0f, 1.0f); },
         Colour{0.18f, 0.09f, 0.04f, 0.8f});
  // Nine lanterns over three spans put three in each, at u = 1/6, 1/2 and 5/6. Using string_y for
  // their height keeps them on the string: the middle one hangs at the full sag, its neighbours at
  // 5/9 of it.
  for (int k = 0; k < 9; ++k) {
    const float lx = ox + w * (k + 0.5f) / 9.0f, ly = string_y(lx) + h * 0.03f, lr = h * 0.018f;
    c.Fill(Ellipse(lx, ly, lr * 4.0f, lr * 4.0f), WithAlpha(lantern, 0.18f));
    c.Fill(Ellipse(lx, ly, lr * 1.1f, lr * 1.4f),
           VerticalGradient(ly - lr, ly + lr, Shade(lantern, 0.35f), Shade(lantern, -0.2f)));
    c.Fill(Ellipse(lx, ly - lr * 0.4f, lr * 0.35f, lr * 0.35f), Colour{1, 1, 0.9f, 0.9f});
  }
}

// A painter draws its cells row by row into a grid of power-of-two cells.
struct PainterInfo {
  CellPainter paint;
  // The number of cells painted, which may be smaller than columns * rows; the check box paints 10
  // of 16.
  int cells;
  int columns;
  int rows;
};

const std::map<std::string, PainterInfo>& Painters() {
  static const std::map<std::string, PainterInfo> kPainters = {{"panel", {PaintPanel, 1, 1, 1}},
                                                               {"button", {PaintButton, 4, 2, 2}},
                                                               {"check_box", {PaintCheckBox, kCheckBoxCells, 4, 4}},
                                                               {"field", {PaintField, 1, 1, 1}},
                                                               {"shade", {PaintShade, 1, 1, 1}},
                                                               {"scenery", {PaintScenery, 1, 1, 1}}};
  static const std::map<std::string, PainterInfo> kAll = [] {
    std::map<std::string, PainterInfo> all = kPainters;
    // One cell, 2 x 1, 2 x 2, or rows of four for larger frame sheets.
    for (const auto& [name, extra] : LocationPainters()) all[name] = {extra.paint, 1, 1, 1};
    for (const auto* painters : ExtraPainterTables())
      for (const auto& [name, extra] : *painters) {
        // Three cells also get the 2 x 2 grid. Beyond four, the row count is rounded up to a power
        // of two so that the sheet's height stays one: 8 cells give 4 x 2, and 10 need three rows
        // but get four.
        const int cells = extra.cells;
        const int columns = cells > 4 ? 4 : std::min(cells, 2);
        const int rows = cells > 4 ? PowerOfTwo((cells + 3) / 4) : (cells + 1) / 2;
        all[name] = {extra.paint, cells, columns, rows};
      }
    return all;
  }();
  return kAll;
}
}  // namespace

// Checks the painter, then the size, then the colours. The first two stop at once, since the
// colour check needs a known painter; bad colours are reported one by one, so a single run shows
// them all.
bool CheckPictureRecipe(const PictureRecipe& recipe, Diagnostics& d) {
  const int line = recipe.element ? recipe.element->line : 0;
  auto found = Painters().find(recipe.painter);
  const bool sheet = ChipPainters().count(recipe.painter) != 0;
  if (found == Painters().end() && !sheet) {
    std::string known;
    for (const auto& [name, painter] : Painters()) known += (known.empty() ? "" : ", ") + name;
    for (const auto& [name, painter] : ChipPainters()) known += ", " + name;
    d.Error(recipe.file, recipe.element ? recipe.element->LineOf("painter") : 0, "picture",
            "unknown painter \"" + recipe.painter + "\" (" + known + ")");
    return false;
  }
  // The upper limit bounds a cell's side, not the canvas: a painter with four columns can still
  // reach 4096 pixels across.
  if (recipe.width < 8 || recipe.height < 8 || recipe.width > 1024 || recipe.height > 1024) {
    d.Error(recipe.file, line, "picture", "\"" + recipe.name + "\" needs a width and height of 8 to 1024 pixels");
    return false;
  }
  // Chip painters are not merged into PainterColours, so the loop below has no colour keys to look
  // up for them.
  if (sheet) return true;
  bool ok = true;
  for (const auto& [key, fallback] : PainterColours().at(recipe.painter)) {
    Colour c;
    if (recipe.element && recipe.element->Has(key) && !ParseColour(recipe.element->Get(key), c)) {
      d.Error(recipe.file, recipe.element->LineOf(key), "picture",
              "colour \"" + key + "\" is not #rrggbb or #rrggbbaa");
      ok = false;
    }
  }
  return ok;
}

// The chip table is asked first, in the same order as in DrawPicture, so both agree on which
// painter a name means. Sides are rounded per cell before multiplying: a button of 100 x 40 gets
// cells of 128 x 64 and a canvas of 256 x 128.
PictureLayout LayoutOf(const PictureRecipe& recipe) {
  PictureLayout l;
  auto sheet = ChipPainters().find(recipe.painter);
  if (sheet != ChipPainters().end()) {
    l.cells_x = sheet->second.cells_x;
    l.cells_y = sheet->second.cells_y;
    l.canvas_width = PowerOfTwo(recipe.width) * l.cells_x;
    l.canvas_height = PowerOfTwo(recipe.height) * l.cells_y;
    return l;
  }
  // An unknown painter keeps the 1 x 1 grid here, whereas DrawPicture throws for it.
  auto found = Painters().find(recipe.painter);
  if (found != Painters().end()) {
    l.cells_x = found->second.columns;
    l.cells_y = found->second.rows;
  }
  l.canvas_width = PowerOfTwo(recipe.width) * l.cells_x;
  l.canvas_height = PowerOfTwo(recipe.height) * l.cells_y;
  return l;
}

// Paints each cell on a small canvas of its own, with the origin at (0, 0), and copies it to its
// place in the sheet.
DrawnPicture DrawPicture(const PictureRecipe& recipe) {
  DrawnPicture out;
  out.layout = LayoutOf(recipe);
  Canvas canvas(out.layout.canvas_width, out.layout.canvas_height);
  auto sheet = ChipPainters().find(recipe.painter);
  // A chip sheet fills its whole grid, while other painters state how many cells they draw.
  const int cells = sheet != ChipPainters().end() ? out.layout.CellCount() : Painters().at(recipe.painter).cells;
  const int cw = out.layout.canvas_width / out.layout.cells_x, ch = out.layout.canvas_height / out.layout.cells_y;
  for (int cell = 0; cell < cells; ++cell) {
    // Cells run row by row: with four columns, cell 6 lands in column 2 of row 1.
    const int cx = cell % out.layout.cells_x, cy = cell / out.layout.cells_x;
    // Each cell clipped to itself, so a glow never spills into its neighbour.
    Canvas cell_canvas(cw, ch);
    if (sheet != ChipPainters().end()) sheet->second.paint(cell_canvas, recipe, cell);
    else Painters().at(recipe.painter).paint(cell_canvas, recipe, 0, 0, cell);
    const std::vector<formats::Rgba> px = cell_canvas.Pixels();
    // The first cell allocates the whole sheet as transparent black, which is what grid places
    // without a painted cell keep.
    if (out.pixels.empty())
      out.pixels.assign(static_cast<size_t>(canvas.Width()) * canvas.Height(), formats::Rgba{0, 0, 0, 0});
    // A plain copy, not a blend, is enough because no two cells share a pixel of the sheet.
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x)
        out.pixels[static_cast<size_t>(cy * ch + y) * canvas.Width() + cx * cw + x] =
            px[static_cast<size_t>(y) * cw + x];
  }
  return out;
}

std::string ColourTga(const DrawnPicture& p) {
  return formats::EncodeTga(p.layout.canvas_width, p.layout.canvas_height, p.pixels, {24, true});
}

// The alpha goes into all three colour channels, so the grey written to the 8-bit image is the
// opacity itself, with 255 for opaque.
std::string OpacityTga(const DrawnPicture& p) {
  std::vector<formats::Rgba> grey(p.pixels.size());
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = {p.pixels[i].a, p.pixels[i].a, p.pixels[i].a, 255};
  return formats::EncodeTga(p.layout.canvas_width, p.layout.canvas_height, grey, {8, true});
}

}  // namespace content
