/*
 * Draws the journal, the valley map, the place pictures, the small controls and the newspaper, as
 * layers of coverage and paint filled one over another. A painter gets a recipe for size, colours
 * and options, the offset of its cell on the canvas, and the cell's index, which picks the state
 * for buttons and check boxes. Small geometric helpers bound their shapes in boxes, and one scene
 * routine serves both the place cards and the newspaper, which recolour it through a tone
 * function. The table at the end names the painters, their cell counts and their default colours,
 * and Col looks up those defaults during painting.
 */
#include "tools/content/map_painters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <vector>

#include "tools/content/painter_kit.h"

namespace content {

namespace {
using kit::Cover;
using kit::Num;
using kit::Point;
using kit::PolygonDistance;
using kit::SegmentDistance;
using kit::Word;
constexpr float kPi = 3.14159265f;

// A colour set in the recipe wins over the default listed in MapPainters(); a key found in neither
// place becomes magenta. The painter's name must be in the table, since at() throws otherwise.
Colour Col(const PictureRecipe& r, const std::string& key) {
  const auto& defaults = MapPainters().at(r.painter).colours;
  const std::string fallback = defaults.count(key) ? defaults.at(key) : "#ff00ff";
  Colour c;
  ParseColour(r.element ? r.element->Get(key, fallback) : fallback, c);
  return c;
}

Colour Hex(const char* text) {
  Colour c;
  ParseColour(text, c);
  return c;
}

// Coverage limited to a box, so that small shapes on a large canvas stay cheap.
Canvas::Coverage Boxed(Canvas::Coverage a, float x0, float y0, float x1, float y1) {
  // The box must hold the whole shape with its soft edge, or the shape is cut off straight. The
  // helpers below therefore add a margin of 2 pixels or more. Outside the box the inner coverage
  // is not called.
  return [=](float x, float y) { return x < x0 || x > x1 || y < y0 || y > y1 ? 0.0f : a(x, y); };
}

Canvas::Coverage Polygon(std::vector<Point> p) {
  // The bounds start inverted so that the first point sets them. With no points they stay
  // inverted, and the box test then rejects every pixel before the distance is asked for. They are
  // worked out before p is moved into the lambda.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Point& q : p) {
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  }
  return Boxed([p = std::move(p)](float x, float y) { return Cover(PolygonDistance(x, y, p)); }, x0 - 2, y0 - 2, x1 + 2,
               y1 + 2);
}

Canvas::Coverage Line(Point a, Point b, float width) {
  return Boxed([=](float x, float y) { return Cover(SegmentDistance(x, y, a, b) - width * 0.5f); },
               std::min(a.x, b.x) - width - 2, std::min(a.y, b.y) - width - 2, std::max(a.x, b.x) + width + 2,
               std::max(a.y, b.y) + width + 2);
}

Canvas::Coverage Disc(float cx, float cy, float rx, float ry, float soft = 1.0f) {
  return Boxed(Ellipse(cx, cy, rx, ry, soft), cx - rx - soft - 2, cy - ry - soft - 2, cx + rx + soft + 2,
               cy + ry + soft + 2);
}

// A thin circle of radius r.
Canvas::Coverage Ring(float cx, float cy, float r) {
  // A stroke 1.2 pixels wide, centred on the radius. It has no box of its own, so callers wrap it
  // in Boxed.
  return [=](float x, float y) { return Cover(std::fabs(std::hypot(x - cx, y - cy) - r) - 0.6f); };
}

Canvas::Coverage Everywhere() {
  return [](float, float) { return 1.0f; };
}

// Points along a Catmull-Rom curve through the given points.
std::vector<Point> Curve(const std::vector<Point>& p, int steps) {
  std::vector<Point> out;
  // Fewer than two points make no curve and come back unchanged; this also keeps p.back() below
  // from being reached with an empty list.
  if (p.size() < 2) return p;
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    // The curve between p1 and p2 needs a neighbour on either side; at both ends the end point
    // stands in for the missing one.
    const Point p0 = p[i ? i - 1 : 0], p1 = p[i], p2 = p[i + 1], p3 = p[std::min(i + 2, p.size() - 1)];
    for (int s = 0; s < steps; ++s) {
      const float t = static_cast<float>(s) / steps, t2 = t * t, t3 = t2 * t;
      auto f = [&](float a, float b, float c, float d) {
        // At t = 0 this reduces to b, so the curve passes through the given points.
        return 0.5f * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
      };
      out.push_back({f(p0.x, p1.x, p2.x, p3.x), f(p0.y, p1.y, p2.y, p3.y)});
    }
  }
  // t stops short of 1 in each span, so the last point is added by hand. Six points with 24 steps
  // give 5 * 24 + 1 = 121 points.
  out.push_back(p.back());
  return out;
}

// A dashed stroke along a polyline.
void Dashes(Canvas& c, const std::vector<Point>& path, float dash, float gap, float width, Colour colour) {
  // Length already covered, carried from segment to segment so that the pattern runs on round
  // corners. With dash 9 and gap 7, a first segment of 20 draws 0-9 and 16-20; the next one starts
  // at phase 4 and draws the remaining 5 pixels of that dash.
  float along = 0;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const Point a = path[i], b = path[i + 1];
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    // Each turn jumps to the end of the current dash, gap or segment, so dash + gap must be
    // positive. A segment of zero length skips the loop, which also avoids dividing by len.
    for (float s = 0; s < len;) {
      const float phase = std::fmod(along + s, dash + gap);
      if (phase < dash) {
        const float step = std::min(dash - phase, len - s);
        const Point p{a.x + (b.x - a.x) * s / len, a.y + (b.y - a.y) * s / len};
        const Point q{a.x + (b.x - a.x) * (s + step) / len, a.y + (b.y - a.y) * (s + step) / len};
        c.Fill(Line(p, q, width), colour);
        s += step;
      } else {
        s += dash + gap - phase;
      }
    }
    along += len;
  }
}

// Points are separated by white space, with none inside a point: "10,20 30,40" gives two, while
// "10, 20" breaks into two items that each fail to yield a pair and are skipped.
std::vector<Point> ParsePoints(const std::string& text) {
  std::vector<Point> out;
  std::istringstream in(text);
  std::string item;
  while (in >> item) {
    Point p{};
    if (std::sscanf(item.c_str(), "%f,%f", &p.x, &p.y) == 2) out.push_back(p);
  }
  return out;
}

