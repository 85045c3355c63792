/*
 * Draws the minigames' pictures in code: emblems, tiles, puzzle paintings, wooden and brass parts,
 * shadows and frames. Make ties each picture name to a painter and a number of cells, and
 * MinigamePainters hands out that one table. A painter gets the canvas, the recipe, the cell's top
 * left corner and a cell number; it reads its options from the recipe's element through ColourAt,
 * Number and Text, which supply defaults. It then lays down fills from back to front, each a
 * coverage function with a flat or computed colour, so the order of the Fill calls decides what
 * hides what. The painters keep no state between calls.
 */
#include "tools/content/minigame_painters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace content {

namespace {
constexpr float kPi = 3.14159265358979f;

struct P {
  float x, y;
};

Colour Hex(const char* text) {
  Colour c;
  ParseColour(text, c);
  return c;
}

// The fallback is parsed first and the attribute, if there is one, is parsed over it, so a recipe
// without an element keeps the default.
Colour ColourAt(const PictureRecipe& r, const std::string& key, const char* fallback) {
  Colour c = Hex(fallback);
  if (r.element && r.element->Has(key)) ParseColour(r.element->Get(key), c);
  return c;
}

// The fallback serves only for a missing element or attribute. Text that does not begin with a
// number comes out of strtof as 0, not as the fallback.
float Number(const PictureRecipe& r, const std::string& key, float fallback) {
  if (!r.element || !r.element->Has(key)) return fallback;
  return std::strtof(r.element->Get(key).c_str(), nullptr);
}

std::string Text(const PictureRecipe& r, const std::string& key, const std::string& fallback) {
  return r.element && r.element->Has(key) ? r.element->Get(key) : fallback;
}

// Even-odd test: counts the edges that a ray from the point towards larger x crosses, and an odd
// count means inside. The outline closes itself, as j starts at the last vertex. An empty outline
// gives false, because the loop never runs.
bool Inside(const std::vector<P>& poly, float x, float y) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    // Comparing both ends with the same strict test counts a vertex shared by two edges once, and
    // it skips horizontal edges, which would otherwise divide by zero in the next condition.
    if ((poly[i].y > y) != (poly[j].y > y) &&
        x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  }
  return in;
}

// A polygon's coverage by 4 x 4 samples per pixel.
Canvas::Coverage Polygon(std::vector<P> poly) {
  // The samples lie at -0.375, -0.125, 0.125 and 0.375 from the given point on each axis, so 8
  // hits out of 16 give a coverage of 0.5. The lambda holds its own copy of the outline, since it
  // outlives this call.
  return [poly](float x, float y) {
    int n = 0;
    for (int sy = 0; sy < 4; ++sy)
      for (int sx = 0; sx < 4; ++sx) n += Inside(poly, x - 0.375f + sx * 0.25f, y - 0.375f + sy * 0.25f);
    return n / 16.0f;
  };
}

// Vertices alternate between the outer and inner radius, starting straight up and going clockwise
// on a canvas whose y grows downwards. Five points make ten vertices, 36 degrees apart; "turn" is
// in radians.
std::vector<P> Star(float cx, float cy, float outer, float inner, int points, float turn = 0) {
  std::vector<P> out;
  for (int k = 0; k < points * 2; ++k) {
    const float a = turn + k * kPi / points, rr = k % 2 ? inner : outer;
    out.push_back({cx + rr * std::sin(a), cy - rr * std::cos(a)});
  }
  return out;
}

Canvas::Coverage Minus(Canvas::Coverage a, Canvas::Coverage b) {
  // Subtracting coverages keeps the cut edge smooth: 1 minus 0.25 leaves 0.75. The clamp matters
  // where b reaches beyond a.
  return [a, b](float x, float y) { return std::max(0.0f, a(x, y) - b(x, y)); };
}

Canvas::Coverage Union(Canvas::Coverage a, Canvas::Coverage b) {
  // Takes the larger coverage rather than the sum, so overlapping soft edges do not thicken. Parts
  // that merely touch would leave a faint seam, which is why the emblems below let their parts
  // overlap.
  return [a, b](float x, float y) { return std::min(1.0f, std::max(a(x, y), b(x, y))); };
}

// The sixteen emblems: a shape each, with its own colour, so that they are told apart by
// shape as well as by colour.
const char* const kEmblemColours[16] = {"#f2b02e", "#3f8fd6", "#d6453f", "#4fae4a", "#e8d04a", "#8a5bc8",
                                        "#d66f2e", "#5fc1c9", "#e0607e", "#2f6fb8", "#c9a86a", "#69b83a",
                                        "#b8442f", "#7a7fd0", "#ef8fb8", "#a07a3a"};

