/*
 * Draws the small pictures of a game panel by formula: clock parts, medals, flask and liquid,
 * totems, tick boxes, coins, keys, plaques and a trough. PanelPainters maps a painter's name to
 * its function, a cell count and default colours. A painter takes its size from the recipe, its
 * top left corner from (ox, oy) and its colours from Col, which reads the defaults back out of
 * that same map. It then layers fills from back to front, shadow first and highlight late, so the
 * order of the Fill calls is part of the picture. Shapes are coverage functions built on signed
 * distances; max joins two of them, and paints give a colour per pixel.
 */
#include "tools/content/panel_painters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/content/painter_kit.h"

namespace content {

namespace {
using kit::Cover;
using kit::Num;
using kit::Word;
constexpr float kPi = 3.14159265f;

// This type and the distance functions below are the ones that unqualified names mean here, since
// only Cover, Num and Word are taken from kit. Importing kit's SegmentDistance as well would make
// calls with braced points such as {x, y} ambiguous, because the braces fit either Point.
struct Point {
  float x, y;
};

// Looks a colour up in three steps: the picture's own attribute, then the painter's default, then
// magenta, which makes a key missing from both easy to spot. The at() call throws if r.painter is
// not a key of PanelPainters, so these painters must run under their registered names.
Colour Col(const PictureRecipe& r, const std::string& key) {
  const auto& defaults = PanelPainters().at(r.painter).colours;
  const std::string fallback = defaults.count(key) ? defaults.at(key) : "#ff00ff";
  Colour c;
  ParseColour(r.element ? r.element->Get(key, fallback) : fallback, c);
  return c;
}

// Projects the pixel onto the line through a and b, holds the foot of the projection between the
// two ends, and measures from there. Holding it at the ends is what gives strokes their round
// caps.
float SegmentDistance(float px, float py, Point a, Point b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  // For a = (0, 0), b = (10, 0) and the pixel (13, 4), the projection is 130 / 100 = 1.3, held to
  // 1, so the distance is taken from b: sqrt(9 + 16) = 5. When both ends coincide the length is
  // zero and t stays 0, which avoids the division and measures from a.
  const float t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
  const float ex = px - (a.x + t * dx), ey = py - (a.y + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

// Signed distance to a closed polygon (negative inside, even-odd rule).
float PolygonDistance(float px, float py, const std::vector<Point>& p) {
  float d = 1e9f;
  bool inside = false;
  // j trails i by one and starts at the last vertex, so the closing edge is measured too. With no
  // points the loop never runs, the wrapped value of j is not used, and the result stays 1e9,
  // which Cover turns into nothing drawn.
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    d = std::min(d, SegmentDistance(px, py, p[j], p[i]));
    // Counts the edges crossed by a ray going right from the pixel. The first test takes only
    // edges that straddle py, so a horizontal edge never reaches the division by its zero height,
    // and a corner exactly at py is not counted twice. In a square from 0 to 10, the pixel (5, 5)
    // crosses only the right edge, flips once and gives -5.
    if ((p[i].y > py) != (p[j].y > py) && px < (p[j].x - p[i].x) * (py - p[i].y) / (p[j].y - p[i].y) + p[i].x)
      inside = !inside;
  }
  return inside ? -d : d;
}

// The points move into the returned function, which therefore owns them and does not depend on the
// caller's vector. Winding does not matter under the even-odd rule, so callers may mirror a shape
// without reordering its corners.
Canvas::Coverage Polygon(std::vector<Point> p) {
  return [p = std::move(p)](float x, float y) { return Cover(PolygonDistance(x, y, p)); };
}

// A pixel counts only where it is both within the outer circle and beyond the inner one, hence the
// min. With outer 10 and inner 8.5, a pixel at 9 is fully covered and one at exactly 10 is half
// covered.
Canvas::Coverage Ring(float cx, float cy, float outer, float inner) {
  return [=](float x, float y) {
    const float d = std::hypot(x - cx, y - cy);
    return std::min(Cover(d - outer), Cover(inner - d));
  };
}

// The stroke is twice half_width thick, and its round ends reach half_width past a and b, which
// matters when fitting it between other shapes.
Canvas::Coverage Stroke(Point a, Point b, float half_width) {
  return [=](float x, float y) { return Cover(SegmentDistance(x, y, a, b) - half_width); };
}

// A star of `points` points around (cx, cy).
std::vector<Point> Star(float cx, float cy, float outer, float inner, int points, float turn = 0) {
  std::vector<Point> p;
  // Even steps use the outer radius and odd ones the inner, so five points give ten vertices, 36
  // degrees apart. With turn 0 the first tip points straight up, because y grows downwards and the
  // cosine is subtracted; a positive turn, in radians, rotates the star clockwise.
  for (int k = 0; k < points * 2; ++k) {
    const float a = turn + kPi * k / points;
    const float r = k % 2 ? inner : outer;
    p.push_back({cx + r * std::sin(a), cy - r * std::cos(a)});
  }
  return p;
}

// The angle clockwise from twelve o'clock, 0..1 of a turn.
float Turn(float dx, float dy) {
  // The swapped arguments put zero at the top and make the angle grow clockwise: straight right
  // (1, 0) gives a quarter, 0.25. The left half comes out negative and is lifted by one turn
  // below, so straight left goes from -0.25 to 0.75.
  float a = std::atan2(dx, -dy) / (2 * kPi);
  return a < 0 ? a + 1 : a;
}

// The distance is divided by radius without a limit, so callers choose a radius that reaches past
// the area they fill.
Canvas::Paint Radial(float cx, float cy, float radius, Colour centre, Colour edge) {
  return [=](float x, float y) { return Mix(centre, edge, std::hypot(x - cx, y - cy) / radius); };
}

// A glossy sphere-lit disc: a gradient from the upper left, a rim, a highlight.
void Gem(Canvas& c, float cx, float cy, float r, Colour base) {
  c.Fill(Ellipse(cx + 1, cy + 2, r, r, 2.5f), Colour{0.1f, 0.04f, 0, 0.45f});
  c.Fill(Ellipse(cx, cy, r, r), [=](float x, float y) {
    // The light sits up and to the left, about 0.53 r from the centre. The farthest point of the
    // disc is then about 1.53 r away, and dividing by 1.6 r keeps the mix just under 1 at the
    // lower right.
    const float t = std::hypot(x - (cx - r * 0.35f), y - (cy - r * 0.4f)) / (r * 1.6f);
    return Mix(Shade(base, 0.35f), Shade(base, -0.45f), t);
  });
  c.Fill(Ring(cx, cy, r, r - 1.5f), WithAlpha(Shade(base, -0.6f), 0.8f));
  c.Fill(Ellipse(cx - r * 0.3f, cy - r * 0.4f, r * 0.38f, r * 0.24f, 1.5f), Colour{1, 1, 1, 0.55f});
}

// ---- The clock ----------------------------------------------------------------------
void PaintClockFace(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  // Four pixels stay free round the rim. For a 128 by 128 picture R is 60 and the dial radius D
  // below is 50, so the coloured band runs from radius 47 in to 37 and the hour marks start at 34.
  const float cx = ox + w * 0.5f, cy = oy + h * 0.5f, R = std::min(w, h) * 0.5f - 4;
  const Colour brass = Col(r, "brass"), dial = Col(r, "dial"), dial_dark = Col(r, "dial_dark");
  const Colour ink = Col(r, "ink");
  c.Fill(Ellipse(cx + 1, cy + 4, R + 1, R + 1, 6), Colour{0.1f, 0.04f, 0, 0.5f});
  c.Fill(Ellipse(cx, cy, R, R), VerticalGradient(cy - R, cy + R, Shade(brass, 0.45f), Shade(brass, -0.45f)));
  c.Fill(Ring(cx, cy, R - 3, R - 4.5f), Colour{1, 0.95f, 0.75f, 0.5f});
  const float D = R - 10;
  c.Fill(Ellipse(cx, cy, D + 1.5f, D + 1.5f), WithAlpha(Shade(brass, -0.6f), 0.9f));
  c.Fill(Ellipse(cx, cy, D, D), Radial(cx, cy - D * 0.3f, D * 1.5f, dial, dial_dark));
  // The medal arcs round the dial: gold, silver and bronze time, then the alarm's red.
  const Colour arcs[4] = {Col(r, "gold"), Col(r, "silver"), Col(r, "bronze"), Col(r, "late")};
  // These are the upper ends of the arcs as fractions of a turn, not their lengths. A pixel at 0.4
  // is past 1/3 but not past 1/2, so it takes index 1, silver. The loop stops at index 3, so a
  // value of exactly 1 still picks a valid colour. The dividing lines drawn afterwards repeat
  // these fractions and must change with them.
  const float limits[4] = {1.0f / 3, 1.0f / 2, 2.0f / 3, 1.0f};
  c.Fill(Ring(cx, cy, D - 3, D - 13), [=](float x, float y) {
    const float t = Turn(x - cx, y - cy);
    int k = 0;
    while (k < 3 && t >= limits[k]) ++k;
    // Runs from 0.25 at the top of the dial to -0.25 at its bottom, so the band follows the same
    // light from above as the rim.
    const float light = 0.25f - 0.5f * (y - (cy - D)) / (2 * D);
    return Shade(arcs[k], light);
  });
  // Thin dark lines between the arcs.
  for (float t : {0.0f, 1.0f / 3, 1.0f / 2, 2.0f / 3}) {
    const float a = 2 * kPi * t;
    // Each line reaches one pixel beyond the band on both sides, from D - 14 to D - 2 against D -
    // 13 to D - 3, so it cuts the whole width of the band.
    c.Fill(Stroke({cx + (D - 14) * std::sin(a), cy - (D - 14) * std::cos(a)},
                  {cx + (D - 2) * std::sin(a), cy - (D - 2) * std::cos(a)}, 0.9f),
           WithAlpha(ink, 0.8f));
  }
  for (int k = 0; k < 12; ++k) {
    const float a = 2 * kPi * k / 12;
    // Every third mark, at twelve, three, six and nine, is 11 pixels long instead of 6 and also
    // thicker. Both kinds share the outer end r1, three pixels inside the coloured band.
    const float r0 = D - (k % 3 == 0 ? 27 : 22), r1 = D - 16;
    c.Fill(Stroke({cx + r0 * std::sin(a), cy - r0 * std::cos(a)}, {cx + r1 * std::sin(a), cy - r1 * std::cos(a)},
                  k % 3 == 0 ? 1.8f : 1.0f),
           ink);
  }
  // Glass over the dial.
  c.Fill(Intersect(Ellipse(cx, cy, D, D), Ellipse(cx - D * 0.25f, cy - D * 0.55f, D * 0.8f, D * 0.45f, 8)),
         Colour{1, 1, 1, 0.22f});
}

// The hand is drawn pointing straight up. The `pivot` attribute counts pixels down from the
// picture's top and defaults to 12 above the bottom; it places both the widest part of the needle
// and the cap.
void PaintClockHand(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const float cx = ox + w * 0.5f, tip = oy + 3, pivot = oy + Num(r, "pivot", h - 12), tail = oy + h - 3;
  const Colour ink = Col(r, "colour"), brass = Col(r, "brass");
  // Builds the outline from the tip, out to its widest just above the pivot and in again to a
  // blunt tail. dx shifts the whole outline sideways, so the shadow and the needle share one
  // shape.
  auto needle = [=](float dx) {
    return std::vector<Point>{{cx + dx, tip},
                              {cx + 4.5f + dx, pivot - 6},
                              {cx + 2.5f + dx, tail},
                              {cx - 2.5f + dx, tail},
                              {cx - 4.5f + dx, pivot - 6}};
  };
  // The outline is built once and kept in the function instead of being rebuilt for each pixel.
  // Sampling at y - 2 moves the shadow two pixels down, the dx of 1.5 moves it right, and taking
  // 0.5 off the distance makes it half a pixel fatter than the needle.
  c.Fill([n = needle(1.5f)](float x, float y) { return Cover(PolygonDistance(x, y - 2, n) - 0.5f) * 0.45f; },
         Colour{0.08f, 0.03f, 0, 1});
  c.Fill(Polygon(needle(0)), [=](float x, float) { return x < cx ? Shade(ink, 0.25f) : ink; });
  c.Fill(Ellipse(cx, pivot, 6.5f, 6.5f),
         VerticalGradient(pivot - 6, pivot + 6, Shade(brass, 0.5f), Shade(brass, -0.4f)));
  c.Fill(Ellipse(cx, pivot, 2.2f, 2.2f), WithAlpha(ink, 0.9f));
}

// The time used, darkened: the pie over it grows with the clock's sweep.
void PaintClockShade(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  // The default inset of 14 equals the clock face's 4 pixel margin plus the 10 pixels of its rim,
  // so in a picture of the same size the shade covers exactly the dial. Changing one of these
  // numbers means changing the other.
  const float cx = ox + w * 0.5f, cy = oy + h * 0.5f, R = std::min(w, h) * 0.5f - Num(r, "inset", 14);
  c.Fill(Ellipse(cx, cy, R, R), Col(r, "colour"));
}

void PaintMedal(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour metal = Col(r, "colour"), ribbon = Col(r, "ribbon");
  // The disc sits at the bottom with 3 pixels below it, and its radius is held by both width and
  // height. At 64 by 96 the limits are 29 and 32.64, so R is 29 and cy is 64, leaving the space
  // above for the ribbon.
  const float cx = ox + w * 0.5f, R = std::min(w * 0.5f - 3, h * 0.34f), cy = oy + h - R - 3;
  // The ribbon: two straps meeting behind the medal.
  for (float side : {-1.0f, 1.0f}) {
    // side mirrors one strap into the other. The lower ends cross the middle and stop at the
    // disc's centre height, so the disc has to be painted after them to hide those ends.
    c.Fill(Polygon({{cx + side * R * 0.95f, oy + 2},
                    {cx + side * R * 0.25f, oy + 2},
                    {cx - side * R * 0.2f, cy},
                    {cx + side * R * 0.45f, cy}}),
           [=](float x, float) { return Shade(ribbon, side * (x - cx) > R * 0.5f ? -0.2f : 0.05f); });
  }
  Gem(c, cx, cy, R, metal);
  c.Fill(Ring(cx, cy, R * 0.72f, R * 0.62f), WithAlpha(Shade(metal, -0.35f), 0.7f));
  c.Fill(Polygon(Star(cx, cy, R * 0.5f, R * 0.22f, 5)), Shade(metal, 0.3f));
  // An inner radius of zero makes the ring a disc. Its paint is fully transparent down to the
  // centre line, then darkens to 0.35 at 0.35 R below it, which shades only the lower half of the
  // star.
  c.Fill(Ring(cx, cy, R * 0.5f, R * 0.0f),
         [=](float, float y) { return WithAlpha(Shade(metal, -0.3f), std::clamp((y - cy) / R, 0.0f, 0.35f)); });
}

// A soft glow: a disc, or with `ring` a halo round that fraction of the radius.
void PaintGlow(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const float cx = ox + w * 0.5f, cy = oy + h * 0.5f, R = std::min(w, h) * 0.5f;
  const float ring = Num(r, "ring", 0), width = Num(r, "spread", 0.25f);
  const Colour colour = Col(r, "colour");
  // The coverage is 1 over the whole picture and the shape comes only from the alpha of the paint.
  // That alpha must therefore reach zero by d = 1, the circle that touches the nearest sides, or
  // the square corners would show.
  c.Fill([](float, float) { return 1.0f; },
         [=](float x, float y) {
           const float d = std::hypot(x - cx, y - cy) / R;
           float a = 0;
           if (ring > 0) {
             // A bell curve centred on the ring, with `spread` as its width, which must not be
             // zero here. With ring 0.7 and spread 0.25, a pixel at 0.95 has t = 1 and keeps about
             // 8 percent of the strength; from 1 outwards it is cut to nothing.
             const float t = (d - ring) / width;
             a = d < 1 ? std::exp(-t * t * 2.5f) : 0.0f;
           } else {
             a = std::clamp(1 - d, 0.0f, 1.0f);
             // Smooths the straight falloff so that it levels out at both the middle and the rim
             // and shows no edge: 0.5 stays 0.5, while 0.25 drops to about 0.16.
             a = a * a * (3 - 2 * a);
           }
           return WithAlpha(colour, a * colour.a);
         });
}

// ---- The mana flask -----------------------------------------------------------------
// The flask's body is a pill from `shoulder` to the bottom with 6 pixels of margin at the
// sides and the bottom; the glass is 4 pixels thick, and the liquid pictures fill its
// inside exactly (their rectangles are that inside).
struct Vial {
  // Two rectangles in canvas coordinates, the body in the b fields and the neck in the n fields,
  // each as left, top, width and height.
  float bx, by, bw, bh, nx, ny, nw, nh;
};
// Both parts of the flask take their geometry from here, which keeps back and front aligned. At
// 100 by 200 from the origin, the default shoulder is 44, the body is 88 by 150 at (6, 44), and
// the neck is 38 wide at (31, 14). The order matters, since bh, nx and nh use fields set before
// them.
Vial VialOf(const PictureRecipe& r, float ox, float oy) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  Vial v;
  v.bx = ox + 6;
  v.by = oy + Num(r, "shoulder", h * 0.22f);
  v.bw = w - 12;
  v.bh = oy + h - 6 - v.by;
  v.nw = w * 0.38f;
  v.nx = ox + (w - v.nw) * 0.5f;
  v.ny = oy + h * 0.07f;
  // The neck runs on into the body by 0.3 of the body's width. The body's top is round, so a neck
  // that ended at the shoulder would leave gaps on both sides of the curve.
  v.nh = v.by - v.ny + v.bw * 0.3f;
  return v;
}

void PaintFlask(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const Vial v = VialOf(r, ox, oy);
  // Only the word \"front\" selects the glass outline, marks and cork; any other value, or none,
  // draws the dark back with its shadow.
  const bool front = Word(r, "part", "back") == "front";
  const Colour glass = Col(r, "glass"), cork = Col(r, "cork");
  auto body = RoundRect(v.bx, v.by, v.bw, v.bh, v.bw * 0.5f);
  auto neck = RoundRect(v.nx, v.ny, v.nw, v.nh, 5);
  // Taking the larger coverage joins body and neck into one silhouette. Filling them one after the
  // other would blend the translucent glass twice where they overlap and leave a darker patch.
  auto vial = [=](float x, float y) { return std::max(body(x, y), neck(x, y)); };
  if (!front) {
    c.Fill(RoundRect(v.bx + 3, v.by + 6, v.bw, v.bh, v.bw * 0.5f, 8), Colour{0.08f, 0.03f, 0, 0.45f});
    c.Fill(vial, [=](float x, float) {
      const float t = std::fabs(x - (v.bx + v.bw * 0.5f)) / (v.bw * 0.5f);
      return WithAlpha(Mix(Shade(glass, -0.55f), Shade(glass, -0.75f), t), 0.82f);
    });
    return;
  }
  // The glass's outline, a long highlight on the left, a short one on the right, the cork.
  c.Fill(RoundRing(v.bx, v.by, v.bw, v.bh, v.bw * 0.5f, 3.5f), WithAlpha(Shade(glass, 0.25f), 0.75f));
  // The outline of the neck is cut off two pixels below the shoulder, otherwise its lower edge
  // would show as a line across the body.
  c.Fill(Intersect(RoundRing(v.nx, v.ny, v.nw, v.nh, 5, 3), [=](float, float y) { return y < v.by + 2 ? 1.0f : 0.0f; }),
         WithAlpha(Shade(glass, 0.25f), 0.75f));
  c.Fill(RoundRect(v.bx + 8, v.by + v.bw * 0.3f, 6, v.bh - v.bw * 0.6f, 3, 2), Colour{1, 1, 1, 0.45f});
  c.Fill(RoundRect(v.bx + v.bw - 13, v.by + v.bh * 0.62f, 4, v.bh * 0.18f, 2, 2), Colour{1, 1, 1, 0.3f});
  c.Fill(RoundRect(v.nx + 5, v.ny + 8, 3, v.nh - 14, 1.5f, 1.5f), Colour{1, 1, 1, 0.4f});
  // Gold marks on the glass at every fifth of the inside: a totem charges at each.
  const int marks = static_cast<int>(Num(r, "marks", 0));
  for (int k = 1; k < marks; ++k) {
    // `marks` is the number of equal parts, so one line fewer is drawn and values of 0 or 1 draw
    // none. Heights count up from the inside's bottom, 4 pixels of glass being left out at each
    // end. With 5 marks and a body 150 high, the inside is 142 and the first line lies 28.4 above
    // its bottom.
    const float y = v.by + v.bh - 4 - (v.bh - 8) * static_cast<float>(k) / static_cast<float>(marks);
    c.Fill(Stroke({v.bx + v.bw - 15, y}, {v.bx + v.bw - 5, y}, 1.1f), WithAlpha(Col(r, "gold"), 0.9f));
  }
  // The cork is 3 pixels wider than the neck on each side, starts 10 above it and reaches 8 down
  // over it. It is painted after the neck's outline so that it covers the open top; the gold band
  // then hides the cork's lower edge.
  const float kx = v.nx - 3, ky = v.ny - 10, kw = v.nw + 6, kh = 18;
  c.Fill(RoundRect(kx, ky + 2, kw, kh, 4, 3), Colour{0.1f, 0.04f, 0, 0.4f});
  c.Fill(RoundRect(kx, ky, kw, kh, 4), [=](float x, float y) {
    return Shade(Mix(Shade(cork, 0.2f), Shade(cork, -0.3f), (y - ky) / kh),
                 Noise(x * 0.5f, y * 0.5f, 9) * 0.15f - 0.07f);
  });
  c.Fill(RoundRect(kx - 2, ky + kh - 4, kw + 4, 6, 3),
         VerticalGradient(ky + kh - 4, ky + kh + 2, Col(r, "gold"), Shade(Col(r, "gold"), -0.4f)));
}

// The liquid fills its whole picture: a pill, glowing in the middle.
void PaintLiquid(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour top = Col(r, "colour"), deep = Col(r, "deep");
  // No margin is left here, unlike in the other pictures, because the rectangle itself is the
  // liquid.
  c.Fill(RoundRect(ox, oy, w, h, w * 0.5f), [=](float x, float y) {
    const float side = std::fabs(x - (ox + w * 0.5f)) / (w * 0.5f);
    const float swirl = Noise(x * 0.08f, y * 0.05f, 21) * 0.12f - 0.06f;
    // Depth adds up to 0.8 towards the bottom, and the sides add up to 0.35 more. Squaring the
    // side term keeps the middle clear: halfway down, the mix is 0.4 at the centre line and 0.75
    // at the wall.
    return Shade(Mix(Shade(top, 0.1f), deep, (y - oy) / h * 0.8f + side * side * 0.35f), swirl);
  });
  c.Fill(Intersect(RoundRect(ox, oy, w, h, w * 0.5f), Ellipse(ox + w * 0.45f, oy + h * 0.6f, w * 0.3f, h * 0.35f, 12)),
         Colour{0.85f, 0.95f, 1, 0.25f});
}

void PaintBubbles(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour colour = Col(r, "colour");
  const int count = static_cast<int>(Num(r, "count", 14));
  auto shape = RoundRect(ox, oy, w, h, std::min(w, h) * 0.5f);
  for (int k = 0; k < count; ++k) {
    // Three separate noise samples, for place across, place down and size, so that the three vary
    // independently. Their arguments depend on k alone, not on the size of the picture.
    const float u = Noise(k * 7.3f, 1.7f, 31), v = Noise(2.9f, k * 5.1f, 37), s = Noise(k * 3.1f, k * 1.3f, 41);
    const float rad = 1.5f + s * std::min(4.0f, std::min(w, h) * 0.18f);
    // For u and v from 0 to 1 the bubble stays two pixels inside the rectangle: 0 puts its centre
    // at rad + 2 from the left, 1 at rad + 2 from the right. The rounded ends can still cut across
    // it, which is why both fills are intersected with the pill.
    const float bx = ox + rad + 2 + u * (w - 2 * rad - 4), by = oy + rad + 2 + v * (h - 2 * rad - 4);
    c.Fill(Intersect(shape, Ring(bx, by, rad, rad - 1.2f)), WithAlpha(colour, 0.7f));
    c.Fill(Intersect(shape, Ellipse(bx - rad * 0.35f, by - rad * 0.35f, rad * 0.3f, rad * 0.3f)),
           Colour{1, 1, 1, 0.8f});
  }
}

// The liquid's surface: a light band with a bright edge.
void PaintSurface(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour colour = Col(r, "colour");
  c.Fill(Ellipse(ox + w * 0.5f, oy + h * 0.5f, w * 0.5f - 1, h * 0.5f - 1, 1.5f),
         VerticalGradient(oy, oy + h, WithAlpha(Shade(colour, 0.5f), 0.9f), WithAlpha(colour, 0.5f)));
  // The bright line lies at 30 percent of the height. It is at full strength within half a pixel
  // of that height and fades out by 1.5 pixels, and the ellipse clips its ends.
  c.Fill(Intersect(Ellipse(ox + w * 0.5f, oy + h * 0.5f, w * 0.5f - 1, h * 0.5f - 1),
                   [=](float, float y) { return std::clamp(1.5f - std::fabs(y - (oy + h * 0.3f)), 0.0f, 1.0f); }),
         Colour{1, 1, 1, 0.7f});
}

// ---- Totems -----------------------------------------------------------------------------
// The spell's sign, cream on the stone, inside a circle of radius s round (cx, cy).
Canvas::Coverage Icon(const std::string& icon, float cx, float cy, float s) {
  // The names are tried in turn, and one that matches none of them gets the cross at the end. The
  // parts are captured by value, so the returned function does not refer to locals of this call.
  if (icon == "bomb") {
    auto ball = Ellipse(cx - s * 0.12f, cy + s * 0.15f, s * 0.62f, s * 0.62f);
    auto fuse = Stroke({cx + s * 0.3f, cy - s * 0.35f}, {cx + s * 0.55f, cy - s * 0.7f}, s * 0.09f);
    auto spark = Polygon(Star(cx + s * 0.62f, cy - s * 0.8f, s * 0.3f, s * 0.1f, 4, 0.4f));
    return [=](float x, float y) { return std::max({ball(x, y), fuse(x, y), spark(x, y)}); };
  }
  if (icon == "explosion") return Polygon(Star(cx, cy, s * 0.9f, s * 0.42f, 8, 0.2f));
  if (icon == "swap") {  // two chips trading places
    auto upper = Polygon({{cx - s * 0.8f, cy - s * 0.42f},
                          {cx + s * 0.25f, cy - s * 0.42f},
                          {cx + s * 0.25f, cy - s * 0.72f},
                          {cx + s * 0.85f, cy - s * 0.25f},
                          {cx + s * 0.25f, cy + s * 0.22f},
                          {cx + s * 0.25f, cy - s * 0.08f},
                          {cx - s * 0.8f, cy - s * 0.08f}});
    // The upper arrow turned half a turn about the centre: each offset has its sign flipped. A
    // change to one arrow has to be repeated in the other to keep the sign balanced.
    auto lower = Polygon({{cx + s * 0.8f, cy + s * 0.42f},
                          {cx - s * 0.25f, cy + s * 0.42f},
                          {cx - s * 0.25f, cy + s * 0.72f},
                          {cx - s * 0.85f, cy + s * 0.25f},
                          {cx - s * 0.25f, cy - s * 0.22f},
                          {cx - s * 0.25f, cy + s * 0.08f},
                          {cx + s * 0.8f, cy + s * 0.08f}});
    return [=](float x, float y) { return std::max(upper(x, y), lower(x, y)); };
  }
  if (icon == "shuffle") {  // two arrows chasing round a ring: the board stirred
    const float radius = s * 0.58f, half = s * 0.1f;
    auto ring = [=](float x, float y) {
      const float dx = x - cx, dy = y - cy;
      const float a = std::atan2(dy, dx);
      // Two arcs, each a little short of half the ring, leaving room for the heads.
      const bool on = std::fmod(a + 2 * kPi + kPi * 0.12f, kPi) < kPi * 0.7f;
      return on ? Cover(std::fabs(std::sqrt(dx * dx + dy * dy) - radius) - half) : 0.0f;
    };
    // Builds a triangle at an angle on the ring, its base lying across the ring and its tip
    // pointing along the direction of growing angle, clockwise on screen.
    auto head = [=](float at) {
      const float ex = cx + radius * std::cos(at), ey = cy + radius * std::sin(at);
      const float tx = -std::sin(at), ty = std::cos(at);  // along the turn
      const float nx = std::cos(at), ny = std::sin(at);   // across it
      return Polygon({{ex + tx * s * 0.34f, ey + ty * s * 0.34f},
                      {ex + nx * s * 0.27f, ey + ny * s * 0.27f},
                      {ex - nx * s * 0.27f, ey - ny * s * 0.27f}});
    };
    // 0.58 pi is where the first arc ends, 0.7 less the 0.12 offset, and the second head is half a
    // turn on. Changing either number in the arc test means moving the heads.
    auto a = head(kPi * 0.58f), b = head(kPi * 1.58f);
    return [=](float x, float y) { return std::max({ring(x, y), a(x, y), b(x, y)}); };
  }
  // discard: a cross
  auto a = Stroke({cx - s * 0.6f, cy - s * 0.6f}, {cx + s * 0.6f, cy + s * 0.6f}, s * 0.2f);
  auto b = Stroke({cx + s * 0.6f, cy - s * 0.6f}, {cx - s * 0.6f, cy + s * 0.6f}, s * 0.2f);
  return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

// A round stone in a wooden ring with the spell's sign. `lit`: charged, the sign glows;
// `state` 0 normal, 1 hover, 2 pressed, 3 disabled; `checked` adds the gold ring.
void Totem(Canvas& c, const PictureRecipe& r, float ox, float oy, bool lit, int state, bool checked) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  // The 5 pixels kept free round the wood are taken up by the halo, whose radius goes up to R + 5.
  // Pressing moves the centre down 1.5 pixels, and the other layers follow since they are placed
  // from cy. In a 64 pixel cell R is 27 and the stone's radius S is 21.
  const float cx = ox + w * 0.5f, cy = oy + h * 0.5f - 1 + (state == 2 ? 1.5f : 0), R = std::min(w, h) * 0.5f - 5;
  Colour stone = Col(r, "stone"), glow = Col(r, "colour");
  const Colour wood = Col(r, "wood"), gold = Col(r, "gold");
  if (!lit || state == 3) {
    stone = Desaturate(Shade(stone, -0.15f), 0.7f);
    glow = Desaturate(Shade(glow, -0.35f), 0.85f);
  }
  if (state == 1) stone = Shade(stone, 0.12f);
  // The halo of a checked totem replaces the charged one, so the two are never added together.
  if (checked) c.Fill(Ellipse(cx, cy, R + 5, R + 5, 5), WithAlpha(Col(r, "halo"), 0.95f));
  else if (lit && state != 3)
    c.Fill(Ellipse(cx, cy, R + 4, R + 4, 6), WithAlpha(Col(r, "halo"), state == 1 ? 0.75f : 0.4f));
  // A pressed totem casts no shadow and, further down, gets no highlight and a darker face, which
  // together make it look pushed in.
  if (state != 2) c.Fill(Ellipse(cx + 1, cy + 3, R, R, 3), Colour{0.1f, 0.04f, 0, 0.5f});
  c.Fill(Ellipse(cx, cy, R, R), VerticalGradient(cy - R, cy + R, Shade(wood, 0.25f), Shade(wood, -0.45f)));
  c.Fill(Ring(cx, cy, R - 3, R - 5), checked ? Shade(gold, 0.3f) : WithAlpha(Shade(gold, -0.1f), 0.85f));
  const float S = R - 6;
  c.Fill(Ellipse(cx, cy, S, S), [=](float x, float y) {
    const float t = std::hypot(x - cx, y - (cy - S * 0.3f)) / (S * 1.5f);
    const float grain = Noise(x * 0.3f, y * 0.3f, 17) * 0.1f - 0.05f;
    // A charged face is painted from the glow colour and the stone colour is used only otherwise.
    // The farthest point is 1.3 S from the light, so t stays below 0.87 and, times 1.1, still
    // below 1.
    Colour face = lit && state != 3 ? Mix(Shade(glow, 0.3f), Shade(glow, -0.4f), t * 1.1f)
                                    : Mix(Shade(stone, 0.2f), Shade(stone, -0.35f), t);
    return Shade(face, grain + (state == 2 ? -0.1f : 0.0f));
  });
  const std::string icon = Word(r, "icon", "bomb");
  // Leaving here skips the highlight at the end as well as the sign, while wood, ring and face are
  // already painted. A recipe without an icon gets the bomb, so an empty socket must ask for
  // \"none\".
  if (icon == "none") return;  // an empty socket
  const float s = S * 0.74f;
  auto sign = Icon(icon, cx, cy, s);
  const Colour ink = lit && state != 3 ? Col(r, "sign") : Desaturate(Shade(Col(r, "sign"), -0.45f), 0.8f);
  // Sampling the sign up and to the left of the pixel draws it down and to the right, giving a
  // shadow that the sign itself then covers.
  c.Fill([=](float x, float y) { return sign(x - 1, y - 1.5f) * 0.55f; }, Colour{0.12f, 0.05f, 0, 1});
  c.Fill(sign, [=](float, float y) { return Mix(Shade(ink, 0.2f), Shade(ink, -0.15f), (y - (cy - s)) / (2 * s)); });
  if (state != 2)
    c.Fill(Intersect(Ellipse(cx, cy, S, S), Ellipse(cx - S * 0.2f, cy - S * 0.65f, S * 0.7f, S * 0.35f, 6)),
           Colour{1, 1, 1, 0.2f});
}

// Check-box frames: unchecked normal, hover, pressed at 0-2, checked at 3, disabled at 6,
// checked hover and pressed at 8 and 9; the rest repeat the normal frame.
void PaintTotem(Canvas& c, const PictureRecipe& r, float ox, float oy, int cell) {
  // Both tables are indexed directly by the cell, which must be 0 to 15; that is why this painter
  // is registered with 16 cells. Cell 9, for example, gives state 2 and checked, a pressed totem
  // with its gold ring.
  static const int kState[16] = {0, 1, 2, 0, 0, 0, 3, 0, 1, 2, 0, 0, 0, 0, 0, 0};
  static const bool kChecked[16] = {false, false, false, true,  false, false, false, false,
                                    true,  true,  false, false, false, false, false, false};
  Totem(c, r, ox, oy, true, kState[cell], kChecked[cell]);
}

void PaintTotemFrame(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  // Uses the same geometry as the charged totem, so at the same size the two pictures line up when
  // one is shown over the other.
  Totem(c, r, ox, oy, false, 0, false);
}

// A check box: a sunken parchment square in a wooden rim, with a green tick when checked;
// the frames as the totems'.
void PaintTickBox(Canvas& c, const PictureRecipe& r, float ox, float oy, int cell) {
  static const int kState[16] = {0, 1, 2, 0, 0, 0, 3, 0, 1, 2, 0, 0, 0, 0, 0, 0};
  const bool checked = cell == 3 || cell == 8 || cell == 9;
  const int state = kState[cell];
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const float m = 5, bw = w - 2 * m, bh = h - 2 * m, radius = Num(r, "radius", 9);
  Colour rim = Col(r, "rim"), paper = Col(r, "paper"), tick = Col(r, "colour");
  // The comma puts both assignments under the one condition; splitting the line into two
  // statements needs braces.
  if (state == 3) rim = Desaturate(rim, 0.8f), tick = Desaturate(tick, 0.8f);
  if (state == 1)
    c.Fill(RoundRect(ox + m - 3, oy + m - 3, bw + 6, bh + 6, radius + 3, 6), WithAlpha(Col(r, "glow"), 0.7f));
  c.Fill(RoundRect(ox + m + 1, oy + m + 3, bw, bh, radius, 3), Colour{0.1f, 0.04f, 0, 0.4f});
  c.Fill(RoundRect(ox + m, oy + m, bw, bh, radius),
         VerticalGradient(oy + m, oy + m + bh, Shade(rim, 0.2f), Shade(rim, -0.35f)));
  const float i = 5;
  auto inner = RoundRect(ox + m + i, oy + m + i, bw - 2 * i, bh - 2 * i, radius - 3);
  c.Fill(inner, VerticalGradient(oy + m + i, oy + m + bh - i, Shade(paper, state == 2 ? -0.2f : -0.1f), paper));
  // A shade cast by the rim onto the paper, strongest at the top edge and gone 6 pixels down; at 3
  // pixels it has half its strength. It is confined to the inner square so that it does not darken
  // the wood.
  c.Fill(Intersect(inner, [=](float, float y) { return std::clamp(1.0f - (y - oy - m - i) / 6.0f, 0.0f, 1.0f); }),
         Colour{0.3f, 0.15f, 0.05f, 0.35f});
  if (!checked) return;
  const float cx = ox + w * 0.5f, cy = oy + h * 0.5f, s = bw * 0.3f;
  // Two strokes that share the corner at the bottom of the tick. Taking the larger coverage keeps
  // that corner even in the half transparent shadow, where adding them would darken it.
  auto mark = [=](float x, float y) {
    return std::max(
        Cover(SegmentDistance(x, y, {cx - s, cy}, {cx - s * 0.3f, cy + s * 0.7f}) - s * 0.2f),
        Cover(SegmentDistance(x, y, {cx - s * 0.3f, cy + s * 0.7f}, {cx + s * 1.05f, cy - s * 0.9f}) - s * 0.2f));
  };
  c.Fill([=](float x, float y) { return mark(x - 1, y - 1.5f) * 0.5f; }, Colour{0.1f, 0.04f, 0, 1});
  c.Fill(mark, VerticalGradient(cy - s, cy + s, Shade(tick, 0.25f), Shade(tick, -0.25f)));
}

// ---- Coins, keys, marks -------------------------------------------------------------
void PaintCoin(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const float cx = ox + w * 0.5f, cy = oy + h * 0.5f - 1, R = std::min(w, h) * 0.5f - 2.5f;
  const Colour gold = Col(r, "colour");
  c.Fill(Ellipse(cx + 0.5f, cy + 1.5f, R, R, 2), Colour{0.1f, 0.04f, 0, 0.45f});
  c.Fill(Ellipse(cx, cy, R, R), VerticalGradient(cy - R, cy + R, Shade(gold, 0.35f), Shade(gold, -0.5f)));
  const float I = R * 0.78f;
  // The inner disc is shaded the opposite way from the rim, dark above and light below, which
  // makes the face look sunk into the coin.
  c.Fill(Ellipse(cx, cy, I, I), VerticalGradient(cy - I, cy + I, Shade(gold, -0.15f), Shade(gold, 0.25f)));
  // The line scales with the coin but never goes under one pixel, so it survives on small ones: R
  // = 10 would give 0.8 and gets 1, while R = 30 gives 2.4.
  c.Fill(Ring(cx, cy, I, I - std::max(1.0f, R * 0.08f)), WithAlpha(Shade(gold, -0.55f), 0.7f));
  auto star = Polygon(Star(cx, cy, I * 0.62f, I * 0.27f, 5));
  // A light copy set 0.7 pixels down and right shows past the star's lower edges and makes it look
  // stamped in.
  c.Fill([=](float x, float y) { return star(x - 0.7f, y - 0.7f) * 0.6f; }, Shade(gold, 0.55f));
  c.Fill(star, [=](float, float y) { return Mix(Shade(gold, 0.15f), Shade(gold, -0.35f), (y - (cy - I)) / (2 * I)); });
  c.Fill(Ellipse(cx - R * 0.38f, cy - R * 0.45f, R * 0.28f, R * 0.16f, 1.2f), Colour{1, 1, 0.95f, 0.7f});
}

void PaintPip(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const float cx = ox + w * 0.5f, cy = oy + h * 0.5f, R = std::min(w, h) * 0.5f - 1.5f;
  const Colour gold = Col(r, "colour");
  auto star = Polygon(Star(cx, cy, R, R * 0.45f, 5));
  c.Fill([=](float x, float y) { return star(x - 0.5f, y - 1.2f) * 0.6f; }, Colour{0.15f, 0.06f, 0, 1});
  // Taking 0.8 off the distance grows the star by that much on all sides. The part left visible
  // once the star is filled on top is its dark outline.
  c.Fill([=](float x, float y) { return Cover(PolygonDistance(x, y, Star(cx, cy, R, R * 0.45f, 5)) - 0.8f); },
         Shade(gold, -0.6f));
  c.Fill(star, VerticalGradient(cy - R, cy + R, Shade(gold, 0.45f), Shade(gold, -0.25f)));
}

// A key: a ring bow, a shaft, two teeth; one colour per cell (the key colours, by index).
void PaintKey(Canvas& c, const PictureRecipe& r, float ox, float oy, int cell) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  // The cell number is part of the key, and cells 0 to 7 have defaults in the table. A further
  // cell would come out magenta unless the recipe names its colour.
  const Colour base = Col(r, "colour_" + std::to_string(cell));
  // The key's measures are written for a 48 pixel cell and scaled by s, so at 96 pixels each is
  // doubled. The shadow and edge offsets below are not scaled and stay in whole or part pixels.
  const float s = std::min(w, h) / 48.0f;
  const float bx = ox + w * 0.5f - 10 * s, by = oy + h * 0.5f - 9 * s;
  auto bow = Ring(bx, by, 10.5f * s, 5 * s);
  auto shape = [=](float x, float y) {
    // The shaft runs down to the right from the bow at 45 degrees.
    const Point a{bx + 6 * s, by + 6 * s}, b{ox + w * 0.5f + 15 * s, oy + h * 0.5f + 15 * s};
    float v = std::max(bow(x, y), Cover(SegmentDistance(x, y, a, b) - 3.2f * s));
    // Two teeth across the shaft near its end.
    for (float t : {0.72f, 0.92f}) {
      const Point m{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      // Each tooth starts on the shaft's centre line and goes up to the right, across the shaft's
      // direction; joining by max leaves no seam where they meet.
      v = std::max(v, Cover(SegmentDistance(x, y, m, {m.x + 7 * s, m.y - 7 * s}) - 2.6f * s));
    }
    return v;
  };
  c.Fill([=](float x, float y) { return shape(x - 1, y - 2) * 0.55f; }, Colour{0.1f, 0.04f, 0, 1});
  // A dark edge: the shape seen a pixel off in four directions, under the fill.
  c.Fill(
      [=](float x, float y) {
        return std::max({shape(x - 1, y), shape(x + 1, y), shape(x, y - 1), shape(x, y + 1)});
      },
      Shade(base, -0.6f));
  c.Fill(
      [=](float x, float y) {
        // The smallest of four shifted samples shrinks the shape by about 0.6 pixels, while the
        // largest of four above grew it by one. The difference is the dark edge left showing, so
        // this fill has to come second.
        return std::min({shape(x - 0.6f, y), shape(x + 0.6f, y), shape(x, y - 0.6f), shape(x, y + 0.6f)});
      },
      [=](float x, float y) {
        const float t = ((x - ox) + (y - oy)) / (w + h);
        return Mix(Shade(base, 0.45f), Shade(base, -0.3f), t);
      });
  c.Fill(Ring(bx, by, 9 * s, 8 * s), WithAlpha(Shade(base, 0.7f), 0.6f));
  c.Fill(Ellipse(bx - 4 * s, by - 5 * s, 2.5f * s, 1.6f * s), Colour{1, 1, 1, 0.75f});
}

// A plaque for a counter: dark wood, a gold thread, a recessed face.
void PaintPlate(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  // The corner radius is 12 by default but at most 40 percent of the height: 40 pixels high gives
  // 12, and 20 high gives 8.
  const float radius = Num(r, "radius", std::min(12.0f, h * 0.4f));
  const Colour wood = Col(r, "wood"), gold = Col(r, "gold"), face = Col(r, "face");
  c.Fill(RoundRect(ox + 2, oy + 4, w - 4, h - 4, radius, 4), Colour{0.1f, 0.04f, 0, 0.45f});
  // The wood stops 3 pixels above the bottom of the picture, leaving that strip for the shadow,
  // which reaches the full height.
  c.Fill(RoundRect(ox + 1, oy + 1, w - 2, h - 4, radius), [=](float x, float y) {
    return Shade(Mix(Shade(wood, 0.15f), Shade(wood, -0.35f), (y - oy) / h),
                 Noise(x * 0.04f, y * 0.5f, 13) * 0.12f - 0.06f);
  });
  c.Fill(RoundRing(ox + 4, oy + 4, w - 8, h - 10, radius - 3, 1.6f),
         VerticalGradient(oy, oy + h, Shade(gold, 0.3f), Shade(gold, -0.3f)));
  // Each inner outline reduces the radius to follow the outer corner, and the floor of 2 keeps it
  // positive when the recipe asks for a small radius.
  auto inner = RoundRect(ox + 7, oy + 7, w - 14, h - 16, std::max(2.0f, radius - 6));
  c.Fill(inner, VerticalGradient(oy + 7, oy + h - 9, Shade(face, -0.25f), face));
  c.Fill(Intersect(inner, [=](float, float y) { return std::clamp(1.0f - (y - oy - 7) / 6.0f, 0.0f, 1.0f); }),
         Colour{0.05f, 0.02f, 0, 0.35f});
}

// ---- The sand trough ------------------------------------------------------------------
void PaintTrough(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour glass = Col(r, "glass"), rim = Col(r, "rim"), gold = Col(r, "gold");
  const float radius = Num(r, "radius", h * 0.35f);
  // As with the flask, only \"front\" draws the frame. The back is a plain translucent pane and is
  // finished here, so the frame's attributes have no effect on it.
  if (Word(r, "part", "back") != "front") {
    c.Fill(RoundRect(ox, oy, w, h, radius), [=](float, float y) {
      return WithAlpha(Mix(Shade(glass, -0.3f), Shade(glass, -0.7f), (y - oy) / h), 0.75f);
    });
    return;
  }
  // A wooden frame round the glass, with brass caps at both ends and a light on the glass.
  const float t = Num(r, "frame", 7);
  c.Fill(RoundRing(ox, oy, w, h, radius, t), [=](float x, float y) {
    return Shade(Mix(Shade(rim, 0.2f), Shade(rim, -0.4f), (y - oy) / h),
                 Noise(x * 0.05f, y * 0.6f, 19) * 0.12f - 0.06f);
  });
  // The gold thread starts one pixel inside the frame's inner edge and is 1.5 thick, so it covers
  // the seam between wood and glass. It must be painted after the frame.
  c.Fill(RoundRing(ox + t - 1, oy + t - 1, w - 2 * t + 2, h - 2 * t + 2, std::max(1.0f, radius - t + 1), 1.5f),
         WithAlpha(Shade(gold, 0.1f), 0.9f));
  c.Fill(RoundRect(ox + t + radius * 0.5f, oy + t + 2, w - 2 * t - radius, 2.5f, 1.2f, 1.5f), Colour{1, 1, 1, 0.35f});
  // One cap at each end, mirrored, 10 pixels wide and spanning the middle 60 percent of the
  // height. With the default frame of 7 the left one runs from 0.5 to 10.5, overlapping the frame
  // and the glass.
  for (float cx : {ox + t * 0.5f + 2, ox + w - t * 0.5f - 2}) {
    c.Fill(RoundRect(cx - 5, oy + h * 0.2f, 10, h * 0.6f, 4),
           VerticalGradient(oy + h * 0.2f, oy + h * 0.8f, Shade(gold, 0.4f), Shade(gold, -0.4f)));
  }
}

}  // namespace

// The map is built on the first call and lives until the program ends, so references to it stay
// valid. Building it only stores the functions without running them, which lets Col call back here
// while painting. A new painter needs its colour keys listed in its entry, and a cell count that
// its own tables can index.
const std::map<std::string, ExtraPainter>& PanelPainters() {
  static const std::map<std::string, ExtraPainter> kPainters = {
      {"clock_face",
       {PaintClockFace,
        1,
        {{"brass", "#d9a441"},
         {"dial", "#fffaee"},
         {"dial_dark", "#f1d7a4"},
         {"ink", "#4a2a14"},
         {"gold", "#f2c35b"},
         {"silver", "#c9cdd4"},
         {"bronze", "#c47a3c"},
         {"late", "#c8402c"}}}},
      {"clock_hand", {PaintClockHand, 1, {{"colour", "#4a2a14"}, {"brass", "#f2c35b"}}}},
      {"clock_shade", {PaintClockShade, 1, {{"colour", "#1c0e0566"}}}},
      {"medal", {PaintMedal, 1, {{"colour", "#f2c35b"}, {"ribbon", "#c8582c"}}}},
      {"glow", {PaintGlow, 1, {{"colour", "#ffffff"}}}},
      {"flask", {PaintFlask, 1, {{"glass", "#cfe6f2"}, {"cork", "#9a5a2c"}, {"gold", "#f2c35b"}}}},
      {"liquid", {PaintLiquid, 1, {{"colour", "#6ec3ff"}, {"deep", "#2a3fa8"}}}},
      {"bubbles", {PaintBubbles, 1, {{"colour", "#e8f7ff"}}}},
      {"surface", {PaintSurface, 1, {{"colour", "#9fe0ff"}}}},
      {"totem",
       {PaintTotem,
        16,
        {{"stone", "#8a7a66"},
         {"colour", "#dc7f2e"},
         {"wood", "#9a5a2c"},
         {"gold", "#f2c35b"},
         {"halo", "#ffe08a"},
         {"sign", "#fffaee"}}}},
      {"totem_frame",
       {PaintTotemFrame,
        1,
        {{"stone", "#8a7a66"},
         {"colour", "#dc7f2e"},
         {"wood", "#9a5a2c"},
         {"gold", "#f2c35b"},
         {"halo", "#ffe08a"},
         {"sign", "#fffaee"}}}},
      {"tick_box",
       {PaintTickBox, 16, {{"rim", "#9a5a2c"}, {"paper", "#fffcf3"}, {"colour", "#6fa83b"}, {"glow", "#ffe08a"}}}},
      {"coin", {PaintCoin, 1, {{"colour", "#f2c35b"}}}},
      {"pip", {PaintPip, 1, {{"colour", "#f2c35b"}}}},
      {"key",
       {PaintKey,
        8,
        {{"colour_0", "#e0483a"},
         {"colour_1", "#58b03c"},
         {"colour_2", "#3f7fd8"},
         {"colour_3", "#f2c335"},
         {"colour_4", "#9a55c8"},
         {"colour_5", "#ee8a2a"},
         {"colour_6", "#3cc4c0"},
         {"colour_7", "#e8e0d0"}}}},
      {"plate", {PaintPlate, 1, {{"wood", "#7a4522"}, {"gold", "#f2c35b"}, {"face", "#3a1f0c"}}}},
      {"trough", {PaintTrough, 1, {{"glass", "#6a4a30"}, {"rim", "#9a5a2c"}, {"gold", "#f2c35b"}}}},
  };
  return kPainters;
}

}  // namespace content