// ---- The journal on the desk ---------------------------------------------------------

void Paper(Canvas& c, float x, float y, float w, float h, Colour paper, Colour paper_dark, float gutter_x,
           uint32_t seed) {
  c.Fill(RoundRect(x, y, w, h, 6), [=](float px, float py) {
    // Two layers of noise: broad blotches, and a finer one that changes quickly across and slowly
    // down, giving upright fibres. It uses seed and seed + 1, so two pages need seeds at least 2
    // apart to differ in both.
    const float fibre = Noise(px * 0.08f, py * 0.08f, seed) * 0.05f + Noise(px * 0.5f, py * 0.04f, seed + 1) * 0.03f;
    const float edge = std::min({px - x, x + w - px, py - y, y + h - py});
    // The shadow fades exponentially from the fold: the shade drops by 0.28 at gutter_x and by
    // about 0.10 at 28 pixels away. gutter_x is a canvas position and may lie on the page's
    // border.
    const float gutter = std::exp(-std::fabs(px - gutter_x) / 28.0f);
    Colour col = Mix(paper, paper_dark, (py - y) / h * 0.5f + std::clamp(1 - edge / 30, 0.0f, 1.0f) * 0.35f);
    col = Shade(col, fibre - 0.04f - gutter * 0.28f);
    return col;
  });
}

// Just the desk follows the recipe's size; the book is laid out in fixed pixels, reaching 976
// across and 752 down from the offset, so a smaller picture cuts it.
void PaintJournal(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour wood = Col(r, "wood"), wood_dark = Col(r, "wood_dark"), leather = Col(r, "leather");
  const Colour gold = Col(r, "gold"), paper = Col(r, "paper"), paper_dark = Col(r, "paper_dark");
  // The desk: planks with their grain, darker towards the corners.
  c.Fill(Everywhere(), [=](float x, float y) {
    // The plank's number shifts the noise, so the grain does not run on from one plank to the
    // next. The first 2 pixels of each 112 form the dark seam.
    const float plank = std::floor((y - oy) / 112.0f);
    const float grain = Noise(x * 0.006f + plank * 7, y * 0.09f, 21) * 0.22f + Noise(x * 0.05f, y * 0.4f, 22) * 0.06f;
    const float seam = std::fmod(y - oy, 112.0f) < 2.0f ? -0.35f : 0.0f;
    const float dx = (x - ox - w * 0.5f) / w, dy = (y - oy - h * 0.5f) / h;
    // Falls off with the square of the distance from the middle: nothing at the centre, -0.45 in a
    // corner.
    const float vignette = -(dx * dx + dy * dy) * 0.9f;
    return Shade(Mix(wood, wood_dark, grain + 0.3f), seam + vignette);
  });
  // The book's shadow and its leather cover with a tooled gold line.
  const float bx = ox + 10, by = oy + 24, bw = 966, bh = 728;
  c.Fill(RoundRect(bx + 6, by + 10, bw, bh, 22, 18), Colour{0.05f, 0.02f, 0.0f, 0.6f});
  c.Fill(RoundRect(bx, by, bw, bh, 18), [=](float x, float y) {
    const float grain = Noise(x * 0.15f, y * 0.15f, 31) * 0.1f - 0.05f;
    return Shade(leather, grain - 0.2f * (y - by) / bh);
  });
  c.Fill(RoundRing(bx + 7, by + 7, bw - 14, bh - 14, 12, 1.6f), WithAlpha(gold, 0.7f));
  // Page edges below the top pages, then the two pages with the gutter between them.
  const float gx = ox + 492;
  // The deepest sheet goes first, so that each nearer one leaves just a 1.6-pixel strip of it in
  // view. Left sheets shift to the left and right ones to the right, both away from the fold.
  for (int k = 3; k >= 1; --k) {
    const float d = static_cast<float>(k) * 1.6f;
    c.Fill(RoundRect(ox + 26 - d, oy + 36 + d, 466, 704, 6), Shade(paper_dark, -0.12f * k));
    c.Fill(RoundRect(ox + 494 + d, oy + 36 + d, 466, 704, 6), Shade(paper_dark, -0.12f * k));
  }
  // The left page ends at gx and the right one starts 2 pixels further on; the dark line drawn
  // next covers the join.
  Paper(c, ox + 26, oy + 36, 466, 704, paper, paper_dark, gx, 41);
  Paper(c, ox + 494, oy + 36, 466, 704, paper, paper_dark, gx, 43);
  c.Fill(Line({gx, oy + 38}, {gx, oy + 738}, 2.0f), Colour{0.25f, 0.12f, 0.04f, 0.5f});
  // The right page is ruled for the diary's lines.
  const Colour rule = Col(r, "rule");
  // Eleven rules, from 336 down to 636 in steps of 30.
  for (float y = oy + 336; y < oy + 640; y += 30)
    c.Fill(Line({ox + 524, y}, {ox + 936, y}, 1.0f), WithAlpha(rule, 0.22f));
  c.Fill(Line({ox + 528, oy + 96}, {ox + 932, oy + 96}, 1.4f), WithAlpha(Col(r, "ink"), 0.35f));
}

// ---- The ink map of the valley -------------------------------------------------------