// Builds the shape round (cx, cy) with s as roughly half its size, so a caller can scale it by s
// alone. Only the low four bits of the number count: 16 draws the same as 0, and 15 reaches the
// default case.
Canvas::Coverage EmblemShape(int emblem, float cx, float cy, float s) {
  switch (emblem & 15) {
    case 0:  // sun
      return Union(Ellipse(cx, cy, s * 0.55f, s * 0.55f), Polygon(Star(cx, cy, s, s * 0.6f, 12)));
    case 1: return RoundRect(cx - s * 0.75f, cy - s * 0.75f, s * 1.5f, s * 1.5f, s * 0.18f);
    case 2: return Polygon({{cx, cy - s}, {cx + s * 0.75f, cy}, {cx, cy + s}, {cx - s * 0.75f, cy}});
    case 3: return Polygon({{cx, cy - s}, {cx + s * 0.95f, cy + s * 0.75f}, {cx - s * 0.95f, cy + s * 0.75f}});
    case 4: return Polygon(Star(cx, cy + s * 0.08f, s, s * 0.42f, 5));
    case 5: {
      std::vector<P> hex;
      for (int k = 0; k < 6; ++k) hex.push_back({cx + s * std::cos(k * kPi / 3), cy + s * std::sin(k * kPi / 3)});
      return Polygon(hex);
    }
    case 6:
      // Two bars crossed at the centre, each 1.8 s long and 0.56 s wide.
      return Union(RoundRect(cx - s * 0.28f, cy - s * 0.9f, s * 0.56f, s * 1.8f, s * 0.1f),
                   RoundRect(cx - s * 0.9f, cy - s * 0.28f, s * 1.8f, s * 0.56f, s * 0.1f));
    case 7:  // crescent moon
      // The disc cut away is smaller and shifted up and to the right, so the crescent is thickest
      // at the lower left.
      return Minus(Ellipse(cx, cy, s * 0.9f, s * 0.9f), Ellipse(cx + s * 0.42f, cy - s * 0.22f, s * 0.72f, s * 0.72f));
    case 8:  // heart
      return Union(Union(Ellipse(cx - s * 0.42f, cy - s * 0.3f, s * 0.48f, s * 0.48f),
                         Ellipse(cx + s * 0.42f, cy - s * 0.3f, s * 0.48f, s * 0.48f)),
                   Polygon({{cx - s * 0.86f, cy - s * 0.12f}, {cx + s * 0.86f, cy - s * 0.12f}, {cx, cy + s * 0.9f}}));
    case 9:  // drop
      return Union(Ellipse(cx, cy + s * 0.3f, s * 0.6f, s * 0.6f),
                   Polygon({{cx, cy - s}, {cx + s * 0.56f, cy + s * 0.18f}, {cx - s * 0.56f, cy + s * 0.18f}}));
    case 10: return Minus(Ellipse(cx, cy, s * 0.9f, s * 0.9f), Ellipse(cx, cy, s * 0.45f, s * 0.45f));
    case 11: {  // leaf: two arcs meeting at the tips
      // Two circles of radius 1.1 s, their centres 0.55 s off to the lower left and upper right.
      // They cross at 0.55 s to the right and below the centre, and at the opposite point up and
      // to the left: those are the tips.
      const float d = s * 0.55f, rr = s * 1.1f;
      return [=](float x, float y) {
        const float a = EdgeCoverage(std::hypot(x - (cx - d), y - (cy + d)) - rr);
        const float b = EdgeCoverage(std::hypot(x - (cx + d), y - (cy - d)) - rr);
        // The smaller of the two coverages keeps only what lies in both circles.
        return std::min(a, b);
      };
    }
    case 12:
      return Polygon({{cx, cy - s},
                      {cx + s * 0.8f, cy - s * 0.1f},
                      {cx + s * 0.32f, cy - s * 0.1f},
                      {cx + s * 0.32f, cy + s * 0.9f},
                      {cx - s * 0.32f, cy + s * 0.9f},
                      {cx - s * 0.32f, cy - s * 0.1f},
                      {cx - s * 0.8f, cy - s * 0.1f}});
    case 13:
      return Polygon({{cx - s * 0.75f, cy - s * 0.9f},
                      {cx + s * 0.75f, cy - s * 0.9f},
                      {cx + s * 0.12f, cy},
                      {cx + s * 0.75f, cy + s * 0.9f},
                      {cx - s * 0.75f, cy + s * 0.9f},
                      {cx - s * 0.12f, cy}});
    case 14: {  // flower
      Canvas::Coverage f = Ellipse(cx, cy, s * 0.3f, s * 0.3f);
      // Five petals 72 degrees apart, the first straight up. Each reaches in to 0.17 s from the
      // centre, inside the 0.3 s disc, so the flower has no gaps.
      for (int k = 0; k < 5; ++k) {
        const float a = k * 2 * kPi / 5;
        f = Union(f, Ellipse(cx + s * 0.55f * std::sin(a), cy - s * 0.55f * std::cos(a), s * 0.38f, s * 0.38f));
      }
      return f;
    }
    default:  // key
      return Union(
          Minus(Ellipse(cx, cy - s * 0.45f, s * 0.5f, s * 0.5f), Ellipse(cx, cy - s * 0.45f, s * 0.22f, s * 0.22f)),
          Union(RoundRect(cx - s * 0.13f, cy - s * 0.05f, s * 0.26f, s * 1.0f, s * 0.05f),
                RoundRect(cx, cy + s * 0.5f, s * 0.42f, s * 0.2f, s * 0.05f)));
  }
}

