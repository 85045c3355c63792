/*
 * Draws the stage backgrounds and the stage rune by stacking fills on a canvas. A fill joins a
 * coverage function, which says how much of a pixel a shape takes, with a colour or a paint
 * function, and later fills cover earlier ones, so the order of calls is the order of depth.
 * Painters take their size and colours from the recipe, in pixels with y growing downwards. The
 * table at the end ties a painter's name to its function and default colours, and Col reads that
 * same table back while painting. Apart from this table nothing is kept between calls; noise seeds
 * are written in the code.
 */
#include "tools/content/location_painters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace content {

namespace {

// The recipe's own value wins; without an element, or without the key, the painter's entry in
// LocationPainters() supplies the colour. A key missing there too gives magenta, which shows up at
// once in the picture. The at() lookup throws if r.painter is not a name in the table.
Colour Col(const PictureRecipe& r, const std::string& key) {
  const auto& defaults = LocationPainters().at(r.painter).colours;
  const std::string fallback = defaults.count(key) ? defaults.at(key) : "#ff00ff";
  Colour c;
  ParseColour(r.element ? r.element->Get(key, fallback) : fallback, c);
  return c;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Coverage below a wavy ridge line: base height, amplitude, frequency and phase.
Canvas::Coverage Below(float base, float amp, float freq, float phase) {
  // The weights 0.7 and 0.3 add up to 1, so the ridge stays within amp of base: base 300 with amp
  // 20 keeps the line between 280 and 320. Painters rely on this when they place things on a
  // ridge. An amp of 0 gives a straight horizontal edge.
  return [=](float x, float y) {
    const float top = base -
                      amp * (std::sin(x * freq + phase) * 0.7f + std::sin(x * freq * 2.3f + phase * 1.9f) * 0.3f);
    // A one-pixel ramp softens the edge: a sample on the line gets 0.5, half a pixel further down
    // 1.
    return Clamp01(y - top + 0.5f);
  };
}

// A colour with a little grain, so large areas do not band.
Canvas::Paint Grain(Colour c, uint32_t seed, float amount = 0.06f) {
  // Subtracting 0.5 centres the noise, so the grain lightens as well as darkens. For noise between
  // 0 and 1 the shade moves by at most amount either way. Layers use different seeds so that their
  // grain does not line up.
  return [=](float x, float y) { return Shade(c, (Noise(x * 0.03f, y * 0.03f, seed) - 0.5f) * amount * 2.0f); };
}

// Distance from the pixel to the nearest point of the segment, less half the width. Clamping t to
// 0..1 holds that point between the ends, which makes the ends round. The two ends must differ,
// because the squared length is the divisor.
Canvas::Coverage Segment(float x0, float y0, float x1, float y1, float width) {
  return [=](float x, float y) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    const float ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
    return EdgeCoverage(std::sqrt(ex * ex + ey * ey) - width * 0.5f);
  };
}

// Small jittered dots on a grid inside the coverage area: flowers, apples, fireflies.
Canvas::Coverage Dots(float cell, float radius, uint32_t seed, Canvas::Coverage area, float chance) {
  // A pixel looks only at the dot of its own grid cell. For noise between 0 and 1 the centre lies
  // 0.2 to 0.8 across the cell, so a radius up to 0.2 of the cell keeps dots whole: 22-pixel cells
  // leave 4.4 pixels, enough for a radius of 2.6. Larger dots can be cut at the cell's border.
  return [=](float x, float y) {
    const float gx = std::floor(x / cell), gy = std::floor(y / cell);
    // One draw for the whole cell decides whether it has a dot, so a higher chance means more
    // dots. The two draws below use the next seeds, which keeps position independent of this
    // choice.
    if (Noise(gx * 7.3f, gy * 3.1f, seed) > chance) return 0.0f;
    const float cx = (gx + 0.2f + 0.6f * Noise(gx, gy, seed + 1)) * cell;
    const float cy = (gy + 0.2f + 0.6f * Noise(gx, gy, seed + 2)) * cell;
    const float d = std::hypot(x - cx, y - cy) - radius;
    // The area is applied per pixel, so a dot on its border is trimmed there rather than dropped.
    return EdgeCoverage(d) * area(x, y);
  };
}

// Covers the whole canvas, so it has to be the first fill of a painter. h is where the gradient
// ends, not where the fill stops: a landscape passes its horizon so that the bottom colour is
// reached there.
void Sky(Canvas& c, const PictureRecipe& r, float h) {
  c.Fill([](float, float) { return 1.0f; }, VerticalGradient(0.0f, h, Col(r, "sky_top"), Col(r, "sky_bottom")));
}

// The wide soft halo goes first; painted after the disc it would tint it.
void Glow(Canvas& c, float x, float y, float radius, Colour colour) {
  c.Fill(Ellipse(x, y, radius * 2.4f, radius * 2.4f, radius * 1.6f), WithAlpha(colour, 0.16f));
  c.Fill(Ellipse(x, y, radius, radius, 1.5f), colour);
}

// Evening over green rolling fields, a windmill on the left rise, flowers in the grass.
void PaintMeadow(Canvas& c, const PictureRecipe& r, float, float, int) {
  // The offsets and the cell index are ignored here, as in the painters below: the picture starts
  // at the canvas origin and the table gives it one cell.
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour far = Col(r, "far"), near = Col(r, "near"), light = Col(r, "light");
  Sky(c, r, h * 0.62f);
  Glow(c, w * 0.55f, h * 0.42f, h * 0.06f, WithAlpha(light, 0.9f));
  // Three ridges from far to near, each covering the lower part of the one before. The far crest
  // stays between 0.47 and 0.53 of the height, which is above the mill's foot at 0.56, so no sky
  // shows under the tower.
  c.Fill(Below(h * 0.50f, h * 0.03f, 0.005f, 0.3f), Grain(far, 11));
  c.Fill(Below(h * 0.60f, h * 0.05f, 0.004f, 2.1f), Grain(Mix(far, near, 0.5f), 12));
  c.Fill(Below(h * 0.74f, h * 0.06f, 0.003f, 4.0f), Grain(near, 13));
  // The mill: a tapering tower, a cap and four sails.
  const float mx = w * 0.12f, base = h * 0.56f, top = h * 0.36f;
  const Colour wood = Shade(near, -0.55f);
  c.Fill(
      [=](float x, float y) {
        if (y < top || y > base) return 0.0f;
        // Half the tower's width grows from 18 pixels at the top to 32 at the base.
        const float half = 18.0f + 14.0f * (y - top) / (base - top);
        return Clamp01(half - std::fabs(x - mx) + 0.5f);
      },
      wood);
  c.Fill(Ellipse(mx, top, 22.0f, 12.0f), Shade(wood, -0.2f));
  // Four sails a quarter turn (1.5708) apart; the start of 0.5 radians tilts the cross. Their 95
  // pixels do not scale with the picture. The light hub is painted afterwards to cover the point
  // where they meet.
  for (int k = 0; k < 4; ++k) {
    const float a = 0.5f + k * 1.5708f;
    c.Fill(Segment(mx, top, mx + std::cos(a) * 95.0f, top + std::sin(a) * 95.0f, 9.0f), WithAlpha(wood, 0.9f));
  }
  c.Fill(Ellipse(mx, top, 6.0f, 6.0f), light);
  // The flowers share the near ridge's frequency and phase, so their upper limit follows its
  // waves. With bases 0.78 and 0.74 and amplitudes 0.05 and 0.06 it stays 0.03 to 0.05 of the
  // height below the crest, and no flower ends up in the air.
  c.Fill(Dots(22.0f, 2.6f, 21, Below(h * 0.78f, h * 0.05f, 0.003f, 4.0f), 0.45f), Colour{1.0f, 0.95f, 0.8f, 0.9f});
  c.Fill(Dots(26.0f, 2.2f, 31, Below(h * 0.80f, h * 0.05f, 0.003f, 4.0f), 0.35f), Colour{0.95f, 0.55f, 0.6f, 0.9f});
}

// Grey-green light between hazel trunks; a canopy above, moss and mushrooms below.
void PaintHazelWood(Canvas& c, const PictureRecipe& r, float, float, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour far = Col(r, "far"), near = Col(r, "near"), light = Col(r, "light");
  Sky(c, r, h);
  // Distant trunks, pale and thin.
  c.Fill(
      [=](float x, float) {
        // Repeats one trunk every 57 pixels. Its middle is at u = 0.5, thus at x = 15.5, 72.5 and
        // so on, and 0.08 of the period makes it about 4.6 pixels to each side. Multiplying by 57
        // again turns the distance into pixels for a one-pixel edge.
        const float u = std::fmod(x + 13.0f, 57.0f) / 57.0f;
        return Clamp01((0.08f - std::fabs(u - 0.5f)) * 57.0f);
      },
      WithAlpha(far, 0.55f));
  // Shafts of light.
  for (int k = 0; k < 3; ++k) {
    const float x0 = w * (0.25f + 0.22f * k);
    c.Fill(
        [=](float x, float y) {
          // The shaft leans, moving 120 pixels to the right from top to bottom, and fades to
          // nothing 40 pixels from its centre. The factor 0.12 keeps it a faint tint.
          const float centre = x0 + (y / h) * 120.0f;
          return Clamp01(1.0f - std::fabs(x - centre) / 40.0f) * 0.12f;
        },
        light);
  }
  // The ground comes after the distant trunks, which run the full height, and hides their feet.
  c.Fill(Below(h * 0.80f, h * 0.03f, 0.006f, 1.0f), Grain(Mix(near, far, 0.3f), 41, 0.1f));
  // Near trunks at the edges, dark, with the canopy over them.
  const float trunks[][2] = {{0.04f, 38.0f}, {0.17f, 26.0f}, {0.93f, 42.0f}, {0.70f, 20.0f}};
  // An entry holds the trunk's place as a fraction of the width and its half width in pixels at
  // the top; it gains 6 pixels towards the bottom.
  for (const auto& t : trunks) {
    const float tx = w * t[0], half = t[1];
    c.Fill([=](float x, float y) { return Clamp01(half + 6.0f * y / h - std::fabs(x - tx) + 0.5f); },
           Grain(Shade(near, -0.45f), 42, 0.12f));
  }
  for (int k = 0; k < 9; ++k) {
    // Nine clumps run from edge to edge. (k * 5) % 3 goes 0, 2, 1 and repeats, so their heights
    // step through 0.02, 0.12 and 0.07 of the picture instead of forming a row.
    const float cx = w * (k / 8.0f), cy = h * (0.02f + 0.05f * ((k * 5) % 3));
    c.Fill(Ellipse(cx, cy, 150.0f, 95.0f, 3.0f), Grain(Shade(near, -0.2f + 0.05f * (k % 3)), 43 + k, 0.12f));
  }
  c.Fill(Dots(
             34.0f, 3.0f, 51, [=](float, float y) { return y < h * 0.3f ? 1.0f : 0.0f; }, 0.3f),
         WithAlpha(light, 0.5f));
  // Mushrooms at the foot of the near trunks.
  const float caps[][2] = {{0.09f, 0.86f}, {0.12f, 0.9f}, {0.86f, 0.88f}, {0.9f, 0.85f}};
  for (const auto& m : caps) {
    const float x = w * m[0], y = h * m[1];
    c.Fill(RoundRect(x - 4.0f, y, 8.0f, 18.0f, 3.0f), Colour{0.95f, 0.9f, 0.8f, 1.0f});
    // Keeping the ellipse's upper half makes the dome. It is cut at y + 2 while the stalk begins
    // at y, so the two overlap and no gap opens between them.
    c.Fill(Intersect(Ellipse(x, y + 2.0f, 17.0f, 12.0f), [=](float, float py) { return py < y + 2.0f ? 1.0f : 0.0f; }),
           Colour{0.78f, 0.2f, 0.15f, 1.0f});
  }
}

// A pale morning over still water: a far tree line, mist, ripples, reeds and lily pads.
void PaintReedMarsh(Canvas& c, const PictureRecipe& r, float, float, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour far = Col(r, "far"), near = Col(r, "near"), light = Col(r, "light");
  Sky(c, r, h * 0.55f);
  c.Fill(Below(h * 0.52f, h * 0.02f, 0.02f, 0.7f), Grain(far, 61, 0.1f));
  const Colour water_top = Mix(Col(r, "sky_bottom"), far, 0.35f), water_deep = Shade(far, -0.35f);
  // The water begins with a hard edge at 0.56 of the height; the mist, centred at 0.55, is painted
  // afterwards and softens it. The depth blend runs over the remaining 0.44, reaching the deep
  // colour at the bottom of the picture.
  c.Fill([=](float, float y) { return y > h * 0.56f ? 1.0f : 0.0f; },
         [=](float x, float y) {
           const float ripple = std::sin(y * 0.35f + std::sin(x * 0.01f) * 3.0f) * 0.5f + 0.5f;
           const Colour base = Mix(water_top, water_deep, Clamp01((y - h * 0.56f) / (h * 0.44f)));
           return Shade(base, (ripple - 0.5f) * 0.05f);
         });
  // Mist over the waterline.
  c.Fill([=](float, float y) { return Clamp01(1.0f - std::fabs(y - h * 0.55f) / (h * 0.08f)) * 0.45f; },
         Colour{1, 1, 1, 1});
  c.Fill(Ellipse(w * 0.3f, h * 0.9f, 40.0f, 12.0f), Shade(near, 0.1f));
  c.Fill(Ellipse(w * 0.62f, h * 0.95f, 55.0f, 14.0f), Shade(near, 0.05f));
  c.Fill(Ellipse(w * 0.45f, h * 0.82f, 30.0f, 9.0f), Shade(near, 0.15f));
  // Reeds along both sides: thin stalks with brown heads.
  auto reeds = [=](float x, float y, bool heads) {
    // One reed stands in every 11-pixel column, and a pixel tests just its own column's reed. The
    // sway of 3 pixels plus the half width of 1.6 stays inside the column's half of 5.5; a wider
    // sway would slice the stalks at the column borders.
    const bool side = x < w * 0.2f || x > w * 0.8f;
    if (!side) return 0.0f;
    const float gx = std::floor(x / 11.0f);
    const float top = h * (0.5f + 0.25f * Noise(gx * 1.7f, 3.0f, 71));
    const float cx = (gx + 0.5f) * 11.0f + std::sin(y * 0.01f + gx) * 3.0f;
    // Stretching x by 2.2 makes the head an upright ellipse, 14 pixels tall and about 6.4 wide to
    // each side of its centre, hanging from the stalk's top.
    if (heads) return EdgeCoverage(std::hypot((x - cx) * 2.2f, y - top - 14.0f) - 14.0f) * 1.0f;
    return y > top ? EdgeCoverage(std::fabs(x - cx) - 1.6f) : 0.0f;
  };
  c.Fill([=](float x, float y) { return reeds(x, y, false); }, Grain(near, 72, 0.15f));
  // The comparison gives 0 or 1 for a whole column, so a reed has its full head or none. The 11
  // here must match the column width used in reeds.
  c.Fill([=](float x, float y) { return reeds(x, y, true) * (Noise(std::floor(x / 11.0f), 1.0f, 73) > 0.5f); },
         Colour{0.42f, 0.26f, 0.14f, 1.0f});
  Glow(c, w * 0.78f, h * 0.2f, h * 0.04f, WithAlpha(light, 0.8f));
}

// Copper ridges at sunset, a winding road and a shepherd's cairn.
void PaintCopperHills(Canvas& c, const PictureRecipe& r, float, float, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour far = Col(r, "far"), near = Col(r, "near"), light = Col(r, "light");
  Sky(c, r, h * 0.6f);
  Glow(c, w * 0.4f, h * 0.48f, h * 0.08f, WithAlpha(light, 0.85f));
  // Ridges from back to front: the base steps from 0.45 to 0.81 of the height, the waves grow
  // taller and longer, and the colour goes from far to near as t runs from 0 to 1.
  for (int row = 0; row < 4; ++row) {
    const float t = row / 3.0f;
    c.Fill(Below(h * (0.45f + 0.12f * row), h * (0.06f + 0.02f * row), 0.007f - 0.0012f * row, 1.3f * row + 0.5f),
           Grain(Mix(far, near, t), 81 + row, 0.08f));
  }
  // The road climbs from the lower left.
  c.Fill(
      [=](float x, float y) {
        if (y < h * 0.62f) return 0.0f;
        // u is 0 where the road begins at 0.62 of the height and 1 at the bottom edge. Half the
        // road's width grows with it from 6 to 46 pixels, which gives the perspective.
        const float u = (y - h * 0.62f) / (h * 0.38f);
        const float centre = w * (0.08f + 0.12f * std::sin(u * 3.0f)) + u * 60.0f;
        const float half = 6.0f + 40.0f * u;
        return Clamp01(half - std::fabs(x - centre) + 0.5f);
      },
      Grain(Shade(far, 0.25f), 85, 0.1f));
  // The cairn on the right ridge.
  const float cx = w * 0.9f, cy = h * 0.6f;
  const float stones[][3] = {{0, 0, 34}, {-6, -26, 26}, {4, -46, 19}, {-2, -62, 13}};
  // An entry is an offset from the cairn's foot and a half width. The stones go from the lowest
  // up, and each overlaps the one below it.
  for (const auto& s : stones)
    c.Fill(Ellipse(cx + s[0], cy + s[1], s[2], s[2] * 0.62f), Grain(Shade(near, 0.25f), 86, 0.2f));
}

// Rows of apple trees under an amber sky, fruit on the boughs and windfalls in the grass.
void PaintAmberOrchard(Canvas& c, const PictureRecipe& r, float, float, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour far = Col(r, "far"), near = Col(r, "near"), light = Col(r, "light");
  Sky(c, r, h * 0.6f);
  Glow(c, w * 0.62f, h * 0.3f, h * 0.07f, WithAlpha(light, 0.9f));
  c.Fill(Below(h * 0.58f, h * 0.015f, 0.01f, 0.2f), Grain(Mix(far, near, 0.4f), 91, 0.08f));
  for (int row = 0; row < 2; ++row) {
    const float scale = row == 0 ? 0.55f : 1.0f, ground = h * (row == 0 ? 0.6f : 0.9f);
    const int count = row == 0 ? 9 : 5;
    const Colour leaves = row == 0 ? Mix(far, near, 0.5f) : near;
    for (int k = 0; k < count; ++k) {
      // The back row spreads nine trees evenly. In the front row tx comes to about 0.02, 0.25,
      // 0.48, 0.70 and 0.93 of the width, so the test below drops the middle three and keeps the
      // outer two.
      const float tx = w * (k + (row == 0 ? 0.5f : 0.1f)) / (count - (row == 0 ? 0.0f : 0.6f));
      if (row == 1 && tx > w * 0.22f && tx < w * 0.78f) continue;  // the board's place stays open
      const float crown = ground - 150.0f * scale;
      c.Fill(RoundRect(tx - 9.0f * scale, crown, 18.0f * scale, ground - crown, 4.0f), Shade(near, -0.5f));
      // Kept in a variable because the apples reuse it as their area, which confines the fruit to
      // the foliage.
      const Canvas::Coverage tree = Ellipse(tx, crown, 85.0f * scale, 65.0f * scale, 2.0f);
      c.Fill(tree, Grain(leaves, 92 + k, 0.15f));
      c.Fill(Dots(18.0f * scale, 4.5f * scale, 93 + k, tree, 0.35f), Colour{0.85f, 0.22f, 0.12f, 1.0f});
    }
  }
  c.Fill(Below(h * 0.92f, h * 0.01f, 0.01f, 1.0f), Grain(Shade(near, -0.1f), 94, 0.1f));
  // Amplitude 0 makes the limit a straight line at 0.94 of the height. The grass strip's edge lies
  // no lower than 0.93, so the windfalls lie in the grass.
  c.Fill(Dots(30.0f, 4.0f, 95, Below(h * 0.94f, 0.0f, 0.0f, 0.0f), 0.3f), Colour{0.8f, 0.3f, 0.12f, 1.0f});
}

// Inside the hall: arched windows between pillars, lanterns on chains, a tiled floor.
void PaintLanternHall(Canvas& c, const PictureRecipe& r, float, float, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour far = Col(r, "far"), near = Col(r, "near"), light = Col(r, "light");
  Sky(c, r, h * 0.78f);
  for (int k = 0; k < 5; ++k) {
    const float cx = w * (0.1f + 0.2f * k), top = h * 0.2f, bottom = h * 0.66f, half = 50.0f;
    auto arch = [=](float x, float y) {
      // A window has three zones: nothing below its bottom, straight sides, and a half circle on
      // top. The circle's radius equals the half width and its centre sits where the sides end, so
      // the outline joins without a step.
      const float dx = std::fabs(x - cx);
      if (y > bottom) return 0.0f;
      if (y > top + half) return Clamp01(half - dx + 0.5f);
      return EdgeCoverage(std::hypot(dx, y - top - half) - half);
    };
    c.Fill(arch, VerticalGradient(top, bottom, Mix(far, light, 0.55f), Mix(far, light, 0.2f)));
    c.Fill(RoundRect(cx + 80.0f, h * 0.08f, 40.0f, h * 0.72f, 4.0f), Grain(Shade(near, 0.2f), 101 + k, 0.1f));
  }
  // The floor's tiles.
  c.Fill([=](float, float y) { return y > h * 0.78f ? 1.0f : 0.0f; },
         [=](float x, float y) {
           // A tile is 64 by 32 pixels, and the parity of column plus row gives the chequered
           // pattern. Truncation works as floor here because the coverage admits just points below
           // the floor's upper edge.
           const bool odd = (static_cast<int>(x / 64.0f) + static_cast<int>((y - h * 0.78f) / 32.0f)) % 2 != 0;
           return Shade(near, odd ? -0.08f : 0.0f);
         });
  // Lanterns hang on chains from the beams.
  const float lanterns[][2] = {{0.05f, 0.3f}, {0.2f, 0.18f}, {0.8f, 0.2f}, {0.95f, 0.32f}};
  for (const auto& l : lanterns) {
    const float lx = w * l[0], ly = h * l[1];
    // Chain, halo, body, cap: the cap comes last and hides the join at ly - 16, where the chain
    // ends and the body starts.
    c.Fill(Segment(lx, 0.0f, lx, ly - 16.0f, 2.0f), Shade(near, -0.3f));
    c.Fill(Ellipse(lx, ly, 80.0f, 80.0f, 60.0f), WithAlpha(light, 0.18f));
    c.Fill(RoundRect(lx - 12.0f, ly - 16.0f, 24.0f, 34.0f, 8.0f),
           VerticalGradient(ly - 16.0f, ly + 18.0f, Shade(light, 0.4f), Shade(light, -0.2f)));
    c.Fill(RoundRect(lx - 15.0f, ly - 20.0f, 30.0f, 6.0f, 2.0f), Shade(near, -0.3f));
  }
}

// A carved stone of the stage runes; "lit" makes its glyph glow amber. "glyph" 0-3 picks
// one of four carvings so that a row of stones does not repeat at once.
void PaintRune(Canvas& c, const PictureRecipe& r, float, float, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour stone = Col(r, "stone"), glow = Col(r, "glow");
  const bool lit = r.element && r.element->Get("lit", "false") == "true";
  // The mask keeps the index within kGlyphs whatever the number: "5" gives 1, "-1" gives 3, and
  // text that is no number gives 0.
  const int glyph = r.element ? std::atoi(r.element->Get("glyph", "0").c_str()) & 3 : 0;
  const float cx = w * 0.5f, cy = h * 0.5f, rad = std::min(w, h) * 0.36f;
  if (lit) c.Fill(Ellipse(cx, cy, rad * 1.38f, rad * 1.38f, rad * 0.5f), WithAlpha(glow, 0.55f));
  c.Fill(Ellipse(cx + 1.5f, cy + 2.0f, rad, rad * 1.08f, 2.0f), Colour{0, 0, 0, 0.35f});
  c.Fill(Ellipse(cx, cy, rad, rad * 1.08f), [=](float x, float y) {
    // Light falls from the upper left: the value rises above 0.5 where x and y lie before the
    // centre and falls below it on the other side.
    const float light = Clamp01(0.5f - ((x - cx) + (y - cy)) / (rad * 3.0f));
    return Shade(stone, (light - 0.5f) * 0.4f + (Noise(x * 0.2f, y * 0.2f, 121) - 0.5f) * 0.15f);
  });
  // With strokes reaching at most about 1.17 units from the centre, this scale keeps them within
  // 0.7 of the stone's radius.
  const float s = rad * 0.6f;
  // Each carving: three strokes in the stone's own units.
  const float kGlyphs[4][3][4] = {{{0, -1, 0, 1}, {0, -0.2f, 0.7f, -0.9f}, {0, 0.3f, -0.7f, -0.4f}},
                                  {{-0.5f, -1, -0.5f, 1}, {-0.5f, -1, 0.6f, -0.3f}, {-0.5f, 0.1f, 0.6f, -0.3f}},
                                  {{0, -1, 0, 1}, {-0.7f, -0.5f, 0.7f, 0.5f}, {-0.7f, 0.5f, 0.7f, -0.5f}},
                                  {{-0.6f, 1, 0, -1}, {0, -1, 0.6f, 1}, {-0.35f, 0.2f, 0.35f, 0.2f}}};
  const Colour carve = lit ? Shade(glow, 0.35f) : Shade(stone, -0.45f);
  for (const auto& k : kGlyphs[glyph]) {
    const float x0 = cx + k[0] * s, y0 = cy + k[1] * s, x1 = cx + k[2] * s, y1 = cy + k[3] * s;
    if (lit) c.Fill(Segment(x0, y0, x1, y1, rad * 0.34f), WithAlpha(glow, 0.45f));
    c.Fill(Segment(x0, y0, x1, y1, rad * 0.14f), carve);
  }
}

}  // namespace