void PaintMap(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour ink = Col(r, "ink"), water = Col(r, "water");
  std::vector<Point> spots = ParsePoints(Word(r, "spots", ""));
  // The recipe gives the spots within the picture; from here on they are canvas positions, like
  // everything else drawn below.
  for (Point& p : spots) p = {p.x + ox, p.y + oy};
  static const char* const kWashes[] = {"#8fc46a", "#4f8a3a", "#6fa8b8", "#c98a52", "#e0a040", "#e8c060"};
  for (size_t k = 0; k < spots.size(); ++k) {
    const Colour wash = Hex(kWashes[k % 6]);
    const Point s = spots[k];
    c.Fill(Boxed(
               [=](float x, float y) {
                 // Distance in units of a 110 by 80 ellipse, with noise added to fray the rim. The
                 // wash is full up to about 0.82 and gone at 1.15, which is 126.5 pixels across
                 // and 92 down when the noise adds nothing, so the box of 150 by 120 does not cut
                 // it.
                 const float d = std::hypot((x - s.x) / 110.0f, (y - s.y) / 80.0f) +
                                 Noise(x * 0.04f, y * 0.04f, 51) * 0.35f;
                 return std::clamp((1.15f - d) * 3.0f, 0.0f, 1.0f);
               },
               s.x - 150, s.y - 120, s.x + 150, s.y + 120),
           WithAlpha(wash, 0.3f));
  }
  // The river winds down the middle of the valley.
  auto river_x = [=](float y) { return ox + w * 0.5f + std::sin((y - oy) * 0.012f + 0.6f) * w * 0.12f; };
  // Width is measured along x alone: 7 pixels to each side of the winding centre line. The next
  // fill folds the distance a second time to get both banks, 7.5 pixels out, from one expression.
  c.Fill([=](float x, float y) { return Cover(std::fabs(x - river_x(y)) - 7.0f); }, WithAlpha(water, 0.55f));
  c.Fill([=](float x, float y) { return Cover(std::fabs(std::fabs(x - river_x(y)) - 7.5f) - 0.6f); },
         WithAlpha(ink, 0.55f));
  // Tells whether a place is taken by a spot or by the river. The factor 1.3 flattens the zone
  // round a spot: with d = 96 it reaches 96 pixels sideways but about 74 up and down.
  auto near_spot = [&](float x, float y, float d) {
    for (const Point& s : spots)
      if (std::hypot(x - s.x, (y - s.y) * 1.3f) < d) return true;
    return std::fabs(x - river_x(y)) < 22;
  };
  // Little ink trees and hills scattered where nothing else is drawn.
  for (int k = 0; k < 170; ++k) {
    const float x = ox + 24 + Noise(k * 1.37f, 0.5f, 61) * (w - 48) * 1.0f;
    const float y = oy + 30 + Noise(0.5f, k * 1.91f, 62) * (h - 70);
    // The products wrap round inside the margins, which scatters neighbouring k widely; the width
    // must exceed 48 and the height 80. Nothing but k, the size and the offset enters, so no
    // random state is needed.
    const float tx = ox + 24 + std::fmod(x * 7.31f + k * 53.0f, w - 48),
                ty = oy + 40 + std::fmod(y * 3.17f + k * 37.0f, h - 80);
    // A blocked candidate is dropped, not moved, so a map with many spots has fewer than 170
    // signs.
    if (near_spot(tx, ty, 96)) continue;
    if (k % 3 == 0) {
      // A hill: two strokes meeting at the top.
      c.Fill(Line({tx - 11, ty + 6}, {tx, ty - 6}, 1.4f), WithAlpha(ink, 0.55f));
      c.Fill(Line({tx, ty - 6}, {tx + 12, ty + 6}, 1.4f), WithAlpha(ink, 0.55f));
    } else {
      c.Fill(Line({tx, ty + 2}, {tx, ty + 9}, 1.3f), WithAlpha(ink, 0.6f));
      c.Fill(Disc(tx, ty - 2, 5.5f, 5.5f), WithAlpha(Hex("#6f9a48"), 0.45f));
      c.Fill(Boxed(Ring(tx, ty - 2, 5.5f), tx - 8, ty - 10, tx + 8, ty + 6), WithAlpha(ink, 0.6f));
    }
  }
  // The trail from place to place.
  if (spots.size() >= 2) Dashes(c, Curve(spots, 24), 9, 7, 2.6f, WithAlpha(ink, 0.85f));
  // Painted after the trail, which passes through the spots, so the marks sit on top of the
  // dashes.
  for (const Point& s : spots) c.Fill(Disc(s.x, s.y, 6, 6), WithAlpha(ink, 0.8f));
  // A compass rose in the upper left corner.
  const float cx = ox + 62, cy = oy + 64;
  for (int k = 0; k < 4; ++k) {
    const float a = k * kPi * 0.5f;
    // An angle of 0 points up, because y grows downwards and the cosine is subtracted; k = 1 then
    // points right. Each point of the rose is two triangles sharing the line from tip to centre,
    // one in ink and one in the accent, to look faceted.
    const Point tip{cx + std::sin(a) * 34, cy - std::cos(a) * 34};
    const Point l{cx + std::sin(a - kPi / 2) * 7, cy - std::cos(a - kPi / 2) * 7};
    const Point rr{cx + std::sin(a + kPi / 2) * 7, cy - std::cos(a + kPi / 2) * 7};
    c.Fill(Polygon({tip, l, {cx, cy}}), WithAlpha(ink, 0.85f));
    c.Fill(Polygon({tip, rr, {cx, cy}}), WithAlpha(Col(r, "accent"), 0.8f));
  }
  c.Fill(Boxed(Ring(cx, cy, 20.0f), cx - 24, cy - 24, cx + 24, cy + 24), WithAlpha(ink, 0.7f));
  // A double frame round the map.
  c.Fill(RoundRing(ox + 4, oy + 4, w - 8, h - 8, 8, 1.6f), WithAlpha(ink, 0.7f));
  c.Fill(RoundRing(ox + 10, oy + 10, w - 20, h - 20, 5, 0.9f), WithAlpha(ink, 0.5f));
}

// ---- The six places ------------------------------------------------------------------

using Tone = std::function<Colour(Colour)>;