// One emblem: its shape with a dark outline, a shaded body and a highlight.
void PaintEmblemShape(Canvas& c, int emblem, float cx, float cy, float s, float lit) {
  // The same low four bits pick the colour and the shape, so the two stay matched and the table is
  // never read out of range.
  const Colour base = Shade(Hex(kEmblemColours[emblem & 15]), lit);
  c.Fill(Scale(EmblemShape(emblem, cx + 1.5f, cy + 2.5f, s), 1.0f), Colour{0.1f, 0.04f, 0.0f, 0.35f});
  // A copy 8 percent larger, painted before the body, stays visible round it as the outline.
  // Painted later it would cover the body.
  c.Fill(EmblemShape(emblem, cx, cy, s * 1.08f), Shade(base, -0.6f));
  c.Fill(EmblemShape(emblem, cx, cy, s), VerticalGradient(cy - s, cy + s, Shade(base, 0.35f), Shade(base, -0.25f)));
  // The highlight is an ellipse cut to the emblem's own shape; without the cut it would spill over
  // the face behind.
  c.Fill(Intersect(EmblemShape(emblem, cx, cy, s), Ellipse(cx - s * 0.3f, cy - s * 0.45f, s * 0.55f, s * 0.3f)),
         Colour{1, 1, 1, 0.28f});
}

// The face an emblem sits on: "token" a brass disc, "on" a lit tile, "off" a tile at rest,
// "card" a parchment card, "mark" a faint carving, "halo" a glowing ring.
void PaintEmblem(Canvas& c, const PictureRecipe& r, float ox, float oy, int emblem, const std::string& style) {
  // Sizes follow the shorter side m, so an emblem keeps its proportions in a cell that is not
  // square. "halo", "mark" and "token" finish and return on their own; the rest share the tile
  // drawing at the end.
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const float cx = ox + w * 0.5f, cy = oy + h * 0.5f, m = std::min(w, h);
  if (style == "halo") {
    const Colour glow = ColourAt(r, "glow", "#ffe08a");
    c.Fill(Ellipse(cx, cy, m * 0.5f, m * 0.5f, m * 0.2f), WithAlpha(glow, 0.55f));
    // A ring from 0.4 to 0.47 of m over the softer glow. A halo ignores the emblem number.
    c.Fill(Minus(Ellipse(cx, cy, m * 0.47f, m * 0.47f), Ellipse(cx, cy, m * 0.4f, m * 0.4f)), WithAlpha(glow, 0.95f));
    return;
  }
  if (style == "mark") {
    c.Fill(Ellipse(cx, cy, m * 0.44f, m * 0.44f), Colour{0.2f, 0.1f, 0.03f, 0.28f});
    c.Fill(EmblemShape(emblem, cx, cy, m * 0.24f), Colour{0.25f, 0.12f, 0.04f, 0.45f});
    return;
  }
  if (style == "token") {
    const Colour brass = Hex("#c99a45");
    c.Fill(Ellipse(cx + 2, cy + 4, m * 0.45f, m * 0.45f, 4), Colour{0.1f, 0.04f, 0, 0.45f});
    c.Fill(Ellipse(cx, cy, m * 0.46f, m * 0.46f),
           VerticalGradient(cy - m * 0.46f, cy + m * 0.46f, Shade(brass, 0.4f), Shade(brass, -0.45f)));
    c.Fill(Ellipse(cx, cy, m * 0.38f, m * 0.38f),
           VerticalGradient(cy - m * 0.38f, cy + m * 0.38f, Hex("#5c3016"), Hex("#8a4f28")));
    PaintEmblemShape(c, emblem, cx, cy, m * 0.24f, 0.05f);
    return;
  }
  // Any style that is neither "on" nor "card" is drawn as a tile at rest, including a misspelt
  // one.
  const bool on = style == "on";
  const bool card = style == "card";
  const Colour face = card ? Hex("#fff3d6") : on ? Hex("#ffe7a8") : Hex("#d9c29a");
  const Colour rim = on ? Hex("#f2c35b") : Hex("#9a5a2c");
  const float in = 4, rad = m * 0.14f;
  // The glow comes first and reaches further out than the tile, which covers its middle, so only a
  // border of light remains.
  if (on) c.Fill(RoundRect(ox + 1, oy + 1, w - 2, h - 2, rad + 3, 6), Colour{1.0f, 0.85f, 0.4f, 0.6f});
  c.Fill(RoundRect(ox + in + 1, oy + in + 3, w - 2 * in, h - 2 * in, rad, 3), Colour{0.1f, 0.04f, 0, 0.4f});
  c.Fill(RoundRect(ox + in, oy + in, w - 2 * in, h - 2 * in, rad),
         VerticalGradient(oy, oy + h, Shade(rim, 0.25f), Shade(rim, -0.35f)));
  // The face lies 4 pixels inside the rim, with a corner radius 3 smaller. The noise term is zero
  // at a noise value of 0.5, so it both lightens and darkens the grain.
  c.Fill(RoundRect(ox + in + 4, oy + in + 4, w - 2 * in - 8, h - 2 * in - 8, rad - 3), [=](float x, float y) {
    return Shade(Mix(Shade(face, 0.1f), Shade(face, -0.12f), (y - oy) / h),
                 Noise(x * 0.2f, y * 0.2f, 3) * 0.05f - 0.025f);
  });
  PaintEmblemShape(c, emblem, cx, cy, m * (card ? 0.3f : 0.27f), on ? 0.15f : -0.05f);
  // A translucent veil over the face and its emblem dulls a tile at rest. It has the face's exact
  // rectangle, so the rim keeps its full colour.
  if (!on && !card)
    c.Fill(RoundRect(ox + in + 4, oy + in + 4, w - 2 * in - 8, h - 2 * in - 8, rad - 3),
           Colour{0.55f, 0.45f, 0.3f, 0.3f});
}