// The table is built on the first call and lives for the rest of the program, so the reference
// stays valid. Its keys are the painter names recipes use. A colour key that a painter passes to
// Col needs its default here, or it comes out magenta when the recipe is silent.
const std::map<std::string, ExtraPainter>& LocationPainters() {
  static const std::map<std::string, ExtraPainter> kPainters = {
      {"location_meadow",
       {PaintMeadow,
        1,
        {{"sky_top", "#5d7fb0"},
         {"sky_bottom", "#ffd99a"},
         {"far", "#9bb872"},
         {"near", "#4f7a3a"},
         {"light", "#fff2c4"}}}},
      {"location_hazel_wood",
       {PaintHazelWood,
        1,
        {{"sky_top", "#5f7a48"},
         {"sky_bottom", "#c9d38a"},
         {"far", "#a6b27c"},
         {"near", "#4a5a2c"},
         {"light", "#fff0b0"}}}},
      {"location_reed_marsh",
       {PaintReedMarsh,
        1,
        {{"sky_top", "#8fb0c4"},
         {"sky_bottom", "#f0e6cc"},
         {"far", "#5f8a82"},
         {"near", "#5a7a3c"},
         {"light", "#fff8e0"}}}},
      {"location_copper_hills",
       {PaintCopperHills,
        1,
        {{"sky_top", "#6a2e1e"},
         {"sky_bottom", "#f4a85e"},
         {"far", "#c8743e"},
         {"near", "#5a2c16"},
         {"light", "#ffe0a0"}}}},
      {"location_amber_orchard",
       {PaintAmberOrchard,
        1,
        {{"sky_top", "#d0782c"},
         {"sky_bottom", "#ffe6a8"},
         {"far", "#9aa04a"},
         {"near", "#4d6026"},
         {"light", "#fff4c8"}}}},
      {"rune", {PaintRune, 1, {{"stone", "#8a7a66"}, {"glow", "#ffc34a"}}}},
      {"location_lantern_hall",
       {PaintLanternHall,
        1,
        {{"sky_top", "#4a2e1c"},
         {"sky_bottom", "#7a5232"},
         {"far", "#2e1e14"},
         {"near", "#8a5a34"},
         {"light", "#f2c35b"}}}},
  };
  return kPainters;
}

}  // namespace content