// A small picture of a place in the box, each colour passed through tone.
void Scene(Canvas& c, float x, float y, float w, float h, int scene, const Tone& tone) {
  // Every colour of a scene has to go through tone, or the greyed, sketched and printed versions
  // would show it in full colour. Only shapes wrapped in box are clipped to the picture; polygons,
  // lines and discs handed straight to fill are not.
  auto fill = [&](const Canvas::Coverage& cov, const char* hex) { c.Fill(cov, tone(Hex(hex))); };
  auto box = [&](Canvas::Coverage cov) { return Boxed(std::move(cov), x, y, x + w, y + h); };
  static const char* const kSkyTop[] = {"#9fd0f0", "#b8d8a8", "#c8dce0", "#f0a060", "#f4c070", "#2c3468"};
  static const char* const kSkyBottom[] = {"#fff2cc", "#eef4d8", "#eef0e0", "#ffe0a0", "#fff0c0", "#8a5a8a"};
  // scene indexes both sky tables without a test, so callers clamp it to 0..5 first.
  c.Fill(box(Everywhere()), [=](float, float py) {
    return tone(Mix(Hex(kSkyTop[scene]), Hex(kSkyBottom[scene]), (py - y) / (h * 0.7f)));
  });
  // base and amp are fractions of the box's height and freq is radians over its whole width, so a
  // hill keeps its form at any size. Base 0.72 with amp 0.08 puts the crest between 0.64 and 0.80
  // of the height.
  auto hill = [&](float base, float amp, float freq, float phase, const char* hex) {
    fill(box([=](float px, float py) {
           const float top = y + h * base - amp * h * std::sin((px - x) / w * freq + phase);
           return std::clamp(py - top + 0.5f, 0.0f, 1.0f);
         }),
         hex);
  };
  switch (scene) {
    case 0: {  // The meadow and its windmill.
      hill(0.72f, 0.08f, 3.0f, 0.5f, "#8cc45a");
      hill(0.86f, 0.05f, 5.0f, 1.5f, "#6aa83e");
      const float mx = x + w * 0.68f, my = y + h * 0.62f;
      fill(Polygon({{mx - 9, my + 14}, {mx + 9, my + 14}, {mx + 5, my - 16}, {mx - 5, my - 16}}), "#f4e6c8");
      fill(Polygon({{mx - 7, my - 16}, {mx + 7, my - 16}, {mx, my - 24}}), "#b0502c");
      // The sails start at 45 degrees and meet at the top of the tower; they are painted after the
      // roof so that they stand in front of it.
      for (int k = 0; k < 4; ++k) {
        const float a = kPi * 0.25f + k * kPi * 0.5f;
        fill(Line({mx, my - 16}, {mx + std::cos(a) * 24, my - 16 + std::sin(a) * 24}, 4.5f), "#8a5a34");
      }
      // Fourteen dots run across from 0.08 to about 0.93 of the width, stepping through three
      // heights so they do not form a line.
      for (int k = 0; k < 14; ++k)
        fill(Disc(x + w * (0.08f + 0.065f * k), y + h * (0.9f - 0.05f * (k % 3)), 1.8f, 1.8f), "#ffffff");
      break;
    }
    case 1: {  // The hazel wood.
      hill(0.8f, 0.04f, 2.0f, 0.0f, "#5a8a3a");
      for (int k = 0; k < 6; ++k) {
        const float tx = x + w * (0.1f + 0.16f * k), ty = y + h * (0.5f + 0.06f * (k % 2));
        fill(Line({tx, ty}, {tx, ty + h * 0.32f}, 4.0f), "#6a4424");
        fill(Disc(tx, ty - 4, w * 0.1f, h * 0.2f), k % 2 ? "#3f7a32" : "#4f8f3a");
        fill(Disc(tx - 4, ty - 10, w * 0.05f, h * 0.08f), "#7ab04a");
      }
      // The path starts as a point at three quarters of the height and widens to 0.1 of the height
      // on either side at the bottom. Above its start the subtracted half width is negative, so
      // the distance stays positive and nothing is drawn.
      fill(box([=](float px, float py) {
             return Cover(std::fabs(px - (x + w * 0.5f + (py - y - h) * 0.3f)) - (py - y - h * 0.75f) * 0.4f);
           }),
           "#d8b880");
      break;
    }
    case 2: {  // The marsh: still water, reeds and a lantern.
      fill(box([=](float, float py) { return std::clamp(py - (y + h * 0.62f), 0.0f, 1.0f); }), "#6fa0b0");
      for (int k = 0; k < 5; ++k)
        fill(Line({x + w * 0.1f, y + h * (0.7f + 0.06f * k)}, {x + w * 0.9f, y + h * (0.7f + 0.06f * k)}, 0.8f),
             "#c8e4ec");
      for (int k = 0; k < 18; ++k) {
        // The lean cycles through -3, 0 and 3 pixels and moves the reed's tip alone.
        const float rx = x + w * (0.04f + 0.055f * k), lean = (k % 3 - 1) * 3.0f;
        fill(Line({rx, y + h * 0.8f}, {rx + lean, y + h * (0.42f + 0.04f * (k % 4))}, 1.6f), "#5a7a34");
        // Reeds 1, 5, 9, 13 and 17 get a head. Its position repeats the formula of the stalk's
        // tip, so the two must change together.
        if (k % 4 == 1) fill(Disc(rx + lean, y + h * (0.42f + 0.04f * (k % 4)), 2.0f, 5.0f), "#7a4a24");
      }
      const float lx = x + w * 0.66f, ly = y + h * 0.42f;
      fill(Disc(lx, ly, 16, 16, 10), "#ffe08a80");
      fill(Disc(lx, ly, 4.5f, 6, 1), "#ffcc40");
      break;
    }
    case 3: {  // The copper hills with a cairn.
      hill(0.55f, 0.12f, 2.5f, 0.3f, "#d88a48");
      hill(0.7f, 0.1f, 3.5f, 2.0f, "#b06a34");
      hill(0.85f, 0.06f, 5.0f, 1.0f, "#8a4a24");
      const float cx = x + w * 0.3f, cy = y + h * 0.52f;
      // Three stones, 7 pixels apart upwards, with half widths of 9, 7 and 5.
      for (int k = 0; k < 3; ++k) fill(Disc(cx, cy - k * 7.0f, 9.0f - k * 2, 4.0f), "#8a8078");
      fill(Disc(x + w * 0.78f, y + h * 0.22f, 10, 10), "#fff0c0");
      break;
    }
    case 4: {  // The orchard: rows of apple trees.
      hill(0.78f, 0.03f, 2.0f, 0.0f, "#a8b84a");
      // The rear row is painted first. The front row is shifted by half the spacing, so its trees
      // stand in the gaps behind.
      for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 5; ++k) {
          const float tx = x + w * (0.1f + 0.2f * k + 0.1f * row), ty = y + h * (0.45f + 0.22f * row);
          fill(Line({tx, ty}, {tx, ty + h * 0.2f}, 3.0f), "#6a4424");
          fill(Disc(tx, ty - 3, w * 0.075f, h * 0.12f), "#5f8f34");
          // Three apples 5 pixels apart, the middle one 4 pixels lower.
          for (int a = 0; a < 3; ++a) fill(Disc(tx - 5 + a * 5.0f, ty - 3 + (a % 2) * 4.0f, 2.0f, 2.0f), "#d8402a");
        }
      break;
    }
    default: {  // The lantern hall at night.
      // Wrapping the multiples of k scatters twelve stars over the full width but within the upper
      // 0.4 of the height, leaving the hill and the lower wall free.
      for (int k = 0; k < 12; ++k)
        fill(Disc(x + w * std::fmod(0.13f * k * 7.1f, 1.0f), y + h * std::fmod(0.09f * k * 3.3f, 0.4f), 1.2f, 1.2f),
             "#fff8d0");
      hill(0.86f, 0.02f, 2.0f, 0.0f, "#2a2440");
      const float hx = x + w * 0.5f, hy = y + h * 0.48f;
      fill(Polygon({{hx - w * 0.3f, hy},
                    {hx + w * 0.3f, hy},
                    {hx + w * 0.3f, hy + h * 0.4f},
                    {hx - w * 0.3f, hy + h * 0.4f}}),
           "#5a4a5a");
      // The roof is painted over the wall and reaches 1 pixel below its top, so no line of sky
      // shows between them.
      fill(Polygon({{hx - w * 0.36f, hy + 1}, {hx, hy - h * 0.28f}, {hx + w * 0.36f, hy + 1}}), "#3a2a3a");
      for (int k = 0; k < 4; ++k)
        fill(RoundRect(hx - w * 0.24f + k * w * 0.13f, hy + h * 0.1f, w * 0.07f, h * 0.14f, 3), "#ffcc50");
      for (int k = 0; k < 5; ++k) {
        const float lx = x + w * (0.12f + 0.19f * k), ly = y + h * (0.3f + 0.05f * (k % 2));
        fill(Disc(lx, ly, 9, 9, 6), "#ffd06080");
        fill(Disc(lx, ly, 3, 4), "#ffc040");
      }
      break;
    }
  }
}