// The two paintings the tiles and the puzzle are cut from, in picture coordinates u, v
// (0..1, v down).
Colour Painting(const std::string& scene, float u, float v) {
  // Works out one point at a time: each test that matches overwrites or blends col, so a later
  // line lies on top of an earlier one. Every scene name other than "window" gives the clearing.
  if (scene == "window") {
    // A moth asleep under a lantern, in stained glass: leaded panes over a night sky.
    Colour sky = Mix(Hex("#1d2a5c"), Hex("#4d3a7a"), v);
    const float lx = 0.5f, ly = 0.3f, d = std::hypot(u - lx, (v - ly) * 1.1f);
    // The lantern's light is strongest at its centre, at 0.8 of the mix, and fades to nothing
    // where 2.6 d reaches 1, at a distance of about 0.38.
    sky = Mix(sky, Hex("#ffd27a"), std::clamp(1.0f - d * 2.6f, 0.0f, 1.0f) * 0.8f);
    Colour col = sky;
    // The lantern: a cap, a glowing body.
    if (std::fabs(u - lx) < 0.09f && v > 0.2f && v < 0.4f) col = Mix(Hex("#ffe9a0"), Hex("#f2a93b"), (v - 0.2f) / 0.2f);
    // The cap widens downwards: its half width is 0.084 at v = 0.14 and 0.12 at v = 0.2, where the
    // body takes over.
    if (std::fabs(u - lx) < 0.12f - (0.2f - v) * 0.6f && v > 0.14f && v <= 0.2f) col = Hex("#6b3a1c");
    if (std::fabs(u - lx) < 0.01f && v < 0.14f) col = Hex("#3a2010");
    // The moth: two pairs of wings and a body, below the lantern.
    const float mx = 0.5f, my = 0.66f;
    // Tells whether the point lies in an ellipse with this centre and these radii; it also serves
    // for the wing spots and the body.
    auto wing = [&](float wx, float wy, float rx, float ry) {
      const float a = (u - wx) / rx, b = (v - wy) / ry;
      return a * a + b * b < 1.0f;
    };
    if (wing(mx - 0.16f, my - 0.05f, 0.17f, 0.12f) || wing(mx + 0.16f, my - 0.05f, 0.17f, 0.12f))
      col = Mix(Hex("#c98a52"), Hex("#f1d7a4"), std::clamp(std::fabs(u - mx) * 4.0f, 0.0f, 1.0f));
    if (wing(mx - 0.12f, my + 0.1f, 0.11f, 0.09f) || wing(mx + 0.12f, my + 0.1f, 0.11f, 0.09f)) col = Hex("#ad521d");
    if (wing(mx - 0.17f, my - 0.06f, 0.045f, 0.04f) || wing(mx + 0.17f, my - 0.06f, 0.045f, 0.04f))
      col = Hex("#1d2a5c");
    if (wing(mx, my + 0.02f, 0.025f, 0.13f)) col = Hex("#5c3016");
    // Stars, and the leading between the panes.
    if (Noise(u * 60, v * 60, 9) > 0.93f && v < 0.5f) col = Hex("#fff7e2");
    // Six panes each way: the fraction of u * 6 or v * 6 restarts at each pane, and a fraction
    // under 0.04 is lead. The sine term shifts the lines so that they bend.
    const float pu = std::fmod(u * 6.0f + std::sin(v * 7.0f) * 0.3f, 1.0f),
                pv = std::fmod(v * 6.0f + std::sin(u * 5.0f) * 0.3f, 1.0f);
    // Drawn after everything else in the scene, so the leading runs over the moth and the lantern.
    if (pu < 0.04f || pv < 0.04f) col = Hex("#2a1a10");
    return Shade(col, Noise(u * 30, v * 30, 4) * 0.08f - 0.04f);
  }
  // A forest clearing in autumn: sky, far hills, an oak, and nuts in the grass.
  Colour col = Mix(Hex("#8fc3e8"), Hex("#fde6b0"), v * 1.6f);
  // The horizon stays between 0.37 and 0.53, while the near ground's edge stays between 0.58 and
  // 0.66, so the far hills always show as a band. Changing either wave can break that.
  const float hill = 0.45f + 0.05f * std::sin(u * 9.0f) + 0.03f * std::sin(u * 23.0f);
  if (v > hill) col = Mix(Hex("#9fb85a"), Hex("#6c8f34"), (v - hill) * 3.0f);
  const float near = 0.62f + 0.04f * std::sin(u * 5.0f + 1.0f);
  if (v > near) col = Mix(Hex("#5e8a2a"), Hex("#3d6a1c"), (v - near) * 2.5f);
  // The oak: a trunk and a round crown of autumn leaves.
  if (std::fabs(u - 0.3f) < 0.04f + (v - 0.4f) * 0.05f && v > 0.38f && v < 0.72f) col = Hex("#6b3a1c");
  // Distance scaled by the crown's radii, so 1 is its edge. The crown reaches down to v = 0.48 and
  // hides the top of the trunk, which starts at 0.38.
  const float cd = std::hypot((u - 0.3f) / 0.24f, (v - 0.28f) / 0.2f);
  if (cd < 1.0f) col = Mix(Hex("#e8a23b"), Hex("#b8442f"), std::clamp(Noise(u * 14, v * 14, 2) * 1.2f, 0.0f, 1.0f));
  // The sun and a squirrel-red mushroom.
  if (std::hypot(u - 0.8f, v - 0.16f) < 0.08f) col = Hex("#fff1b0");
  // Only the upper half of the ellipse is kept; the stem begins at the same v = 0.7, so cap and
  // stem meet without a gap.
  if (std::hypot((u - 0.72f) / 0.08f, (v - 0.7f) / 0.05f) < 1.0f && v < 0.7f) col = Hex("#d6453f");
  if (std::fabs(u - 0.72f) < 0.02f && v >= 0.7f && v < 0.78f) col = Hex("#fff3d6");
  // Acorns in the grass.
  for (int k = 0; k < 7; ++k) {
    // Seven acorns spread evenly from u = 0.12 to 0.9, with the sine giving each a different
    // height between 0.72 and 0.88.
    const float ax = 0.12f + k * 0.13f, ay = 0.8f + 0.08f * std::sin(k * 2.3f);
    if (std::hypot((u - ax) / 0.03f, (v - ay) / 0.035f) < 1.0f) col = v < ay - 0.01f ? Hex("#6b3a1c") : Hex("#c98a52");
  }
  return Shade(col, Noise(u * 40, v * 40, 8) * 0.06f - 0.03f);
}

