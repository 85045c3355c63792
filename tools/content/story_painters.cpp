/*
 * Paints the story pictures: trophies and their room, light rays, portraits, speech bubbles and
 * comic panels and pages. Small functions build shapes as signed distances and combine them;
 * Fillable turns a shape into coverage for Canvas::Fill, and Inked adds an outline. The painters
 * take their size and options from a PictureRecipe and place everything relative to the origin
 * (ox, oy). Each works from back to front, so the order of the fills decides what hides what.
 * StoryPainters ties recipe names to these painters, while the character, setting, lantern and key
 * helpers are reached only through them.
 */
#include "tools/content/story_painters.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "tools/content/painter_kit.h"

namespace content {

namespace {
using kit::Cover;
using kit::Num;
using kit::Point;
using kit::SegmentDistance;
using kit::Word;
constexpr float kPi = 3.14159265f;

// Shapes are signed distances in pixels (negative inside), so that each can be drawn with
// an ink outline as well as filled.
using Shape = std::function<float(float, float)>;

// Whatever ParseColour leaves in c is returned without a check of its answer, so the text passed
// in must be a valid colour.
Colour Hex(const char* text) {
  Colour c;
  ParseColour(text, c);
  return c;
}

// The distance is exact here, so growing a circle by some pixels moves its edge out by just as
// many.
Shape Circle(float cx, float cy, float radius) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

// The point is turned into the oval's own axes, with the angle in radians, and scaled so that the
// edge lies at length 1. Multiplying by the smaller radius gives pixels only along the short axis.
// With rx 40 and ry 10, an outline of 2 pixels is 2 wide at the flat sides but reaches x = 48 at
// the tips, 8 pixels out.
Shape Oval(float cx, float cy, float rx, float ry, float angle = 0) {
  const float c = std::cos(angle), s = std::sin(angle);
  return [=](float x, float y) {
    const float dx = x - cx, dy = y - cy;
    const float u = (dx * c + dy * s) / rx, v = (-dx * s + dy * c) / ry;
    return (std::sqrt(u * u + v * v) - 1.0f) * std::min(rx, ry);
  };
}

// Takes the top left corner and the size, unlike Circle and Oval, which take a centre.
Shape Box(float x, float y, float w, float h, float radius = 0) {
  return [=](float px, float py) { return RoundRectDistance(px, py, x, y, w, h, radius); };
}

Shape Capsule(Point a, Point b, float radius) {
  return [=](float x, float y) { return SegmentDistance(x, y, a, b) - radius; };
}

// The points are moved into the closure, so the shape owns them and can outlive the caller's list.
Shape Polygon(std::vector<Point> p) {
  return [p = std::move(p)](float px, float py) { return kit::PolygonDistance(px, py, p); };
}

// The nearer of the two edges wins, so a point inside either shape gets a negative value. The
// parts are captured by copy, so the result does not depend on the life of a or b.
Shape Union(Shape a, Shape b) {
  return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
// Takes b out of a by flipping its sign. A point 5 pixels inside a and 3 inside b gives max(-5, 3)
// = 3, which is outside.
Shape Cut(Shape a, Shape b) {
  return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
// The larger value wins, so a point is inside only when both shapes hold it.
Shape Clip(Shape a, Shape b) {
  return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
// The width is the full width, centred on the radius: radius 10 and width 4 cover the distances
// from 8 to 12.
Shape Ring(float cx, float cy, float radius, float width) {
  return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - radius) - width * 0.5f; };
}

// Subtracting grow moves the zero line outwards, so the same shape serves for its own body and for
// a wider outline or shadow behind it.
Canvas::Coverage Fillable(const Shape& s, float grow = 0) {
  return [=](float x, float y) { return Cover(s(x, y) - grow); };
}

const Colour kInk = Hex("#2e1a0a");

// Filled with an ink outline of `line` pixels.
void Inked(Canvas& c, const Shape& s, const Canvas::Paint& paint, float line = 2.0f) {
  // The ink goes down first as a larger copy, and the paint then covers all but its rim. A
  // translucent paint would let the ink show through. A line of 0 leaves the outline out.
  if (line > 0) c.Fill(Fillable(s, line), kInk);
  c.Fill(Fillable(s), paint);
}
void Inked(Canvas& c, const Shape& s, const Colour& colour, float line = 2.0f) {
  Inked(
      c, s, [colour](float, float) { return colour; }, line);
}

// Walks clockwise on the screen from the top, with outer and inner corners in turn, so 5 points
// give 10 corners. The minus before the cosine puts the first tip upwards, as y grows downwards.
std::vector<Point> StarPoints(float cx, float cy, float outer, float inner, int points) {
  std::vector<Point> p;
  for (int k = 0; k < points * 2; ++k) {
    const float a = kPi * k / points;
    const float r = k % 2 ? inner : outer;
    p.push_back({cx + r * std::sin(a), cy - r * std::cos(a)});
  }
  return p;
}

// ---- trophies ----

struct Metal {
  Colour dark, base, light;
};

// Any grade other than bronze and silver gets the gold colours, so a misspelt one does too.
Metal MetalOf(const std::string& grade) {
  if (grade == "bronze") return {Hex("#6e3b17"), Hex("#c07a3c"), Hex("#f4c08c")};
  if (grade == "silver") return {Hex("#5f6a78"), Hex("#b9c3cf"), Hex("#ffffff")};
  return {Hex("#8a5a0c"), Hex("#efbe4e"), Hex("#fff4bf")};
}

// Polished metal: a bright streak left of the centre line, darker towards the edges and
// the bottom.
Canvas::Paint MetalPaint(const Metal& m, float cx, float half_width, float top, float bottom, float tone) {
  return [=](float x, float y) {
    // u is 0 on the centre line and -1 or 1 at the sides. The streak is strongest at u = -0.35 and
    // fades out 0.625 to either side, at -0.975 and 0.275. The lower limits of 1 keep a tiny shape
    // from dividing by zero.
    const float u = (x - cx) / std::max(half_width, 1.0f);
    const float streak = std::clamp(1.0f - std::fabs(u + 0.35f) * 1.6f, 0.0f, 1.0f);
    const float depth = std::clamp((y - top) / std::max(bottom - top, 1.0f), 0.0f, 1.0f);
    // Darkness grows with the distance from the centre line and with depth. At the bottom of a
    // side it would be 0.8 + 0.25 = 1.05, hence the clamp. The streak is mixed in afterwards, so
    // it stays bright even low down.
    Colour c = Mix(m.base, m.dark, std::clamp(std::fabs(u) * 0.8f + depth * 0.25f, 0.0f, 1.0f));
    c = Mix(c, m.light, streak * 0.75f);
    return Shade(c, tone);
  };
}

// The emblem of a trophy kind as pieces; tone < 0 marks engraved details drawn darker.
struct Piece {
  Shape shape;
  float tone = 0;
};

// Positions are fractions of the box, so an emblem scales with the picture; only some corner radii
// and thin lines are in pixels. The order of the pieces matters, because PaintTrophy fills them in
// turn and later ones cover earlier ones. Engraved details therefore follow the piece they sit on.
std::vector<Piece> Emblem(int kind, float x0, float y0, float w, float h) {
  // The emblem fills (x0, y0, w, h); a common stand joins it to the plinth.
  const float cx = x0 + w * 0.5f;
  auto X = [&](float f) { return x0 + w * f; };
  auto Y = [&](float f) { return y0 + h * f; };
  std::vector<Piece> p;
  // The post ends at 0.88 and the foot begins at 0.86, so the two overlap and leave no gap. top
  // should lie inside the emblem's lower part, so that the post seems to grow out of it.
  auto stand = [&](float top) {
    p.push_back({Box(cx - w * 0.05f, Y(top), w * 0.10f, Y(0.88f) - Y(top), 2)});
    p.push_back({Polygon({{X(0.28f), Y(1.0f)}, {X(0.72f), Y(1.0f)}, {X(0.60f), Y(0.86f)}, {X(0.40f), Y(0.86f)}})});
  };
  switch (kind) {
    case 0: {  // a goblet
      // The clip keeps the half of the oval below its centre line, which makes the bowl. The flat
      // oval joined to it below rounds off the cut as a rim.
      Shape bowl = Clip(Oval(cx, Y(0.12f), w * 0.36f, h * 0.44f), Box(x0, Y(0.12f), w, h));
      // The handles come before the bowl, which then covers their inner halves.
      p.push_back({Ring(X(0.16f), Y(0.28f), w * 0.12f, w * 0.06f)});
      p.push_back({Ring(X(0.84f), Y(0.28f), w * 0.12f, w * 0.06f)});
      p.push_back({Union(bowl, Oval(cx, Y(0.12f), w * 0.36f, h * 0.05f))});
      p.push_back({Oval(cx, Y(0.12f), w * 0.30f, h * 0.03f), -0.35f});
      stand(0.5f);
      break;
    }
    case 1: {  // a stepped tower with a pennant
      // The steps overlap by 0.02 of the height: the lowest starts at 0.66 while the one above
      // reaches 0.68. Without that, a seam could show between them.
      p.push_back({Box(X(0.14f), Y(0.66f), w * 0.72f, h * 0.22f, 3)});
      p.push_back({Box(X(0.24f), Y(0.44f), w * 0.52f, h * 0.24f, 3)});
      p.push_back({Box(X(0.34f), Y(0.22f), w * 0.32f, h * 0.24f, 3)});
      p.push_back({Box(cx - 1.5f, Y(0.0f), 3.0f, h * 0.24f)});
      p.push_back({Polygon({{cx + 1, Y(0.0f)}, {X(0.78f), Y(0.06f)}, {cx + 1, Y(0.13f)}})});
      p.push_back({Box(X(0.44f), Y(0.30f), w * 0.12f, h * 0.1f, 4), -0.45f});
      p.push_back({Polygon({{X(0.14f), Y(0.88f)}, {X(0.86f), Y(0.88f)}, {X(0.92f), Y(1.0f)}, {X(0.08f), Y(1.0f)}})});
      break;
    }
    case 2: {  // a lightning bolt in a ring
      p.push_back({Ring(cx, Y(0.34f), w * 0.36f, w * 0.09f)});
      p.push_back({Polygon({{X(0.56f), Y(0.02f)},
                            {X(0.30f), Y(0.40f)},
                            {X(0.48f), Y(0.40f)},
                            {X(0.38f), Y(0.70f)},
                            {X(0.72f), Y(0.28f)},
                            {X(0.54f), Y(0.28f)}})});
      stand(0.66f);
      break;
    }
    case 3: {  // a star
      p.push_back({Polygon(StarPoints(cx, Y(0.36f), w * 0.46f, w * 0.2f, 5))});
      p.push_back({Circle(cx, Y(0.38f), w * 0.08f), -0.35f});
      stand(0.62f);
      break;
    }
    case 4: {  // a crown on a cushion
      p.push_back({Polygon({{X(0.1f), Y(0.56f)},
                            {X(0.1f), Y(0.12f)},
                            {X(0.3f), Y(0.34f)},
                            {cx, Y(0.02f)},
                            {X(0.7f), Y(0.34f)},
                            {X(0.9f), Y(0.12f)},
                            {X(0.9f), Y(0.56f)}})});
      p.push_back({Box(X(0.08f), Y(0.5f), w * 0.84f, h * 0.12f, 3)});
      for (float f : {0.25f, 0.5f, 0.75f}) p.push_back({Circle(X(f), Y(0.56f), w * 0.05f), -0.45f});
      p.push_back({Circle(cx, Y(0.05f), w * 0.06f)});
      p.push_back({Oval(cx, Y(0.72f), w * 0.42f, h * 0.09f)});
      stand(0.76f);
      break;
    }
    case 5: {  // a horseshoe, open end down
      // The box removes a strip 0.32 of the width from 0.5 downwards, which opens the ring at the
      // bottom.
      Shape shoe = Cut(Ring(cx, Y(0.38f), w * 0.3f, w * 0.17f), Box(cx - w * 0.16f, Y(0.5f), w * 0.32f, h));
      p.push_back({shoe});
      for (int k = 0; k < 5; ++k) {
        const float a = kPi * (0.1f + 0.2f * k) + kPi * 0.5f;
        p.push_back({Circle(cx + std::cos(a + kPi) * w * 0.3f, Y(0.38f) - std::sin(a) * w * 0.3f, w * 0.025f), -0.5f});
      }
      stand(0.72f);
      break;
    }
    case 6: {  // a laurel wreath round a medal
      for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 6; ++k) {
          // Up each side from the bottom, every leaf along the wreath's circle.
          const float a = kPi * (0.95f - 0.13f * k);
          // An angle near pi lies at the bottom of the circle, so k = 0 starts there at 0.95 pi
          // and k = 5 ends at 0.30 pi, well up the side. The sign of side mirrors the position,
          // and pi - a mirrors the slant of the leaf.
          const float lx = cx + side * std::sin(a) * w * 0.34f, ly = Y(0.38f) - std::cos(a) * w * 0.34f;
          p.push_back({Oval(lx, ly, w * 0.1f, w * 0.042f, side > 0 ? a : kPi - a)});
        }
      p.push_back({Circle(cx, Y(0.38f), w * 0.17f)});
      p.push_back({Polygon(StarPoints(cx, Y(0.38f), w * 0.1f, w * 0.045f, 5)), -0.4f});
      stand(0.72f);
      break;
    }
    case 7: {  // a stack of coins
      for (int k = 0; k < 4; ++k) {
        // Coins go from the bottom up, 0.16 of the height apart, and shift by 0.04 of the width to
        // alternate sides so that the stack looks uneven. Each top face is painted after its edge,
        // and the next coin covers part of it.
        const float cy = Y(0.86f) - k * h * 0.16f, dx = (k % 2 ? 1 : -1) * w * 0.04f;
        p.push_back({Box(cx + dx - w * 0.34f, cy - h * 0.08f, w * 0.68f, h * 0.1f, 2)});
        p.push_back({Oval(cx + dx, cy - h * 0.08f, w * 0.34f, h * 0.06f)});
      }
      p.push_back({Oval(cx - w * 0.04f, Y(0.86f) - 3 * h * 0.16f - h * 0.08f, w * 0.2f, h * 0.03f), -0.35f});
      p.push_back({Polygon({{X(0.18f), Y(1.0f)}, {X(0.82f), Y(1.0f)}, {X(0.78f), Y(0.92f)}, {X(0.22f), Y(0.92f)}})});
      break;
    }
    case 8: {  // a globe in its ring
      p.push_back({Circle(cx, Y(0.36f), w * 0.32f)});
      p.push_back({Ring(cx, Y(0.36f), w * 0.42f, w * 0.05f)});
      p.push_back({Clip(Ring(cx, Y(0.36f), w * 0.16f, 2.5f), Box(x0, y0, w, h)), -0.45f});
      p.push_back({Box(cx - 1.2f, Y(0.36f) - w * 0.32f, 2.4f, w * 0.64f), -0.45f});
      p.push_back({Box(cx - w * 0.32f, Y(0.36f) - 1.2f, w * 0.64f, 2.4f), -0.45f});
      stand(0.76f);
      break;
    }
    // Kind 9 lands here, as PaintTrophy limits the kind to 0 to 9.
    default: {  // a mana flask
      p.push_back({Circle(cx, Y(0.58f), w * 0.36f)});
      p.push_back({Box(cx - w * 0.12f, Y(0.1f), w * 0.24f, h * 0.26f, 3)});
      p.push_back({Box(cx - w * 0.16f, Y(0.0f), w * 0.32f, h * 0.1f, 3), -0.3f});
      // The contents are a smaller circle cut off above 0.6 of the height; the negative tone shows
      // them as a darker level inside the flask.
      p.push_back({Clip(Circle(cx, Y(0.58f), w * 0.3f), Box(x0, Y(0.6f), w, h)), -0.3f});
      p.push_back({Polygon({{X(0.3f), Y(1.0f)}, {X(0.7f), Y(1.0f)}, {X(0.62f), Y(0.9f)}, {X(0.38f), Y(0.9f)}})});
      break;
    }
  }
  return p;
}

// Paints either a ghost for a trophy not yet won or the full metal version. The emblem takes the
// height from 0.04 to 0.74 and the plinth from 0.76 to 0.96, which leaves a margin at the edges
// for the ink.
void PaintTrophy(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  // The clamp turns a kind out of range into the nearest valid one: -3 becomes 0 and 12 becomes 9.
  const int kind = std::clamp(static_cast<int>(Num(r, "kind", 0)), 0, 9);
  const std::string grade = Word(r, "grade", "gold");
  // The inactive grade has to be split off before MetalOf is asked, since that would answer gold
  // for it.
  const bool won = grade != "inactive";
  const float ex = ox + w * 0.14f, ey = oy + h * 0.04f, ew = w * 0.72f, eh = h * 0.7f;
  const float px = ox + w * 0.16f, py = oy + h * 0.76f, pw = w * 0.68f, ph = h * 0.2f;
  const std::vector<Piece> pieces = Emblem(kind, ex, ey, ew, eh);
  if (!won) {
    // Not won yet: a faint silhouette on an empty plinth.
    const Colour ghost{0.18f, 0.09f, 0.04f, 0.42f};
    for (const Piece& piece : pieces)
      if (piece.tone >= 0) c.Fill(Fillable(piece.shape), ghost);
    c.Fill(Fillable(Box(px, py, pw, ph, 4)), Colour{0.18f, 0.09f, 0.04f, 0.55f});
    c.Fill(Fillable(Box(px + pw * 0.3f, py + ph * 0.3f, pw * 0.4f, ph * 0.4f, 2)), Colour{0.5f, 0.35f, 0.2f, 0.35f});
    return;
  }
  const Metal metal = MetalOf(grade);
  // A glow on the wall behind the trophy, fading out well inside the picture.
  c.Fill(Ellipse(ox + w * 0.5f, ey + eh * 0.42f, w * 0.28f, h * 0.26f, 26), WithAlpha(metal.light, 0.3f));
  // All the ink goes down before any metal. Inking piece by piece would draw lines where pieces
  // meet; this way only the outer silhouette gets an outline. Engraved pieces have none.
  for (const Piece& piece : pieces)
    if (piece.tone >= 0) c.Fill(Fillable(piece.shape, 2.0f), kInk);
  for (const Piece& piece : pieces)
    c.Fill(Fillable(piece.shape), MetalPaint(metal, ex + ew * 0.5f, ew * 0.5f, ey, ey + eh, piece.tone));
  // A sparkle on the upper left.
  const float sx = ex + ew * 0.3f, sy = ey + eh * 0.18f;
  c.Fill(Fillable(Polygon(StarPoints(sx, sy, w * 0.06f, w * 0.012f, 4))), Colour{1, 1, 1, 0.85f});
  // The plinth: dark wood with a plaque and one to three studs by grade.
  Inked(c, Box(px, py, pw, ph, 4), VerticalGradient(py, py + ph, Hex("#7a4524"), Hex("#3d200f")));
  c.Fill(Fillable(Box(px + 3, py + 2, pw - 6, 3, 1.5f)), Colour{1, 0.85f, 0.6f, 0.35f});
  const int studs = grade == "bronze" ? 1 : grade == "silver" ? 2 : 3;
  for (int k = 0; k < studs; ++k) {
    // Spaces the studs 0.2 of the plinth's width apart round its middle. Three studs stand at 0.3,
    // 0.5 and 0.7, two at 0.4 and 0.6, and one at 0.5.
    const float sxk = px + pw * (0.5f + (k - (studs - 1) * 0.5f) * 0.2f);
    c.Fill(Fillable(Circle(sxk, py + ph * 0.55f, ph * 0.18f)), MetalPaint(metal, sxk, ph * 0.2f, py, py + ph, 0));
  }
}

// ---- the room ----

void PaintTrophyRoom(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  // Wall panels of warm wood, with grain and a darker seam every 128 pixels.
  c.Fill([](float, float) { return 1.0f; },
         [=](float x, float y) {
           const float grain = Noise(x * 0.04f, y * 0.5f, 7) * 0.1f - 0.05f;
           // The shift by 64 puts the first seam 64 pixels from the left edge and the next at 192.
           // Each seam is 3 dark pixels followed by 2 lighter ones, which read as a groove with a
           // lit edge.
           const float seam = std::fmod(x - ox + 64.0f, 128.0f);
           Colour col = Mix(Hex("#7b4424"), Hex("#3f200e"), std::clamp((y - oy) / h, 0.0f, 1.0f) * 0.8f);
           if (seam < 3) col = Shade(col, -0.35f);
           else if (seam < 5) col = Shade(col, 0.12f);
           // The grain is applied last, so it runs across the seams as well as the plain wood.
           return Shade(col, grain);
         });
  // A frieze along the top, a skirting board along the bottom.
  c.Fill(Fillable(Box(ox, oy, w, 96)), VerticalGradient(oy, oy + 96, Hex("#5c3016"), Hex("#3a1e0c")));
  c.Fill(Fillable(Box(ox, oy + 94, w, 5)), Hex("#f2c35b"));
  c.Fill(Fillable(Box(ox, oy + h - 40, w, 40)), VerticalGradient(oy + h - 40, oy + h, Hex("#4a250f"), Hex("#2a1406")));
  // Two shelves of five niches.
  for (float shelf : {302.0f, 528.0f}) {
    for (int k = 0; k < 5; ++k) {
      // The niches lie on a fixed grid of 160 pixels: the first spans 127 to 257 from the left
      // edge and the last 767 to 897. They do not follow the picture's width, while the shelf
      // boards below do. Each is 176 pixels high and stands on the shelf line.
      const float nx = ox + 112 + 160 * k + 15, nw = 130, ny = oy + shelf - 176;
      // A rectangle with a circle of half its width on top makes the arch; the circle's top meets
      // ny and the rectangle's foot meets the shelf line.
      Shape niche = Union(Box(nx, ny + 56, nw, 120), Circle(nx + nw * 0.5f, ny + 65, nw * 0.5f));
      // Three fills of the same niche, each smaller than the last, leave a gold band 3 pixels
      // wide, then 2 pixels of ink, then the recess.
      c.Fill(Fillable(niche, 5), Hex("#f2c35b"));
      c.Fill(Fillable(niche, 2), Hex("#2e1a0a"));
      c.Fill(Fillable(niche), [=](float x, float y) {
        // Inside the shape the distance is negative, so the flipped value is the depth from the
        // edge. The recess is darkest at its rim and reaches the lighter colour 40 pixels in.
        const float d = -niche(x, y);
        return Mix(Hex("#2a1508"), Hex("#6a3a1c"), std::clamp(d / 40.0f, 0.0f, 1.0f));
      });
    }
    const float sy = oy + shelf;
    c.Fill(Fillable(Box(ox + 60, sy + 14, w - 120, 26, 8)), Colour{0.05f, 0.02f, 0.0f, 0.45f});
    Inked(c, Box(ox + 70, sy - 4, w - 140, 22, 4), VerticalGradient(sy - 4, sy + 18, Hex("#c98a52"), Hex("#7a4524")));
    c.Fill(Fillable(Box(ox + 74, sy - 2, w - 148, 3)), Colour{1, 0.9f, 0.7f, 0.5f});
  }
  // Two lamps on the frieze, each casting a warm pool.
  for (float lx : {ox + 80.0f, ox + w - 80.0f}) {
    c.Fill(Ellipse(lx, oy + 70, 120, 120, 60), Colour{1.0f, 0.8f, 0.45f, 0.18f});
    Inked(c, Oval(lx, oy + 66, 14, 20), VerticalGradient(oy + 46, oy + 86, Hex("#fff3c4"), Hex("#f2b544")));
  }
}

// Rays of light that turn behind a trophy on show.
void PaintRays(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const float cx = ox + w * 0.5f, cy = oy + h * 0.5f, radius = std::min(w, h) * 0.5f;
  const Colour light = Hex("#fff0b0");
  c.Fill(
      [=](float x, float y) {
        // The distance is given in radii, so the rays keep their form at any picture size.
        const float d = std::hypot(x - cx, y - cy) / radius;
        // This return must come before the power below: 1 - d would be negative there, and a
        // negative base with a fractional exponent gives no number.
        if (d >= 1) return 0.0f;
        const float a = std::atan2(y - cy, x - cx);
        // The sine of seven times the angle, without its sign, has 14 peaks in a full turn, so 14
        // rays appear. Below 0.45 there is no light, and from about 0.78 the ray is full. The
        // factor must stay whole, or a break would show where atan2 jumps from pi to -pi.
        const float ray = std::clamp((std::fabs(std::sin(a * 7.0f)) - 0.45f) * 3.0f, 0.0f, 1.0f);
        return ray * std::pow(1.0f - d, 1.3f) * 0.7f;
      },
      light);
  c.Fill(Ellipse(cx, cy, radius * 0.55f, radius * 0.55f, radius * 0.5f), WithAlpha(light, 0.6f));
}

// ---- characters ----

struct Look {
  Colour skin, hair, cloth, cloth_dark, trim;
};

// The last line serves the hero and any unknown name. PaintCharacter compares names as well, so an
// unknown one gets these colours but no hair and no collar.
Look LookOf(const std::string& who) {
  if (who == "old_man") return {Hex("#eab893"), Hex("#f4f1ea"), Hex("#4f6b8a"), Hex("#2f4257"), Hex("#f2c35b")};
  if (who == "shaman") return {Hex("#c89870"), Hex("#2b1d1a"), Hex("#6d3f7a"), Hex("#40224a"), Hex("#7fb069")};
  if (who == "guide") return {Hex("#f3cfae"), Hex("#b5532a"), Hex("#8a5a2c"), Hex("#573516"), Hex("#6fa83b")};
  if (who == "chief") return {Hex("#b98561"), Hex("#3a2417"), Hex("#a83a26"), Hex("#6a2014"), Hex("#f6ecd2")};
  return {Hex("#f1c9a0"), Hex("#6b3e1f"), Hex("#4f7d3a"), Hex("#2f4f22"), Hex("#c8582c")};
}

// A character drawn in a box (x, y, w, h): head at the top, shoulders below; `full` draws the
// whole figure (robe to the feet) for the comic panels.
void PaintCharacter(Canvas& c, const std::string& who, float x, float y, float w, float h, bool full, float line) {
  // Sizes hang on the head radius, which follows the width alone, while the head's place follows
  // the height. The box is a guide and not a limit: nothing cuts off what reaches past it. The
  // layers go from the back hair over body, neck and head to the headgear and the face, and each
  // relies on covering the one before.
  const Look look = LookOf(who);
  const float cx = x + w * 0.5f;
  const float head_r = full ? w * 0.2f : w * 0.21f;
  const float head_y = full ? y + h * 0.2f : y + h * 0.36f;
  // The body starts a little above the chin, so the neck and head painted later overlap it and no
  // gap can show.
  const float body_top = head_y + head_r * 0.9f;
  // Behind the head: long hair of the shaman, the chief's fur collar.
  if (who == "shaman")
    Inked(c, Box(cx - head_r * 1.15f, head_y - head_r * 0.6f, head_r * 2.3f, head_r * 2.4f, head_r), look.hair, line);
  // The body.
  Shape body = full ? Polygon({{cx - w * 0.18f, body_top},
                               {cx + w * 0.18f, body_top},
                               {cx + w * 0.34f, y + h * 0.97f},
                               {cx - w * 0.34f, y + h * 0.97f}})
                    : Box(cx - w * 0.46f, body_top + head_r * 0.2f, w * 0.92f, y + h - body_top + 40, w * 0.3f);
  // In a bust the body runs more than 40 pixels past the foot of the box, which keeps its lower
  // edge and outline out of the portrait. A full figure ends at 0.97 of the height.
  Inked(c, body, VerticalGradient(body_top, y + h, look.cloth, look.cloth_dark), line);
  // Trim down the front and at the collar.
  c.Fill(Fillable(Clip(Box(cx - w * 0.035f, body_top, w * 0.07f, h), body)), look.trim);
  // The shaman's seven beads hang in a curve: the middle one is lowest, and the outermost sit 0.24
  // of a head radius higher. Odd beads are gold and the others take the trim colour.
  if (who == "chief") Inked(c, Oval(cx, body_top + head_r * 0.45f, head_r * 1.7f, head_r * 0.5f), look.trim, line);
  else if (who == "hero") Inked(c, Oval(cx, body_top + head_r * 0.35f, head_r * 1.1f, head_r * 0.35f), look.trim, line);
  else if (who == "shaman")
    for (int k = -3; k <= 3; ++k)
      Inked(c, Circle(cx + k * head_r * 0.28f, body_top + head_r * 0.5f - std::fabs(k) * head_r * 0.08f, head_r * 0.1f),
            k % 2 ? Hex("#f2c35b") : look.trim, 1.0f);
  // Neck, ears and head.
  c.Fill(Fillable(Box(cx - head_r * 0.35f, head_y + head_r * 0.5f, head_r * 0.7f, head_r * 0.7f)),
         Shade(look.skin, -0.15f));
  Inked(c, Circle(cx - head_r * 0.98f, head_y + head_r * 0.1f, head_r * 0.2f), look.skin, line);
  Inked(c, Circle(cx + head_r * 0.98f, head_y + head_r * 0.1f, head_r * 0.2f), look.skin, line);
  Inked(c, Oval(cx, head_y, head_r, head_r * 1.08f),
        VerticalGradient(head_y - head_r, head_y + head_r, Shade(look.skin, 0.12f), Shade(look.skin, -0.08f)), line);
  // Hair and headgear.
  if (who == "hero") {
    // The hair is an oval slightly larger than the head, cut off a quarter of a head radius above
    // its centre so that the face stays free. The box used for the cut starts at y, so hair above
    // the character's box would be lost.
    Inked(c,
          Clip(Oval(cx, head_y - head_r * 0.2f, head_r * 1.05f, head_r * 0.95f),
               Box(x, y, w, head_y - head_r * 0.25f - y)),
          look.hair, line);
    // A fringe swept to one side.
    c.Fill(Fillable(Oval(cx - head_r * 0.28f, head_y - head_r * 0.55f, head_r * 0.62f, head_r * 0.24f, -0.4f)),
           look.hair);
  } else if (who == "old_man") {
    Inked(c, Oval(cx - head_r * 0.85f, head_y - head_r * 0.1f, head_r * 0.3f, head_r * 0.4f), look.hair, line);
    Inked(c, Oval(cx + head_r * 0.85f, head_y - head_r * 0.1f, head_r * 0.3f, head_r * 0.4f), look.hair, line);
  } else if (who == "guide") {
    Inked(c,
          Clip(Oval(cx, head_y - head_r * 0.15f, head_r * 1.08f, head_r * 1.0f),
               Box(x, y, w, head_y - head_r * 0.2f - y)),
          look.hair, line);
    Inked(c, Oval(cx + head_r * 0.9f, head_y - head_r * 1.1f, head_r * 0.16f, head_r * 0.6f, 0.5f), Hex("#6fa83b"),
          line);
  } else if (who == "chief") {
    Inked(
        c,
        Clip(Oval(cx, head_y - head_r * 0.2f, head_r * 1.02f, head_r * 0.9f), Box(x, y, w, head_y - head_r * 0.4f - y)),
        look.hair, line);
    Inked(c, Box(cx - head_r * 1.02f, head_y - head_r * 0.62f, head_r * 2.04f, head_r * 0.26f, 3), Hex("#f2c35b"),
          line);
    Inked(c, Circle(cx, head_y - head_r * 0.5f, head_r * 0.17f), Hex("#c8582c"), line);
  } else if (who == "shaman") {
    // The tip stands 2.6 head radii above the head's centre. For a comic figure, whose width is
    // 0.55 of its height, that is 0.286 of the height against 0.2 of room, so the hat sticks out
    // of the box at the top.
    Inked(c,
          Polygon({{cx - head_r * 1.5f, head_y - head_r * 0.55f},
                   {cx + head_r * 1.5f, head_y - head_r * 0.55f},
                   {cx + head_r * 0.3f, head_y - head_r * 2.6f},
                   {cx - head_r * 0.1f, head_y - head_r * 2.4f}}),
          VerticalGradient(head_y - head_r * 2.6f, head_y, Hex("#8fbf6a"), Hex("#3f6b2a")), line);
    // The lines start 0.45 of a head radius apart at the brim and end 0.15 apart near the tip, so
    // they draw together with the hat.
    for (int k = -2; k <= 2; ++k)
      c.Fill(Fillable(Capsule({cx + k * head_r * 0.45f, head_y - head_r * 0.62f},
                              {cx + k * head_r * 0.15f, head_y - head_r * 1.9f}, 0.8f)),
             Hex("#2f4f22"));
  }
  // The face.
  const float eye_y = head_y - head_r * 0.02f, eye_dx = head_r * 0.38f;
  for (int side = -1; side <= 1; side += 2) {
    c.Fill(Fillable(Oval(cx + side * eye_dx, eye_y, head_r * 0.15f, head_r * 0.19f)), Colour{1, 1, 1, 1});
    // The pupil is shifted to the right and down by the same amount in both eyes, without side, so
    // that both look the same way.
    c.Fill(Fillable(Circle(cx + side * eye_dx + head_r * 0.03f, eye_y + head_r * 0.03f, head_r * 0.09f)), kInk);
    c.Fill(Fillable(Circle(cx + side * eye_dx, eye_y - head_r * 0.02f, head_r * 0.03f)), Colour{1, 1, 1, 1});
    const Colour brow = who == "old_man" ? look.hair : Shade(look.hair, -0.2f);
    c.Fill(Fillable(Capsule(
               {cx + side * eye_dx - head_r * 0.16f, eye_y - head_r * 0.3f - (who == "chief" ? 0 : side * 0.0f)},
               {cx + side * eye_dx + head_r * 0.16f, eye_y - head_r * (who == "chief" ? 0.26f : 0.34f)},
               head_r * (who == "old_man" ? 0.08f : 0.05f))),
           brow);
    c.Fill(Ellipse(cx + side * head_r * 0.55f, head_y + head_r * 0.35f, head_r * 0.18f, head_r * 0.12f, 3),
           Colour{0.9f, 0.4f, 0.35f, 0.35f});
  }
  c.Fill(Fillable(Oval(cx, head_y + head_r * 0.22f, head_r * 0.12f, head_r * 0.15f)), Shade(look.skin, -0.18f));
  if (who == "old_man" || who == "chief") {
    // A beard, long and white for the lamplighter, short and dark for the chief.
    const float len = who == "old_man" ? head_r * 1.9f : head_r * 0.9f;
    // The beard ends 0.7 of a head radius plus len below the head's centre, which makes 2.6 radii
    // for the old man and 1.6 for the chief.
    Inked(c,
          Polygon({{cx - head_r * 0.85f, head_y + head_r * 0.2f},
                   {cx + head_r * 0.85f, head_y + head_r * 0.2f},
                   {cx + head_r * 0.4f, head_y + head_r * 0.5f + len},
                   {cx, head_y + head_r * 0.7f + len},
                   {cx - head_r * 0.4f, head_y + head_r * 0.5f + len}}),
          look.hair, line);
    // The mouth has to follow the beard, which would otherwise hide it.
    c.Fill(Fillable(Oval(cx, head_y + head_r * 0.5f, head_r * 0.25f, head_r * 0.08f)), Shade(look.skin, -0.4f));
  } else {
    // Only the part of the ring below 0.42 of a head radius is kept. Its lowest point lies at 0.3
    // + 0.3 = 0.6, so what remains is a short upward-curved smile.
    c.Fill(Fillable(Clip(Ring(cx, head_y + head_r * 0.3f, head_r * 0.3f, head_r * 0.07f),
                         Box(x, head_y + head_r * 0.42f, w, h))),
           Hex("#7a2e1c"));
  }
  if (who == "guide")
    for (int k = 0; k < 5; ++k)
      c.Fill(Fillable(Circle(cx + (k - 2) * head_r * 0.15f + (k % 2 ? 0 : head_r * 0.4f) * (k < 2 ? -1 : 1),
                             head_y + head_r * (0.25f + 0.06f * (k % 2)), head_r * 0.03f)),
             Hex("#b5532a"));
}

// The box keeps 4 pixels free at the top and sides but ends level with the picture's foot, so that
// the shoulders run out of it.
void PaintPortrait(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  PaintCharacter(c, Word(r, "who", "hero"), ox + 4, oy + 4, w - 8, h - 4, false, 3.0f);
}

// A parchment speech bubble whose tail points down at the speaker.
void PaintBubble(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  // The tail's place is a fraction of the width, kept off the two ends by the limits. For a width
  // of 400, a tail of 0.25 puts its base from 74 to 126.
  const float tail = std::clamp(Num(r, "tail", 0.5f), 0.08f, 0.92f);
  // The margin of 8 pixels at the top and sides is just what the shadow below grows by. The 56
  // taken off the height leave 42 pixels for the tail under the body.
  const float bx = ox + 8, by = oy + 8, bw = w - 16, bh = h - 56;
  const float tx = ox + w * tail;
  // The tail begins 4 pixels inside the body, and both are joined before inking, so no line
  // crosses where they meet. Its tip leans 10 pixels towards the nearer side; a tail at exactly
  // 0.5 leans right.
  Shape bubble = Union(
      Box(bx, by, bw, bh, 28),
      Polygon({{tx - 26, by + bh - 4}, {tx + 26, by + bh - 4}, {tx + (tail < 0.5f ? -10.0f : 10.0f), oy + h - 6}}));
  c.Fill(Fillable(bubble, 8), Colour{0.08f, 0.03f, 0.0f, 0.25f});
  Inked(c, bubble, VerticalGradient(by, by + bh, Hex("#fffaf0"), Hex("#f5e2bb")), 3.0f);
  c.Fill(Fillable(Box(bx + 16, by + 6, bw - 32, 4, 2)), Colour{1, 1, 1, 0.6f});
}

// ---- comics ----

void PaintSetting(Canvas& c, const std::string& setting, bool night, float x, float y, float w, float h) {
  // The meadow's colours are the starting values, so a setting without a test below keeps them.
  Colour sky_top = Hex("#7fb6d9"), sky_bottom = Hex("#fde7b0"), far = Hex("#9bbf7a"), near = Hex("#5f8f3e");
  if (setting == "forest")
    sky_top = Hex("#5e8f6a"), sky_bottom = Hex("#d9e6a8"), far = Hex("#3f6b3a"), near = Hex("#2f4f22");
  if (setting == "marsh")
    sky_top = Hex("#8aa6a0"), sky_bottom = Hex("#e3e0bf"), far = Hex("#7b8f62"), near = Hex("#4f6b4a");
  if (setting == "mountain")
    sky_top = Hex("#a9c4e0"), sky_bottom = Hex("#f4efe0"), far = Hex("#8f8fa3"), near = Hex("#6b6a7a");
  if (setting == "temple")
    sky_top = Hex("#d97f4e"), sky_bottom = Hex("#ffe0a0"), far = Hex("#c9a06a"), near = Hex("#a8784a");
  if (setting == "village")
    sky_top = Hex("#e69a5a"), sky_bottom = Hex("#ffe9b8"), far = Hex("#a9b86a"), near = Hex("#7a8f45");
  // Must follow the choice of setting: the night replaces the sky outright but only mixes 0.6 of a
  // dark blue into the two land colours, so that each setting can still be told by its tint.
  if (night) {
    sky_top = Hex("#141c3a"), sky_bottom = Hex("#3c3a66");
    far = Mix(far, Hex("#1c2240"), 0.6f), near = Mix(near, Hex("#141a30"), 0.6f);
  }
  c.Fill(Fillable(Box(x, y, w, h)), VerticalGradient(y, y + h * 0.75f, sky_top, sky_bottom));
  if (night) {
    for (int k = 0; k < 40; ++k) {
      // The places depend only on k and fixed numbers, so the stars do not follow the setting.
      // They stay in the upper half, and their radii go round 0.6, 1.0 and 1.4.
      const float sx = x + w * Noise(k * 3.1f, 0.5f, 91), sy = y + h * 0.5f * Noise(k * 1.7f, 2.5f, 92);
      c.Fill(Fillable(Circle(sx, sy, 0.6f + (k % 3) * 0.4f)), Colour{1, 1, 0.9f, 0.9f});
    }
    c.Fill(Fillable(Circle(x + w * 0.82f, y + h * 0.2f, h * 0.07f)), Hex("#fff6d8"));
  } else {
    c.Fill(Ellipse(x + w * 0.78f, y + h * 0.22f, h * 0.16f, h * 0.16f, h * 0.1f), Colour{1, 0.95f, 0.7f, 0.5f});
  }
  // Fills everything from a hill line down to the panel's foot. freq counts cycles per pixel in
  // both forms, but phase is a part of a cycle for peaks and radians for the soft hills. The side
  // checks keep the land within the panel, as the line itself has no ends.
  auto ridge = [&](float base, float amp, float freq, float phase, const Colour& col, bool peaks) {
    c.Fill(
        [=](float px, float py) {
          if (px < x || px > x + w || py > y + h) return 0.0f;
          float top = y + h * base;
          if (peaks) {
            // u climbs from 0 to 1 and starts again, and the term below turns it into a tent that
            // is highest at u = 0.5. With 150 pixels a cycle and phase 0.3, the first peak stands
            // 30 pixels from the left.
            const float u = std::fmod((px - x) * freq + phase, 1.0f);
            top -= h * amp * (1.0f - std::fabs(u * 2.0f - 1.0f));
          } else {
            top -= h * amp * std::sin((px - x) * freq * 2 * kPi + phase);
          }
          return std::clamp(py - top + 0.5f, 0.0f, 1.0f);
        },
        col);
  };
  if (setting == "mountain") {
    ridge(0.62f, 0.42f, 1.0f / 150.0f, 0.3f, far, true);
    // Repeats the line of the far ridge by hand, so 150, 0.3, 0.62 and 0.42 must change in both
    // places or the snow leaves the slopes. The band is 0.07 of the height thick. It is painted
    // before the near ridge, which may cover it.
    c.Fill(
        [=](float px, float py) {
          const float u = std::fmod((px - x) / 150.0f + 0.3f, 1.0f);
          const float top = y + h * 0.62f - h * 0.42f * (1.0f - std::fabs(u * 2.0f - 1.0f));
          return (py > top && py < top + h * 0.07f && px >= x && px <= x + w) ? 1.0f : 0.0f;
        },
        night ? Hex("#8a90b0") : Hex("#fbfbff"));
    ridge(0.8f, 0.12f, 1.0f / 400.0f, 1.1f, near, false);
  } else {
    ridge(0.6f, 0.05f, 1.0f / 300.0f, 0.7f, far, false);
    ridge(0.76f, 0.04f, 1.0f / 220.0f, 2.1f, near, false);
  }
  const float ground = y + h * 0.76f;
  if (setting == "forest") {
    for (int k = 0; k < 6; ++k) {
      // Six trees stand 0.18 of the width apart, their heights alternating between 0.42 and 0.50
      // of the panel. The crown is painted after the trunk and reaches lower than the trunk's top,
      // so the join is hidden.
      const float tx = x + w * (0.06f + k * 0.18f), th = h * (0.42f + 0.08f * (k % 2));
      Inked(c, Box(tx - 7, ground - th * 0.5f, 14, th * 0.55f), Hex("#5a3a1e"), 1.5f);
      Inked(c, Circle(tx, ground - th * 0.62f, th * 0.3f), Mix(near, Hex("#6fa83b"), 0.3f + 0.2f * (k % 2)), 1.5f);
    }
  } else if (setting == "marsh") {
    c.Fill(Fillable(Oval(x + w * 0.5f, ground + h * 0.1f, w * 0.42f, h * 0.07f)),
           night ? Hex("#2c3a52") : Hex("#8fb8c0"));
    for (int k = 0; k < 22; ++k) {
      const float rx = x + w * (0.02f + k * 0.045f), rh = h * (0.12f + 0.08f * Noise(k * 2.3f, 1.0f, 5));
      c.Fill(Fillable(Capsule({rx, ground + h * 0.02f}, {rx + 3, ground - rh}, 1.5f)), Hex("#4f6b2a"));
      // Each third reed gets a head, centred on the same tip as the stalk.
      if (k % 3 == 0) c.Fill(Fillable(Oval(rx + 3, ground - rh, 3, 8)), Hex("#7a4524"));
    }
  } else if (setting == "temple") {
    const float tx = x + w * 0.62f, tw = w * 0.3f;
    for (int k = 0; k < 3; ++k)
      Inked(c, Box(tx - tw * (0.5f + 0.08f * k), ground - h * 0.04f * (k + 1), tw * (1 + 0.16f * k), h * 0.04f),
            Hex("#e8c98f"), 1.5f);
    // The columns go from 0.44 to 0.12 of the height above the ground. The lower value is the top
    // of the three steps of 0.04, and the upper one is the foot of the gable, so these numbers
    // belong together.
    for (int k = 0; k < 4; ++k)
      Inked(c, Box(tx - tw * 0.42f + k * tw * 0.27f, ground - h * 0.44f, tw * 0.1f, h * 0.32f), Hex("#f1dcae"), 1.5f);
    Inked(c,
          Polygon(
              {{tx - tw * 0.55f, ground - h * 0.44f}, {tx + tw * 0.55f, ground - h * 0.44f}, {tx, ground - h * 0.6f}}),
          Hex("#d9b277"), 1.5f);
  } else if (setting == "village") {
    for (int k = 0; k < 3; ++k) {
      // The left edges stand at 0.12, 0.42 and 0.72 of the width, and the last house ends at 0.88.
      // The roof juts out 8 pixels on each side whatever the scale.
      const float hx = x + w * (0.12f + k * 0.3f), hw = w * 0.16f, hh = h * 0.2f;
      Inked(c, Box(hx, ground - hh, hw, hh), Hex("#f1d7a4"), 1.5f);
      Inked(c, Polygon({{hx - 8, ground - hh}, {hx + hw + 8, ground - hh}, {hx + hw * 0.5f, ground - hh - h * 0.13f}}),
            Hex("#ad521d"), 1.5f);
      c.Fill(Fillable(Box(hx + hw * 0.35f, ground - hh * 0.6f, hw * 0.3f, hh * 0.6f)), Hex("#5c3016"));
      c.Fill(Fillable(Box(hx + hw * 0.08f, ground - hh * 0.8f, hw * 0.2f, hh * 0.25f)),
             night ? Hex("#ffd36a") : Hex("#7fb6d9"));
    }
  } else if (setting != "mountain") {
    for (int k = 0; k < 30; ++k) {
      const float fx = x + w * Noise(k * 2.7f, 7.1f, 31), fy = ground + h * 0.2f * Noise(k * 1.3f, 3.3f, 32);
      c.Fill(Fillable(Circle(fx, fy, 2.2f)), k % 2 ? Hex("#fff3c4") : Hex("#f08a6a"));
    }
  }
  // Ground in front.
  c.Fill([=](float px,
             float py) { return (px >= x && px <= x + w && py >= ground + h * 0.04f && py <= y + h) ? 1.0f : 0.0f; },
         VerticalGradient(ground, y + h, Shade(near, 0.1f), Shade(near, -0.25f)));
}

void PaintLanterns(Canvas& c, bool lit, float x, float y, float w, float h) {
  // The string is a parabola that is 0 at both ends and 1 in the middle after the factor 4. It
  // hangs at 0.16 of the height at the sides and at 0.24 in the middle.
  const float sy = y + h * 0.16f, sag = h * 0.08f;
  auto string_y = [=](float px) {
    const float u = (px - x) / w;
    return sy + sag * 4.0f * u * (1.0f - u);
  };
  c.Fill(
      [=](float px, float py) {
        // Measures straight up and down instead of across the line, which is close enough while
        // the sag is shallow.
        return px < x || px > x + w ? 0.0f : std::clamp(1.2f - std::fabs(py - string_y(px)), 0.0f, 1.0f);
      },
      kInk);
  for (int k = 0; k < 6; ++k) {
    // Lanterns hang in the middle of six equal parts, so the outer ones keep half a part from the
    // ends. Each centre is 0.05 of the height below the string, slightly more than the lantern's
    // half height of 0.0455, so the string passes just above.
    const float lx = x + w * (k + 0.5f) / 6.0f, ly = string_y(lx) + h * 0.05f, lr = h * 0.035f;
    if (lit) c.Fill(Ellipse(lx, ly, lr * 4.0f, lr * 4.0f, lr * 3), Colour{1.0f, 0.85f, 0.4f, 0.35f});
    Inked(c, Oval(lx, ly, lr, lr * 1.3f),
          lit ? VerticalGradient(ly - lr, ly + lr, Hex("#fff3c4"), Hex("#f2a030"))
              : VerticalGradient(ly - lr, ly + lr, Hex("#8a8a86"), Hex("#4a4a48")),
          1.5f);
  }
}

void PaintEmberKey(Canvas& c, float x, float y, float size) {
  // size is half the height of the diamond, so the full figure is twice as high as size; the glow
  // spreads beyond that and goes down first.
  c.Fill(Ellipse(x, y, size * 2.2f, size * 2.2f, size * 1.6f), Colour{1.0f, 0.55f, 0.15f, 0.45f});
  Inked(c, Polygon({{x, y - size}, {x + size * 0.6f, y}, {x, y + size}, {x - size * 0.6f, y}}),
        VerticalGradient(y - size, y + size, Hex("#fff1a8"), Hex("#e8572a")), 2.0f);
  c.Fill(Fillable(Polygon(
             {{x - size * 0.15f, y - size * 0.6f}, {x + size * 0.15f, y - size * 0.2f}, {x - size * 0.25f, y}})),
         Colour{1, 1, 1, 0.7f});
}

void PaintComicPanel(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const float m = 5;  // the ink border
  // The content is laid out inside the border, yet figures or glows may spill past it. The border
  // is therefore inked last, over whatever reached into its 5 pixels.
  const float x = ox + m, y = oy + m, iw = w - 2 * m, ih = h - 2 * m;
  PaintSetting(c, Word(r, "setting", "meadow"), Word(r, "night", "0") == "1", x, y, iw, ih);
  const std::string lanterns = Word(r, "lanterns", "none");
  if (lanterns != "none")
    PaintLanterns(c, lanterns == "lit", x, y + (Word(r, "caption", "0") == "1" ? 40.0f : 0.0f), iw, ih);
  // The figures are separated by spaces, each a name and a place across the panel, as in hero:0.3
  // guide:0.7. They are painted in that order, so a later figure stands in front of an earlier
  // one.
  std::istringstream figures(Word(r, "figures", ""));
  for (std::string entry; figures >> entry;) {
    const size_t colon = entry.find(':');
    const std::string who = entry.substr(0, colon);
    // Without a colon the figure stands in the middle, and substr above then gives the whole entry
    // as the name. Text that is no number reads as 0, the left edge, and the value is not limited
    // to the panel.
    const float fx = colon == std::string::npos ? 0.5f : std::strtof(entry.c_str() + colon + 1, nullptr);
    // A panel 300 pixels high inside gives figures of 174 by about 96. All feet share the line at
    // 0.95 of the height, where the shadow lies.
    const float fh = ih * 0.58f, fw = fh * 0.55f;
    c.Fill(Fillable(Oval(x + iw * fx, y + ih * 0.95f, fw * 0.42f, ih * 0.025f)), Colour{0.05f, 0.02f, 0.0f, 0.3f});
    PaintCharacter(c, who, x + iw * fx - fw * 0.5f, y + ih * 0.95f - fh, fw, fh, true, 2.0f);
  }
  // The attribute's presence decides whether the key is drawn, so it is asked for directly; Num
  // alone would fall back to 0.5. The pointer is tested first because a recipe may come without an
  // element.
  if (r.element && r.element->Has("key"))
    PaintEmberKey(c, x + iw * Num(r, "key", 0.5f), y + ih * Num(r, "key_y", 0.55f), ih * 0.08f);
  // The caption strip is 40 pixels high, the same amount by which the lanterns were moved down
  // above, so change both together. It covers any scenery or figure that reaches so high.
  if (Word(r, "caption", "0") == "1") {
    c.Fill(Fillable(Box(x, y, iw, 40)), Hex("#fff3c4"));
    c.Fill(Fillable(Box(x, y + 40, iw, 2.5f)), kInk);
  }
  // The panel's ink border.
  c.Fill(Fillable(Cut(Box(ox, oy, w, h, 3), Box(x, y, iw, ih))), kInk);
}

// The paper of a comics page: warm, faintly speckled, with a darker edge.
void PaintComicPage(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  c.Fill(Fillable(Box(ox, oy, w, h)), [=](float x, float y) {
    // Both values run from -0.5 to 0.5, so the darkening is 0 in the middle, 0.4 halfway along a
    // side and 0.8 in the corners.
    const float u = (x - ox) / w - 0.5f, v = (y - oy) / h - 0.5f;
    const float edge = std::clamp((u * u + v * v) * 1.6f, 0.0f, 1.0f);
    const float speck = Noise(x * 0.35f, y * 0.35f, 13) * 0.06f - 0.03f;
    return Shade(Mix(Hex("#f7ead0"), Hex("#c9a06a"), edge), speck);
  });
}
}  // namespace

// The map is built on the first call and lives until the program ends, so callers may keep the
// reference. A new painter needs the same parameters as the others and an entry here; without one
// it cannot be found by name.
const std::map<std::string, ExtraPainter>& StoryPainters() {
  static const std::map<std::string, ExtraPainter> kPainters = {
      {"trophy", {PaintTrophy, 1, {}}},
      {"trophy_room", {PaintTrophyRoom, 1, {}}},
      {"rays", {PaintRays, 1, {}}},
      {"portrait", {PaintPortrait, 1, {}}},
      {"bubble", {PaintBubble, 1, {}}},
      {"comic_panel", {PaintComicPanel, 1, {}}},
      {"comic_page", {PaintComicPage, 1, {}}},
  };
  return kPainters;
}

}  // namespace content