// The check box's frame order: unchecked normal, hover, pressed (0-2), checked normal (3),
// unchecked disabled (6), checked hover (8, also a checked box while disabled), checked
// pressed (9).
struct CheckCell {
  // False leaves the cell empty; the other two fields then have no effect.
  bool drawn;
  int state;  // 0 normal, 1 hover, 2 pressed, 3 disabled
  bool checked;
};
// Also the cell count given for "location" in MapPainters(), so the table and the picture's cells
// stay in step. Cells 4, 5 and 7 are the empty ones.
constexpr int kCheckCells = 10;
constexpr CheckCell kCheck[kCheckCells] = {{true, 0, false},  {true, 1, false},  {true, 2, false}, {true, 0, true},
                                           {false, 0, false}, {false, 0, false}, {true, 3, false}, {false, 0, false},
                                           {true, 1, true},   {true, 2, true}};

// A place: a photograph with a cream border (style "card", a place played), or a pencil
// sketch on thin paper (style "sketch", the place to go next). Hovered it glows, checked it
// wears a gilded frame.
void PaintLocation(Canvas& c, const PictureRecipe& r, float ox, float oy, int cell) {
  // The index is tested before the table is read; an unused cell leaves the canvas untouched.
  if (cell < 0 || cell >= kCheckCells || !kCheck[cell].drawn) return;
  const CheckCell look = kCheck[cell];
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const int scene = std::clamp(static_cast<int>(Num(r, "scene", 0)), 0, 5);
  const bool sketch = Word(r, "style", "card") == "sketch";
  const Colour gold = Col(r, "gold"), glow = Col(r, "glow"), ink = Col(r, "ink");
  // The 7-pixel margin leaves room for the glow, which starts 5 pixels outside the print. A
  // pressed print sinks by 2, and bh is 2 shorter to match: 7 + 2 + (h - 16) = h - 7, so the lower
  // margin survives.
  const float m = 7, sink = look.state == 2 ? 2.0f : 0.0f;
  const float x = ox + m, y = oy + m + sink, bw = w - 2 * m, bh = h - 2 * m - 2;
  // Painted first, as a rim showing from behind the print. Checked takes precedence over hover, so
  // a checked and hovered place glows gold.
  if (look.state == 1 || look.checked)
    c.Fill(RoundRect(x - 5, y - 5, bw + 10, bh + 10, 8, 6), WithAlpha(look.checked ? gold : glow, 0.85f));
  const bool grey = look.state == 3;
  if (!sketch) {
    // A pressed print lies flat and casts no shadow.
    if (look.state != 2) c.Fill(RoundRect(x + 2, y + 4, bw, bh, 4, 4), Colour{0.1f, 0.04f, 0, 0.45f});
    c.Fill(RoundRect(x, y, bw, bh, 4), look.checked ? Shade(gold, 0.2f) : Hex("#fffaf0"));
    // Tone leaves the colours alone except in the disabled state, where the whole scene is greyed
    // and lightened by the same rule.
    const Tone tone = [=](Colour k) { return grey ? Shade(Desaturate(k, 0.8f), 0.15f) : k; };
    Scene(c, x + 5, y + 5, bw - 10, bh - 10, scene, tone);
    c.Fill(RoundRing(x + 5, y + 5, bw - 10, bh - 10, 1, 1.0f), Colour{0.2f, 0.1f, 0.04f, 0.5f});
    // A gloss over the print.
    c.Fill(Intersect(RoundRect(x + 5, y + 5, bw - 10, bh - 10, 1),
                     [=](float px, float py) { return (px - x) + (py - y) * 1.6f < bw * 0.55f ? 0.12f : 0.0f; }),
           Colour{1, 1, 1, 1});
    if (look.checked) c.Fill(RoundRing(x, y, bw, bh, 4, 2.5f), Shade(gold, -0.3f));
  } else {
    c.Fill(RoundRect(x, y, bw, bh, 4), Colour{1.0f, 0.97f, 0.88f, 0.55f});
    const Colour sepia = grey ? Hex("#8a8078") : ink;
    const Tone tone = [=](Colour k) {
      // Brightness from weights that add up to 1, used to blend from sepia to paper. The factor
      // 0.9 leaves a tenth of sepia in pure white. The source's alpha is carried on, so soft glows
      // in a scene stay translucent.
      const float lum = 0.3f * k.r + 0.59f * k.g + 0.11f * k.b;
      return WithAlpha(Mix(sepia, Hex("#f6ead0"), lum * 0.9f), 0.8f * k.a);
    };
    Scene(c, x + 6, y + 6, bw - 12, bh - 12, scene, tone);
    // Pencil hatching over the sketch.
    c.Fill(Intersect(RoundRect(x + 6, y + 6, bw - 12, bh - 12, 1),
                     [=](float px, float py) { return std::fmod(px + py + 400.0f, 6.0f) < 1.0f ? 0.18f : 0.0f; }),
           sepia);
    // The first corner is repeated at the end because Dashes draws open lines; without it the left
    // side would be missing.
    std::vector<Point> frame = {
        {x + 3, y + 3}, {x + bw - 3, y + 3}, {x + bw - 3, y + bh - 3}, {x + 3, y + bh - 3}, {x + 3, y + 3}};
    Dashes(c, frame, 7, 5, 1.6f, WithAlpha(sepia, 0.9f));
    if (look.checked) c.Fill(RoundRing(x, y, bw, bh, 4, 2.0f), Shade(gold, -0.2f));
  }
  // Last, so that it darkens border and picture alike.
  if (look.state == 2) c.Fill(RoundRect(x, y, bw, bh, 4), Colour{0.1f, 0.04f, 0, 0.12f});
}