// Paints the whole scene or one piece of it, by mapping the cell onto a part of the painting's
// 0..1 range. As Painting depends only on u and v, neighbouring pieces join up when they share
// scene, columns and rows.
void PaintPainting(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  // At least 1 each, since both are divisors below.
  const int columns = std::max(1, static_cast<int>(Number(r, "columns", 1))),
            rows = std::max(1, static_cast<int>(Number(r, "rows", 1)));
  const int piece = static_cast<int>(Number(r, "piece", -1));
  const std::string scene = Text(r, "scene", "clearing");
  const bool edge = Number(r, "bevel", 0) != 0;
  // Pieces are numbered from 0 along the rows. With 3 columns and 3 rows, piece 7 is column 1, row
  // 2, and covers u from 1/3 to 2/3 and v from 2/3 to 1. A negative piece, the default, means the
  // whole painting.
  const float pc = piece < 0 ? 0 : static_cast<float>(piece % columns),
              pr = piece < 0 ? 0 : static_cast<float>(piece / columns);
  const float su = piece < 0 ? 1.0f : 1.0f / columns, sv = piece < 0 ? 1.0f : 1.0f / rows;
  c.Fill([](float, float) { return 1.0f; },
         [=](float x, float y) {
           const float fx = (x - ox) / w, fy = (y - oy) / h;
           Colour col = Painting(scene, (pc + fx) * su, (pr + fy) * sv);
           if (edge) {
             // A bevel: lit on the top and left, shaded on the bottom and right.
             const float e = std::min({x - ox, y - oy, ox + w - x, oy + h - y});
             // The top and left are tested first, so the corners they share with the shaded sides
             // come out lit.
             if (e < 3.0f) col = Shade(col, (x - ox < 3.0f || y - oy < 3.0f) ? 0.3f : -0.35f);
           }
           return col;
         });
}

// A tile's clickable frame in the check box's frame order: only the rim is drawn.
void PaintTileFrame(Canvas& c, const PictureRecipe& r, float ox, float oy, int cell) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  // Cells 3, 8 and 9 are checked, 1 and 8 hovered, so 8 is both. All other cells get the plain
  // rim, which lets the sheet be filled to its 16 cells.
  const bool checked = cell == 3 || cell == 8 || cell == 9, hover = cell == 1 || cell == 8;
  const Colour rim = checked ? Hex("#ffd34a") : Hex("#8a4f28");
  if (checked || hover)
    c.Fill(RoundRing(ox + 1, oy + 1, w - 2, h - 2, 10, 8), Colour{1.0f, 0.9f, 0.5f, checked ? 0.8f : 0.45f});
  c.Fill(RoundRing(ox + 3, oy + 3, w - 6, h - 6, 8, checked ? 6.0f : 4.0f),
         VerticalGradient(oy, oy + h, Shade(rim, 0.3f), Shade(rim, -0.3f)));
}

// A slate cover stone for a tile's home.
void PaintStone(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour slate = ColourAt(r, "colour", "#7d7468");
  c.Fill(RoundRect(ox + 2, oy + 2, w - 4, h - 4, 9), [=](float x, float y) {
    // Coarse blotches plus fine grain. With both noises at 0.5 the sum is 0.11 + 0.03 - 0.14 = 0,
    // so the stone keeps its base shade on balance.
    const float n = Noise(x * 0.08f, y * 0.08f, 17) * 0.22f + Noise(x * 0.4f, y * 0.4f, 3) * 0.06f - 0.14f;
    return Shade(Mix(Shade(slate, 0.2f), Shade(slate, -0.25f), (y - oy) / h), n);
  });
  c.Fill(RoundRing(ox + 2, oy + 2, w - 4, h - 4, 9, 2.5f), Colour{0.2f, 0.16f, 0.12f, 0.6f});
  // A carved acorn on every stone.
  const float cx = ox + w * 0.5f, cy = oy + h * 0.52f, s = std::min(w, h) * 0.16f;
  c.Fill(Ellipse(cx, cy + s * 0.35f, s * 0.8f, s), Colour{0.25f, 0.2f, 0.15f, 0.5f});
  c.Fill(RoundRect(cx - s, cy - s * 0.8f, s * 2, s * 0.7f, s * 0.3f), Colour{0.25f, 0.2f, 0.15f, 0.6f});
}

// A wooden bar with brass caps; "colour" tints it (the key bar is gilded).
void PaintBar(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour wood = ColourAt(r, "colour", "#9a5a2c"), brass = Hex("#f2c35b");
  // The longer side sets the direction of the grain, the shading and the caps; a square counts as
  // horizontal.
  const bool along_x = w >= h;
  const float rad = std::min(w, h) * 0.3f;
  c.Fill(RoundRect(ox + 4, oy + 7, w - 8, h - 9, rad, 4), Colour{0.08f, 0.03f, 0, 0.5f});
  c.Fill(RoundRect(ox + 3, oy + 3, w - 6, h - 8, rad), [=](float x, float y) {
    // The noise changes slowly along the bar and quickly across it, which stretches it into wood
    // grain.
    const float g = along_x ? Noise(x * 0.02f, y * 0.5f, 23) : Noise(x * 0.5f, y * 0.02f, 23);
    return Shade(Mix(Shade(wood, 0.25f), Shade(wood, -0.3f), along_x ? (y - oy) / h : (x - ox) / w), g * 0.2f - 0.1f);
  });
  c.Fill(RoundRing(ox + 3, oy + 3, w - 6, h - 8, rad, 2), Colour{0.2f, 0.08f, 0.02f, 0.7f});
  for (int k = 0; k < 2; ++k) {
    const float sx = along_x ? (k ? ox + w - 16 : ox + 16) : ox + w * 0.5f;
    // The wood ends 5 pixels above the cell's bottom to leave room for the shadow, so the lower
    // cap of an upright bar sits 20 pixels from the cell's end, against 16 at the top.
    const float sy = along_x ? oy + (h - 5) * 0.5f : (k ? oy + h - 20 : oy + 16);
    c.Fill(Ellipse(sx, sy, 6, 6), VerticalGradient(sy - 6, sy + 6, Shade(brass, 0.5f), Shade(brass, -0.4f)));
    c.Fill(Ellipse(sx - 1.5f, sy - 2, 1.8f, 1.4f), Colour{1, 1, 0.95f, 0.8f});
  }
}