// ---- Bookmarks, arrows, the newspaper's fold -----------------------------------------

// A silk ribbon tab sticking out of the book's edge, its end cut in a swallowtail: the four
// button states (normal, hover, pressed, disabled).
void PaintTab(Canvas& c, const PictureRecipe& r, float ox, float oy, int state) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  Colour base = Col(r, "colour");
  // The states change the base colour alone; the gradient and the stitching below are derived from
  // it and follow.
  if (state == 1) base = Shade(base, 0.18f);
  if (state == 2) base = Shade(base, -0.15f);
  if (state == 3) base = Shade(Desaturate(base, 0.85f), 0.3f);
  // The cut is a fifth of the width but at most 10 pixels: a tab 40 wide gets 8, one 120 wide gets
  // 10.
  const float y0 = oy + 4, y1 = oy + h - 6, notch = std::min(10.0f, w * 0.2f);
  std::vector<Point> shape = {
      {ox, y0}, {ox + w - 2, y0}, {ox + w - 2 - notch, (y0 + y1) * 0.5f}, {ox + w - 2, y1}, {ox, y1}};
  std::vector<Point> shadow = shape;
  for (Point& p : shadow) p = {p.x + 1, p.y + 3};
  c.Fill(Polygon(shadow), Colour{0.1f, 0.04f, 0, state == 3 ? 0.2f : 0.4f});
  c.Fill(Polygon(shape),
         [=](float, float y) { return Mix(Shade(base, 0.25f), Shade(base, -0.25f), (y - y0) / (y1 - y0)); });
  // Stitching and a sheen along the silk.
  Dashes(c, {{ox + 2, y0 + 4}, {ox + w - 6 - notch, y0 + 4}}, 4, 3, 1.0f, WithAlpha(Shade(base, 0.55f), 0.8f));
  Dashes(c, {{ox + 2, y1 - 4}, {ox + w - 6 - notch, y1 - 4}}, 4, 3, 1.0f, WithAlpha(Shade(base, 0.55f), 0.8f));
  if (state == 1) c.Fill(Polygon(shape), WithAlpha(Col(r, "glow"), 0.2f));
}

// An arrow pointing at `angle` degrees (0 right, clockwise), solid with a light rim or in ink.
void PaintArrow(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const float a = Num(r, "angle", 0) * kPi / 180.0f, cx = ox + w * 0.5f, cy = oy + h * 0.5f;
  // The farthest corner, at the tail, lies about 1.03 L from the centre, or 0.455 of the smaller
  // side, so the arrow fits its picture at any angle.
  const float L = std::min(w, h) * 0.44f;
  const Colour colour = Col(r, "colour");
  auto rot = [&](float u, float v) {
    // Turns a point of the unrotated arrow, u along it and v across. As y grows downwards, a
    // positive angle turns clockwise on the screen.
    return Point{cx + u * std::cos(a) - v * std::sin(a), cy + u * std::sin(a) + v * std::cos(a)};
  };
  std::vector<Point> arrow = {
      rot(L, 0),          rot(0.1f * L, -0.62f * L), rot(0.1f * L, -0.26f * L), rot(-L, -0.26f * L),
      rot(-L, 0.26f * L), rot(0.1f * L, 0.26f * L),  rot(0.1f * L, 0.62f * L)};
  // The ink style is one flat shape and leaves before the shadow and the rim are drawn.
  if (Word(r, "style", "solid") == "ink") {
    c.Fill(Polygon(arrow), WithAlpha(colour, 0.8f));
    return;
  }
  std::vector<Point> shadow = arrow;
  for (Point& p : shadow) p = {p.x + 1.5f, p.y + 2.5f};
  c.Fill(Polygon(shadow), Colour{0.1f, 0.03f, 0, 0.4f});
  // The full arrow in a darker shade, then the same outline shrunk to 0.86 about the centre: what
  // stays visible of the first is the rim.
  c.Fill(Polygon(arrow), Shade(colour, -0.45f));
  std::vector<Point> inner = arrow;
  for (Point& p : inner) p = {cx + (p.x - cx) * 0.86f, cy + (p.y - cy) * 0.86f};
  c.Fill(Polygon(inner), VerticalGradient(cy - L, cy + L, Shade(colour, 0.3f), Shade(colour, -0.1f)));
}