// A wooden shutter of vertical slats.
void PaintShutter(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour wood = ColourAt(r, "colour", "#7a4322");
  c.Fill(RoundRect(ox, oy, w, h, 4), [=](float x, float y) {
    // A slat repeats every 32 pixels: 2 dark pixels for the gap, 2 light ones for the lit edge,
    // then plain wood. A width of 100 has gaps at 0, 32, 64 and 96.
    const float slat = std::fmod(x - ox, 32.0f);
    const float edge = slat < 2.0f ? -0.35f : (slat < 4.0f ? 0.15f : 0.0f);
    return Shade(wood, edge + Noise(x * 0.3f, y * 0.02f, 31) * 0.16f - 0.08f);
  });
  c.Fill(RoundRect(ox, oy + h * 0.45f, w, 12, 3),
         VerticalGradient(oy + h * 0.45f, oy + h * 0.45f + 12, Hex("#c99a45"), Hex("#6b4a1c")));
}

// A round brass button with a turning arrow; "angle" (degrees) points the arrow's middle.
void PaintTurnButton(Canvas& c, const PictureRecipe& r, float ox, float oy, int state) {
  // State 1 is brighter, 2 is pressed, 3 is drained of colour, and 0 is the button at rest.
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const float cx = ox + w * 0.5f, cy = oy + h * 0.5f, m = std::min(w, h) * 0.5f - 3;
  Colour brass = Hex("#d9a548");
  if (state == 1) brass = Shade(brass, 0.2f);
  if (state == 3) brass = Desaturate(brass, 0.8f);
  // Moves the discs and the arrow down together while the shadow stays put, so the button seems to
  // sink.
  const float press = state == 2 ? 2.0f : 0.0f;
  c.Fill(Ellipse(cx + 1, cy + 4, m, m, 4), Colour{0.1f, 0.04f, 0, 0.5f});
  c.Fill(Ellipse(cx, cy + press, m, m), VerticalGradient(cy - m, cy + m, Shade(brass, 0.45f), Shade(brass, -0.45f)));
  c.Fill(Ellipse(cx, cy + press, m * 0.8f, m * 0.8f), VerticalGradient(cy - m, cy + m, Hex("#6b3a1c"), Hex("#9a5a2c")));
  // A clockwise arc with its head.
  const float a0 = Number(r, "angle", 0) * kPi / 180.0f, rr = m * 0.5f;
  std::vector<P> arc;
  for (int k = 0; k <= 16; ++k) {
    const float a = a0 - 1.6f + k * 0.16f;
    arc.push_back({cx + (rr + 5) * std::sin(a), cy + press - (rr + 5) * std::cos(a)});
  }
  // Back along the inner radius in reverse order, so the 34 points form one closed band. In
  // forward order the outline would cross itself.
  for (int k = 16; k >= 0; --k) {
    const float a = a0 - 1.6f + k * 0.16f;
    arc.push_back({cx + (rr - 5) * std::sin(a), cy + press - (rr - 5) * std::cos(a)});
  }
  const float ah = a0 - 1.6f + 16 * 0.16f;
  // The base of the head straddles the arc's end, 12 pixels to each side against the band's 5, and
  // the tip lies 0.55 radians further on.
  std::vector<P> head = {{cx + (rr + 12) * std::sin(ah), cy + press - (rr + 12) * std::cos(ah)},
                         {cx + (rr - 12) * std::sin(ah), cy + press - (rr - 12) * std::cos(ah)},
                         {cx + rr * std::sin(ah + 0.55f), cy + press - rr * std::cos(ah + 0.55f)}};
  const Colour ink = state == 1 ? Hex("#fff1b0") : Hex("#ffe08a");
  c.Fill(Union(Polygon(arc), Polygon(head)), ink);
}

// Where a puzzle piece belongs: the window's leading round its pane, drawn over the placed
// piece as well, with the middle open.
void PaintSlot(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  c.Fill(RoundRing(ox, oy, w, h, 2, 2.0f), Colour{0.16f, 0.12f, 0.1f, 0.95f});
  // A thin pale line over the dark ring gives the lead its sheen, so it has to come second.
  c.Fill(RoundRing(ox + 1.5f, oy + 1.5f, w - 3, h - 3, 2, 0.8f), Colour{0.75f, 0.7f, 0.65f, 0.35f});
}