// A folded newspaper lying on the desk, as a button's four states.
void PaintFoldedPaper(Canvas& c, const PictureRecipe& r, float ox, float oy, int state) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const float sink = state == 2 ? 2.0f : 0.0f;
  Colour paper = Col(r, "paper");
  if (state == 3) paper = Desaturate(paper, 0.8f);
  const Colour ink = Col(r, "ink");
  const float cx = ox + w * 0.5f, cy = oy + h * 0.5f + sink, tilt = -0.08f;
  auto rot = [&](float u, float v) {
    // Everything on the sheet goes through this turn of -0.08 radians, about 4.6 degrees
    // counter-clockwise, so the print stays parallel to the paper's edges.
    return Point{cx + u * std::cos(tilt) - v * std::sin(tilt), cy + u * std::sin(tilt) + v * std::cos(tilt)};
  };
  const float hw = w * 0.42f, hh = h * 0.38f;
  std::vector<Point> sheet = {rot(-hw, -hh), rot(hw, -hh), rot(hw, hh), rot(-hw, hh)};
  if (state == 1)
    c.Fill(Polygon({rot(-hw - 6, -hh - 6), rot(hw + 6, -hh - 6), rot(hw + 6, hh + 6), rot(-hw - 6, hh + 6)}),
           WithAlpha(Col(r, "glow"), 0.6f));
  std::vector<Point> shadow = sheet;
  for (Point& p : shadow) p = {p.x + 3, p.y + 5};
  // The shadow is left out while pressed, which together with the 2-pixel sink makes the paper
  // look pushed down.
  if (state != 2) c.Fill(Polygon(shadow), Colour{0.05f, 0.02f, 0, 0.4f});
  c.Fill(Polygon(sheet), [=](float x, float) { return Shade(paper, x > cx ? -0.08f : 0.02f); });
  c.Fill(Line(rot(0, -hh), rot(0, hh), 1.2f), WithAlpha(ink, 0.35f));
  // The masthead and the columns of small print.
  c.Fill(Polygon({rot(-hw + 6, -hh + 5), rot(hw - 6, -hh + 5), rot(hw - 6, -hh + 14), rot(-hw + 6, -hh + 14)}),
         WithAlpha(ink, 0.8f));
  for (int col = 0; col < 2; ++col)
    for (int k = 0; k < 6; ++k) {
      // The left column runs from the left edge to 5 pixels before the fold, the right one from 5
      // pixels after it. The lines share the height left under the masthead in six steps.
      const float u0 = col ? 5.0f : -hw + 7, u1 = col ? hw - 7 : -5.0f, v = -hh + 22 + k * (2 * hh - 28) / 6;
      const float len = (u1 - u0) * (0.7f + 0.3f * Noise(k * 1.3f, col * 2.1f, 71));
      c.Fill(Line(rot(u0, v), rot(u0 + len, v), 2.0f), WithAlpha(ink, 0.35f));
    }
  // A grey veil over sheet and print marks the disabled state.
  if (state == 3) c.Fill(Polygon(sheet), Colour{0.5f, 0.5f, 0.5f, 0.25f});
}

// ---- The level pictures ----------------------------------------------------------------

// A board pencilled on a card: every played cell of the level as a small square, keys,
// ice and stones marked, in the level's own layout. `cells` holds "x,y[,marks]" in the
// level's pixels (y up); the sketch is fitted into the card.
void PaintBoard(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour card = Col(r, "card"), ink = Col(r, "ink"), tint = Col(r, "colour");
  c.Fill(RoundRect(ox + 4, oy + 6, w - 8, h - 8, 5, 4), Colour{0.1f, 0.04f, 0, 0.4f});
  c.Fill(RoundRect(ox + 3, oy + 3, w - 8, h - 8, 5), [=](float x, float y) {
    return Shade(Mix(card, tint, 0.12f), Noise(x * 0.1f, y * 0.1f, 81) * 0.05f - 0.03f);
  });
  c.Fill(RoundRing(ox + 9, oy + 9, w - 20, h - 20, 3, 1.0f), WithAlpha(ink, 0.4f));
  struct Cell {
    float x, y;
    std::string marks;
  };
  std::vector<Cell> cells;
  std::istringstream in(Word(r, "cells", ""));
  std::string item;
  while (in >> item) {
    Cell cell{};
    char marks[16] = {};
    // An item such as "62,-124,ik" gives three fields and "62,-124" two; with fewer it is skipped.
    // The limit of 15 leaves room for the closing zero in marks.
    const int got = std::sscanf(item.c_str(), "%f,%f,%15s", &cell.x, &cell.y, marks);
    if (got < 2) continue;
    cell.marks = got == 3 ? marks : "";
    cells.push_back(cell);
  }
  // Without cells the card stays blank; the bounds and the scale below need at least one.
  if (cells.empty()) return;
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Cell& k : cells) {
    x0 = std::min(x0, k.x), x1 = std::max(x1, k.x), y0 = std::min(y0, k.y), y1 = std::max(y1, k.y);
  }
  // The nearest neighbour distance gives the drawing's cell size.
  float pitch = 1e9f;
  for (size_t i = 0; i < cells.size(); ++i)
    for (size_t j = i + 1; j < cells.size(); ++j)
      pitch = std::min(pitch, std::hypot(cells[i].x - cells[j].x, cells[i].y - cells[j].y));
  // A single cell has no neighbour to measure, so the level source's default pitch is taken.
  if (pitch > 1e8f) pitch = 62;
  const float area_w = w - 36, area_h = h - 36;
  // Cells reach half a pitch beyond the outermost centres, hence the added pitch. Three columns 62
  // apart span 124 + 62 = 186, which at w = 222 gives 186 / 186 = 1. Taking the smaller of the two
  // ratios keeps the layout's proportions.
  const float scale = std::min(area_w / (x1 - x0 + pitch), area_h / (y1 - y0 + pitch));
  const float cx = ox + w * 0.5f - 1, cy = oy + h * 0.5f - 1;
  // 0.42 of the pitch to each side leaves a gap of 0.16 between neighbouring squares.
  const float half = pitch * scale * 0.42f;
  for (const Cell& k : cells) {
    // Centres the bounds on the card and turns y over, since the level counts it upwards and the
    // canvas downwards.
    const float px = cx + (k.x - (x0 + x1) * 0.5f) * scale, py = cy - (k.y - (y0 + y1) * 0.5f) * scale;
    Colour fill = Mix(Hex("#fffaf0"), tint, 0.35f);
    // With several marks the last test that matches decides the colour: 't' beats 's', which beats
    // 'i'. The goal disc is drawn separately and can sit on any of them.
    if (k.marks.find('i') != std::string::npos) fill = Hex("#cfeaf6");
    if (k.marks.find('s') != std::string::npos) fill = Hex("#9a948c");
    if (k.marks.find('t') != std::string::npos) fill = Hex("#c8a070");
    auto square = Boxed(RoundRect(px - half, py - half, 2 * half, 2 * half, half * 0.35f), px - half - 2, py - half - 2,
                        px + half + 2, py + half + 2);
    c.Fill(square, fill);
    c.Fill(Boxed(RoundRing(px - half, py - half, 2 * half, 2 * half, half * 0.35f, 1.1f), px - half - 2, py - half - 2,
                 px + half + 2, py + half + 2),
           WithAlpha(ink, 0.75f));
    if (k.marks.find('k') != std::string::npos || k.marks.find('d') != std::string::npos)
      c.Fill(Disc(px, py, half * 0.45f, half * 0.45f), Hex("#e8a820"));
  }
}

// ---- The newspaper -------------------------------------------------------------------

// A newspaper page: the masthead's rules, a picture of the place in the news and columns of
// small print round the article the layout sets.
void PaintNewspaper(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour paper = Col(r, "paper"), ink = Col(r, "ink");
  c.Fill(RoundRect(ox + 8, oy + 12, w - 14, h - 14, 3, 10), Colour{0.05f, 0.02f, 0, 0.5f});
  c.Fill(RoundRect(ox + 4, oy + 4, w - 14, h - 14, 3), [=](float x, float y) {
    const float age = Noise(x * 0.01f, y * 0.01f, 91) * 0.1f + Noise(x * 0.2f, y * 0.2f, 92) * 0.03f;
    // Distance to the nearest side of the picture; within 40 pixels of it the paper yellows, up to
    // half of the darker tone.
    const float edge = std::min({x - ox, ox + w - x, y - oy, oy + h - y});
    return Shade(Mix(paper, Hex("#d8c8a0"), std::clamp(1 - edge / 40, 0.0f, 1.0f) * 0.5f), -age);
  });
  const float l = ox + 26, rgt = ox + w - 36;
  for (float y : {oy + 24.0f, oy + 96.0f}) {
    c.Fill(Line({l, y}, {rgt, y}, 2.2f), ink);
    c.Fill(Line({l, y + 5}, {rgt, y + 5}, 0.8f), ink);
  }
  c.Fill(Line({l, oy + 190}, {rgt, oy + 190}, 1.0f), WithAlpha(ink, 0.8f));
  // The picture in the news, and three columns of small print below it.
  const float px = l, py = oy + 204, pw = (rgt - l) * 0.5f - 10, ph = 220;
  c.Fill(RoundRect(px, py, pw, ph, 2), Hex("#f4ecd8"));
  const int scene = std::clamp(static_cast<int>(Num(r, "scene", 0)), 0, 5);
  // Prints the scene in one ink: brightness blends from ink to the picture's paper colour, so
  // white turns into bare paper.
  Scene(c, px + 6, py + 6, pw - 12, ph - 12, scene, [=](Colour k) {
    const float lum = 0.3f * k.r + 0.59f * k.g + 0.11f * k.b;
    return WithAlpha(Mix(ink, Hex("#f4ecd8"), lum), k.a);
  });
  c.Fill(RoundRing(px, py, pw, ph, 2, 1.2f), ink);
  // Three columns with two gaps of 20 pixels; the dividing lines stand in the middle of the gaps.
  const float col_w = (rgt - l - 40) / 3.0f;
  for (int col = 0; col < 3; ++col) {
    const float x0 = l + col * (col_w + 20);
    if (col) c.Fill(Line({x0 - 10, oy + 450}, {x0 - 10, oy + h - 40}, 0.8f), WithAlpha(ink, 0.6f));
    // Lines of print every 11 pixels down to 44 above the bottom, so a page 500 pixels high or
    // less gets none.
    for (float y = oy + 456; y < oy + h - 44; y += 11) {
      const float len = col_w * (0.75f + 0.25f * Noise(y * 0.7f, col * 3.1f, 93));
      // Now and then the noise cuts a line to 0.4 of its length, like the end of a paragraph.
      const bool short_line = Noise(y * 0.37f, col * 1.7f, 94) > 0.86f;
      c.Fill(Line({x0, y}, {x0 + (short_line ? len * 0.4f : len), y}, 2.6f), WithAlpha(ink, 0.32f));
    }
  }
}
}  // namespace

// Built on the first call and kept, so the returned reference stays valid. The number beside a
// painter is its count of cells: 4 for those with button states, kCheckCells for the check box. A
// new colour key used through Col belongs in its painter's list here, or the fallback magenta
// appears.
const std::map<std::string, ExtraPainter>& MapPainters() {
  static const std::map<std::string, ExtraPainter> kPainters = {
      {"journal",
       {PaintJournal,
        1,
        {{"wood", "#7a4422"},
         {"wood_dark", "#3a1c0a"},
         {"leather", "#6b2a18"},
         {"gold", "#f2c35b"},
         {"paper", "#fff7e2"},
         {"paper_dark", "#f1d7a4"},
         {"rule", "#5a6a8a"},
         {"ink", "#4a2a14"}}}},
      {"map", {PaintMap, 1, {{"ink", "#4a2a14"}, {"water", "#7fb0d0"}, {"accent", "#c8582c"}}}},
      {"location", {PaintLocation, kCheckCells, {{"gold", "#f2c35b"}, {"glow", "#ffe08a"}, {"ink", "#5a3418"}}}},
      {"tab", {PaintTab, 4, {{"colour", "#c8582c"}, {"glow", "#ffe08a"}}}},
      {"arrow", {PaintArrow, 1, {{"colour", "#d83a1e"}}}},
      {"folded_paper", {PaintFoldedPaper, 4, {{"paper", "#f4eedc"}, {"ink", "#2a2420"}, {"glow", "#ffe08a"}}}},
      {"board_sketch", {PaintBoard, 1, {{"card", "#fffaf0"}, {"ink", "#4a2a14"}, {"colour", "#8fc46a"}}}},
      {"newspaper", {PaintNewspaper, 1, {{"paper", "#f2ead6"}, {"ink", "#2a2420"}}}},
  };
  return kPainters;
}

}  // namespace content