// The wall behind the puzzle: plaster lit from above, and the board's soft shadow
// ("board" = x y width height in screen pixels).
void PaintWall(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  // The board's default place. sscanf changes only the numbers it manages to read: "300 200" moves
  // the board and leaves its size at 392 by 392.
  float bx = 316, by = 204, bw = 392, bh = 392;
  if (r.element && r.element->Has("board"))
    std::sscanf(r.element->Get("board").c_str(), "%f %f %f %f", &bx, &by, &bw, &bh);
  const Colour top = Hex("#6b5a7a"), bottom = Hex("#2e2438");
  c.Fill([](float, float) { return 1.0f; },
         [=](float x, float y) {
           // The light is 1 at the top middle, 0.5 in the top corners and 0.2 at the bottom
           // middle; it picks the mix between the two wall colours.
           const float light = std::clamp(1.0f - std::hypot((x - ox - w * 0.5f) / w, (y - oy) / h * 0.8f), 0.0f, 1.0f);
           return Shade(Mix(bottom, top, light), Noise(x * 0.03f, y * 0.03f, 41) * 0.08f - 0.04f);
         });
  // Panelling along the bottom.
  c.Fill([=](float, float y) { return std::clamp(y - (oy + h * 0.82f), 0.0f, 1.0f); },
         [=](float x, float y) {
           // A dark joint 3 pixels wide every 128 pixels, with grain on the boards between.
           return Shade(Hex("#4a2c1a"),
                        std::fmod(x - ox, 128.0f) < 3.0f ? -0.3f : Noise(x * 0.02f, y * 0.3f, 5) * 0.1f);
         });
  // The shadow comes last so that it also falls on the panelling. It reaches 20 pixels past the
  // board on the left and 8 above, but 36 on the right and 48 below, as if lit from the upper
  // left.
  c.Fill(RoundRect(ox + bx - 20, oy + by - 8, bw + 56, bh + 56, 30, 36), Colour{0.05f, 0.02f, 0.04f, 0.6f});
}

// A soft shadow under a lifted piece.
void PaintPieceShadow(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  // The 4 pixel margin leaves the soft edge room to fade inside the cell.
  c.Fill(RoundRect(ox + 4, oy + 4, w - 8, h - 8, 4, 6), Colour{0.05f, 0.02f, 0, 0.55f});
}

// A carved frame round the puzzle's board: the middle stays open.
void PaintFrame(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const float band = Number(r, "band", 26);
  const Colour wood = Hex("#8a4f28"), gold = Hex("#f2c35b");
  c.Fill(RoundRing(ox + 2, oy + 2, w - 4, h - 4, 14, band), [=](float x, float y) {
    return Shade(Mix(Shade(wood, 0.25f), Shade(wood, -0.3f), (y - oy) / h),
                 Noise(x * 0.05f, y * 0.05f, 13) * 0.14f - 0.07f);
  });
  // This gilt line follows the band's width: at the default of 26 it starts 22 pixels in from the
  // cell's edge, close to the opening.
  c.Fill(RoundRing(ox + band - 4, oy + band - 4, w - 2 * band + 8, h - 2 * band + 8, 6, 3), Shade(gold, -0.1f));
  c.Fill(RoundRing(ox + 8, oy + 8, w - 16, h - 16, 10, 2), WithAlpha(gold, 0.8f));
}

// The number in each entry is how many cells the painter draws: 4 states for the turning button,
// 16 emblems for the sheet, and 1 where the painter ignores its cell argument.
std::map<std::string, ExtraPainter> Make() {
  std::map<std::string, ExtraPainter> m;
  // Here the recipe names the emblem, while the sheet below takes the cell number as the emblem,
  // so one picture holds all sixteen.
  auto emblem = [](Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
    PaintEmblem(c, r, ox, oy, static_cast<int>(Number(r, "emblem", 0)), Text(r, "style", "off"));
  };
  auto sheet = [](Canvas& c, const PictureRecipe& r, float ox, float oy, int cell) {
    PaintEmblem(c, r, ox, oy, cell, Text(r, "style", "card"));
  };
  m["painting"] = {PaintPainting, 1, {}};
  m["emblem"] = {emblem, 1, {}};
  m["emblem_sheet"] = {sheet, 16, {}};
  m["tile_frame"] = {PaintTileFrame, 16, {}};
  m["stone"] = {PaintStone, 1, {}};
  m["bar"] = {PaintBar, 1, {}};
  m["shutter"] = {PaintShutter, 1, {}};
  m["turn_button"] = {PaintTurnButton, 4, {}};
  m["slot"] = {PaintSlot, 1, {}};
  m["wall"] = {PaintWall, 1, {}};
  m["piece_shadow"] = {PaintPieceShadow, 1, {}};
  m["frame"] = {PaintFrame, 1, {}};
  return m;
}
}  // namespace

const std::map<std::string, ExtraPainter>& MinigamePainters() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const std::map<std::string, ExtraPainter> kPainters = Make();
  return kPainters;
}

}  // namespace content
