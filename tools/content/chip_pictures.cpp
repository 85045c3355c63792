/*
 * Draws the pictures of the match board cell by cell: gems, crystals, ice and iron covers, glows,
 * bomb auras and bursts. ChipPainters hands out a table from picture name to painter. A painter
 * takes the recipe's width and height as the size of its drawing area and the cell index as the
 * choice of colour or variant, and stacks Canvas fills from back to front. Shapes are distance
 * functions, negative inside, which EdgeCoverage turns into anti-aliased coverage. The painters
 * keep no state between calls, but the gem, highlight and selection painters share proportions
 * that must stay equal for their pictures to line up.
 */
#include "tools/content/chip_pictures.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {
constexpr float kPi = 3.14159265358979f;
// The last index of a sheet with eight cells; the five colours take 0 to 4.
constexpr int kStoneCell = 7;
// Must match the length of kGem and the numbered cases in GemShape, since one index picks both
// colour and shape.
constexpr int kColours = 5;

// The five chip colours, told apart by hue and by lightness: ruby, emerald, sapphire,
// topaz, amethyst. Their shapes differ too: circle, square, diamond, star, triangle.
const Colour kGem[kColours] = {{0.86f, 0.16f, 0.20f, 1},
                               {0.20f, 0.70f, 0.27f, 1},
                               {0.16f, 0.46f, 0.90f, 1},
                               {0.98f, 0.76f, 0.16f, 1},
                               {0.62f, 0.30f, 0.84f, 1}};
const Colour kStone{0.55f, 0.51f, 0.47f, 1};
const Colour kGold{0.95f, 0.76f, 0.36f, 1};
const Colour kGlowGold{1.0f, 0.88f, 0.54f, 1};
const Colour kWhite{1, 1, 1, 1};

// Indices outside the colours fall back to stone, blank cells 5 and 6 included, so painters ask
// Painted first.
Colour CellColour(int cell) { return cell >= 0 && cell < kColours ? kGem[cell] : kStone; }
// Cells 5 and 6 hold no chip and stay transparent.
bool Painted(int cell) { return cell < kColours || cell == kStoneCell; }

float Smooth(float e0, float e1, float x) {
  // e0 and e1 must differ, as their difference is the divisor. Smooth(0, 3, 1.5) gives 0.5.
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// -- Shapes: signed distances in pixels (negative inside), centred on (0, 0), y down ------
using Shape = std::function<float(float x, float y)>;

float Circle(float x, float y, float r) { return std::sqrt(x * x + y * y) - r; }

float Box(float x, float y, float half, float round) {
  // The box is shrunk by the corner radius here and grown by it at the end, so its flat sides
  // still lie at half from the centre. round must not exceed half.
  const float qx = std::fabs(x) - (half - round), qy = std::fabs(y) - (half - round);
  return std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f)) +
         std::min(std::max(qx, qy), 0.0f) - round;
}

// A rhombus standing on a point: the cut diamond, taller than wide.
float Diamond(float x, float y, float half_width, float half_height) {
  // The line equation of a side divided by the length of its gradient, which gives pixels. With
  // half sizes 3 and 4 the centre measures -12 / 5 = -2.4. Beyond the tips the value falls short
  // of the true distance.
  return (std::fabs(x) * half_height + std::fabs(y) * half_width - half_width * half_height) /
         std::sqrt(half_width * half_width + half_height * half_height);
}

// A five-pointed star, point up, slightly rounded.
float Star(float x, float y, float r, float inner, float round) {
  // Fold into one of ten wedges and measure against the edge from point to notch.
  float a = std::atan2(x, -y);
  const float wedge = 2.0f * kPi / 5.0f;
  // atan2 can be negative, and fmod keeps the sign of its argument, so a full turn is added first.
  a = std::fmod(a + 2.0f * kPi, wedge);
  // Mirrors the second half of the 72 degree wedge onto the first, leaving a single edge to
  // measure.
  if (a > wedge / 2) a = wedge - a;
  const float len = std::sqrt(x * x + y * y);
  const float px = len * std::sin(a), py = len * std::cos(a);
  // Leaves room for the rounding, which is added back at the end: the tip ends at r - round. For
  // the topaz that is 1.1 - 0.06 = 1.04 times the gem radius.
  const float r2 = r - round * 2.0f;
  const float ax = 0, ay = r2;
  const float bx = inner * r2 * std::sin(wedge / 2), by = inner * r2 * std::cos(wedge / 2);
  const float ex = bx - ax, ey = by - ay;
  // Clamping keeps the nearest point on the edge itself, so tips and notches are measured as
  // points and not along an endless line.
  const float t = std::clamp(((px - ax) * ex + (py - ay) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
  const float dx = px - (ax + ex * t), dy = py - (ay + ey * t);
  // Inside when the point lies on the centre's side of the edge from the point to the notch.
  const float side = ex * (py - ay) - ey * (px - ax), centre = ex * (-ay) - ey * (-ax);
  const float inside = (side > 0) == (centre > 0) ? -1.0f : 1.0f;
  return std::sqrt(dx * dx + dy * dy) * inside - round;
}

// An equilateral triangle, point up, its centroid a little below the middle.
float Triangle(float x, float y, float r, float round) {
  const float k = std::sqrt(3.0f);
  // Shrinks the triangle first, since subtracting round from the distance grows it again.
  const float rr = r - round;
  float px = std::fabs(x) - rr;
  // Turns y upwards and moves the base to py = 0. The 0.12 shift lowers the figure, putting the
  // unrounded tip about 1.04 rr above the origin and the base about 0.70 rr below it.
  float py = -(y - rr * 0.12f) + rr / k;
  // A point beyond the slanted side is reflected so that this side takes the base's place; after
  // that the base is the one side to measure.
  if (px + k * py > 0) {
    const float nx = (px - k * py) / 2, ny = (-k * px - py) / 2;
    px = nx;
    py = ny;
  }
  // The base now runs from -2 * rr to 0. Removing the part along it leaves the offset to its
  // nearest point.
  px -= std::clamp(px, -2 * rr, 0.0f);
  return -std::sqrt(px * px + py * py) * (py < 0 ? -1.0f : 1.0f) - round;
}

// A rough boulder: a circle whose edge wanders.
float Boulder(float x, float y, float r) {
  const float a = std::atan2(y, x);
  // Whole multiples of the angle make the outline meet itself where atan2 jumps from pi to -pi.
  // The waves add up to at most 0.095, so the edge stays between 0.845 and 1.035 of r.
  const float wobble = std::sin(a * 3 + 0.7f) * 0.05f + std::sin(a * 7 + 2.1f) * 0.03f + std::sin(a * 11) * 0.015f;
  return std::sqrt(x * x + y * y) - r * (0.94f + wobble);
}

// The gem shapes per colour, r the radius in pixels.
Shape GemShape(int cell, float r) {
  // The case numbers follow the order of kGem. The factors set how far a shape reaches for the
  // same r: the circle 0.96 r, the diamond 1.1 r upwards. r is captured by value, so the shape
  // outlives this call.
  switch (cell) {
    case 0: return [r](float x, float y) { return Circle(x, y, r * 0.96f); };
    case 1: return [r](float x, float y) { return Box(x, y, r * 0.84f, r * 0.2f); };
    case 2: return [r](float x, float y) { return Diamond(x, y, r * 0.9f, r * 1.1f); };
    case 3: return [r](float x, float y) { return Star(x, y, r * 1.1f, 0.55f, r * 0.06f); };
    case 4: return [r](float x, float y) { return Triangle(x, y, r * 0.98f, r * 0.12f); };
    default: return [r](float x, float y) { return Boulder(x, y, r); };
  }
}

// The outward direction of a shape's edge at a point.
void Normal(const Shape& s, float x, float y, float& nx, float& ny) {
  // Central differences, three quarters of a pixel to either side. This works for any distance
  // function, so shapes need no normal of their own.
  const float e = 0.75f;
  nx = s(x + e, y) - s(x - e, y);
  ny = s(x, y + e) - s(x, y - e);
  const float len = std::sqrt(nx * nx + ny * ny);
  // The differences cancel where the distance is level, as at the centre of a circle. Pointing up
  // there avoids dividing by zero.
  if (len < 1e-5f) {
    nx = 0;
    ny = -1;
  } else {
    nx /= len;
    ny /= len;
  }
}

// Coverage of a shape placed at (cx, cy).
Canvas::Coverage Covers(const Shape& s, float cx, float cy, float grow = 0, float soft = 1) {
  // A positive grow swells the shape by that many pixels and a negative one shrinks it. The shape
  // is copied into the returned function.
  return [=](float x, float y) { return EdgeCoverage(s(x - cx, y - cy) - grow, soft); };
}

// A four-pointed sparkle.
float Sparkle(float x, float y, float r) {
  // The result is a plain ratio, not pixels: -1 at the centre and 0 at the tips, and also 0 at (r
  // / 4, r / 4), which gives the pinched waist. Callers multiply it to set how sharp the edge is.
  const float ax = std::fabs(x), ay = std::fabs(y);
  return std::pow(ax / r, 0.5f) + std::pow(ay / r, 0.5f) - 1.0f;
}

// -- The gem ---------------------------------------------------------------------------
// Lit from the top left: a bevelled edge that catches the light above and falls into
// shade below, a flat table, a bright glint and a dark rim against the board.
// The glint sits on the upper left of the table: further in on the pointed shapes.
void PaintGemBody(Canvas& c, const Shape& s, float cx, float cy, float r, Colour base, bool stone, bool pointed) {
  // The direction towards the light, close to unit length, so lam below runs from about -1 to 1. y
  // grows downwards, hence the negative value for up.
  const float lx = -0.55f, ly = -0.83f;
  // Drop shadow.
  c.Fill([=](float x, float y) { return EdgeCoverage(s(x - cx, y - cy - r * 0.09f) + 1.0f, r * 0.22f); },
         Colour{0.10f, 0.04f, 0.0f, 0.45f});
  // The width of the bevel in pixels; a stone's is broader and so looks rounder.
  const float bevel = r * (stone ? 0.45f : 0.3f);
  const float glint_x = pointed ? 0.14f : 0.36f, glint_y = pointed ? 0.3f : 0.42f;
  c.Fill(Covers(s, cx, cy), [=](float x, float y) {
    const float px = x - cx, py = y - cy;
    // Depth below the edge, positive inside the gem.
    const float d = -s(px, py);
    float nx, ny;
    Normal(s, px, py, nx, ny);
    const float lam = nx * lx + ny * ly;  // > 0 where the bevel faces the light
    // 0 at the outline and 1 from the bevel's full depth inwards; it blends from the lit edge
    // colour to the flat table.
    const float t = Smooth(0, bevel, d);
    // The table darkens downwards: the amount is 0.18 at py = -r, 0.01 in the middle and -0.16 at
    // py = r.
    Colour table = Shade(base, 0.18f - 0.34f * (py / r + 1) * 0.5f);
    if (stone) {
      // The two noises add up to 0..0.42; taking off 0.21 centres the grain on zero, so it
      // lightens as much as it darkens.
      const float grain = Noise(x * 0.35f, y * 0.35f, 21) * 0.22f + Noise(x * 0.09f, y * 0.09f, 23) * 0.2f - 0.21f;
      table = Shade(Shade(base, 0.25f * (-px * 0.4f - py) / r), grain);
      // Places where a noise passes through 0.5 form thin winding lines. One noise is stretched
      // along x and the other along y, so cracks run both ways.
      const float crack = std::min(std::fabs(Noise(x * 0.05f, y * 0.16f, 29) - 0.5f),
                                   std::fabs(Noise(x * 0.15f, y * 0.045f, 31) - 0.5f));
      // Cracks are deepest on the line and fade out at 0.03 from it. The depth test keeps them off
      // the outermost two pixels.
      if (crack < 0.03f && d > 2) table = Shade(table, -0.45f * (1 - crack / 0.03f));
    }
    // lam carries its sign into Shade: edges facing the light go towards white, the others towards
    // black.
    const Colour edge = Shade(base, lam > 0 ? lam * 0.55f : lam * 0.6f);
    return Mix(edge, table, t);
  });
  if (!stone) {
    // The table's outline: the cut's inner edge, bright above, dark below.
    c.Fill(
        [=](float x, float y) {
          const float d = -s(x - cx, y - cy);
          // A line two pixels wide at the bevel's inner depth. Its peak of 0.6 multiplies the
          // paint's alpha, so the white part reaches 0.6 * 0.55 = 0.33.
          return std::clamp(1.0f - std::fabs(d - bevel) / 1.0f, 0.0f, 1.0f) * 0.6f;
        },
        [=](float, float y) {
          return (y < cy) ? Colour{1, 1, 1, 0.55f} : WithAlpha(Shade(base, -0.5f), 0.5f);
        });
    // Light thrown back up from the board through the gem.
    c.Fill(Intersect(Covers(s, cx, cy, 0), Ellipse(cx + r * 0.08f, cy + r * 0.48f, r * 0.5f, r * 0.28f, r * 0.3f)),
           WithAlpha(Shade(base, 0.55f), 0.45f));
    // The glint.
    c.Fill(Intersect(Covers(s, cx, cy, -1.5f),
                     Ellipse(cx - r * (glint_x - 0.06f), cy - r * glint_y, r * 0.32f, r * 0.17f, r * 0.2f)),
           Colour{1, 1, 1, 0.8f});
    c.Fill(Intersect(Covers(s, cx, cy, 1),
                     [=](float x, float y) {
                       // Sparkle returns a ratio, so the factor 4 sharpens its edge: coverage
                       // drops from full to none while the ratio goes from -0.125 to 0.125.
                       return EdgeCoverage(Sparkle(x - cx + r * glint_x, y - cy + r * glint_y, r * 0.3f) * 4);
                     }),
           Colour{1, 1, 1, 0.9f});
  } else {
    // Stone gets a single faint, warm highlight in place of the gem's sharp reflections.
    c.Fill(Intersect(Covers(s, cx, cy, 2), Ellipse(cx - r * 0.32f, cy - r * 0.4f, r * 0.34f, r * 0.2f, r * 0.3f)),
           Colour{1, 0.97f, 0.9f, 0.25f});
  }
  // The rim.
  c.Fill([=](float x, float y) { return std::clamp(1.3f - std::fabs(s(x - cx, y - cy) + 0.4f), 0.0f, 1.0f); },
         WithAlpha(Shade(base, -0.62f), 0.9f));
}

void PaintChip(Canvas& c, const PictureRecipe& r, int cell) {
  if (!Painted(cell)) return;
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  // Together with the small lift of the centre this keeps the shapes inside the cell. The tallest,
  // the diamond, reaches 1.1 * 0.42 = 0.462 of the cell size from its centre. PaintHighlight and
  // PaintSelect repeat the radius and the lift and must change along with them.
  const float radius = std::min(w, h) * 0.42f;
  // Cells from 2 up are the pointed shapes, whose glint sits further in. Stone also passes this
  // test, but its branch does not use the glint position.
  PaintGemBody(c, GemShape(cell, radius), w / 2, h / 2 - radius * 0.04f, radius, CellColour(cell), cell == kStoneCell,
               cell >= 2);
}

// The chip that carries a crystal: the gem with a glowing crystal set into its table.
void PaintCrystalChip(Canvas& c, const PictureRecipe& r, int cell) {
  if (!Painted(cell)) return;
  // The whole chip goes down first, because the crystal's glow and facets are blended over it.
  PaintChip(c, r, cell);
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const float radius = std::min(w, h) * 0.42f, cx = w / 2, cy = h / 2;
  const Colour base = CellColour(cell);
  c.Fill(Ellipse(cx, cy, radius * 0.62f, radius * 0.62f, radius * 0.5f), WithAlpha(Shade(base, 0.75f), 0.7f));
  // A rhombus as a ratio: -1 in the centre, 0 on the edge. Multiplying by radius * 0.3, the half
  // width, turns it into pixels along x.
  auto crystal = [=](float x, float y) {
    return std::fabs(x - cx) / (radius * 0.3f) + std::fabs(y - cy) / (radius * 0.56f) - 1.0f;
  };
  c.Fill([=](float x, float y) { return EdgeCoverage(crystal(x, y) * radius * 0.3f + 1.2f); },
         WithAlpha(Shade(base, -0.55f), 0.95f));
  c.Fill([=](float x, float y) { return EdgeCoverage(crystal(x, y) * radius * 0.3f); },
         [=](float x, float y) {
           // Four facets: light on the upper left, deep on the lower right.
           const bool left = x < cx, up = y < cy;
           // One facet is brightest, the two beside it share a middle tone and the last is
           // darkest, which reads as light from the upper left.
           const float lift = left && up ? 0.85f : (left || up) ? 0.55f : 0.2f;
           return Shade(base, lift);
         });
  c.Fill(
      [=](float x, float y) {
        return EdgeCoverage(Sparkle(x - cx + radius * 0.1f, y - cy + radius * 0.25f, radius * 0.22f) * 3);
      },
      Colour{1, 1, 1, 0.95f});
}

// The crystal alone, per colour, as it flies to the panel.
void PaintCrystal(Canvas& c, const PictureRecipe& r, int cell) {
  // Stone has no crystal, so this test is stricter than Painted and leaves cell 7 blank as well.
  if (cell >= kColours) return;
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height), cx = w / 2, cy = h / 2;
  const float rx = w * 0.3f, ry = h * 0.44f;
  const Colour base = kGem[cell];
  auto crystal = [=](float x, float y) { return std::fabs(x - cx) / rx + std::fabs(y - cy) / ry - 1.0f; };
  // The shadow is the same rhombus two pixels lower with a three pixel soft edge. It comes first
  // so that the crystal covers most of it.
  c.Fill([=](float x, float y) { return EdgeCoverage(crystal(x, y - 2) * rx + 1, 3); }, Colour{0.1f, 0.04f, 0, 0.4f});
  c.Fill([=](float x, float y) { return EdgeCoverage(crystal(x, y) * rx + 1.2f); }, WithAlpha(Shade(base, -0.55f), 1));
  c.Fill([=](float x, float y) { return EdgeCoverage(crystal(x, y) * rx); },
         [=](float x, float y) {
           const bool left = x < cx, up = y < cy;
           return Shade(base, left && up ? 0.7f : (left || up) ? 0.3f : -0.15f);
         });
  c.Fill(
      [=](float x, float y) { return EdgeCoverage(Sparkle(x - cx + rx * 0.3f, y - cy + ry * 0.35f, rx * 0.5f) * 3); },
      Colour{1, 1, 1, 0.95f});
}

// A white halo that the game tints.
void PaintWhiteGlow(Canvas& c, const PictureRecipe& r, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height), cx = w / 2, cy = h / 2;
  const float size = std::min(w, h) / 2;
  c.Fill(
      [=](float x, float y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / size;
        // The falloff is steep enough to vanish before the border: at d = 1 it is about 0.0002,
        // which rounds to alpha 0, so no square outline shows.
        return std::clamp(std::exp(-d * d / 0.12f) * 0.95f, 0.0f, 1.0f);
      },
      kWhite);
}

// The highlight wave's sheen: the gem's shape in soft white, brightest at its edge.
void PaintHighlight(Canvas& c, const PictureRecipe& r, int cell) {
  if (!Painted(cell)) return;
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  // Same radius and centre as PaintChip, so that the sheen lies exactly over the gem.
  const float radius = std::min(w, h) * 0.42f, cx = w / 2, cy = h / 2 - radius * 0.04f;
  const Shape s = GemShape(cell, radius);
  // The halo is full at the gem's outline and fades to nothing six pixels outside it.
  c.Fill([=](float x, float y) { return EdgeCoverage(s(x - cx, y - cy) - 3.0f, 6.0f); },
         Colour{1, 0.97f, 0.85f, 0.45f});
  c.Fill(Covers(s, cx, cy), [=](float x, float y) {
    // The band is strongest along the diagonal from lower left to upper right. Alpha goes from
    // 0.35 away from it to 0.8 on it.
    const float band = std::clamp(1.0f - std::fabs((x - cx) + (y - cy)) / (radius * 0.9f), 0.0f, 1.0f);
    return Colour{1, 1, 1, 0.35f + 0.45f * band};
  });
}

// The selection marker: a golden outline round the gem's shape with a warm halo.
void PaintSelect(Canvas& c, const PictureRecipe& r, int cell) {
  if (!Painted(cell)) return;
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  // Same radius and centre as PaintChip; otherwise the outline would not follow the gem's edge.
  const float radius = std::min(w, h) * 0.42f, cx = w / 2, cy = h / 2 - radius * 0.04f;
  const Shape s = GemShape(cell, radius);
  c.Fill(
      [=](float x, float y) {
        const float d = s(x - cx, y - cy);
        // The halo is left out inside the shape, so the gem's face is not tinted when the marker
        // is drawn with it.
        return d > 0 ? std::exp(-d * d / 30.0f) * 0.8f : 0.0f;
      },
      kGlowGold);
  // The outline is centred 1.5 pixels outside the edge: solid from 0.5 to 2.5 pixels and faded out
  // at -0.5 and 3.5.
  c.Fill(
      [=](float x, float y) { return std::clamp(2.0f - std::fabs(s(x - cx, y - cy) - 1.5f), 0.0f, 1.0f); },
      [=](float, float y) { return Mix(Shade(kGold, 0.6f), Shade(kGold, -0.2f), (y - cy + radius) / (2 * radius)); });
}

// Ice: a pane of frosted ice over the chip, bright at its bevelled edge.
void PaintIce(Canvas& c, const PictureRecipe& r, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height), cx = w / 2, cy = h / 2;
  const float half = std::min(w, h) * 0.46f;
  auto d = [=](float x, float y) { return Box(x - cx, y - cy, half, half * 0.3f); };
  c.Fill([=](float x, float y) { return EdgeCoverage(d(x, y)); },
         [=](float x, float y) {
           // Slanted streaks that repeat every 22 units of x - y and fade out 4 units from their
           // middle. The 300 keeps fmod's argument positive, which holds while the offsets from
           // the centre differ by less than that.
           const float streak = std::clamp(
               1.0f - std::fabs(std::fmod((x - cx) - (y - cy) + 300.0f, 22.0f) - 11.0f) / 4.0f, 0.0f, 1.0f);
           const float frost = Noise(x * 0.25f, y * 0.25f, 41) * 0.25f;
           const float inner = -d(x, y);
           // 1 at the pane's rim, falling to 0 at 35 percent of the half size inwards.
           const float edge = 1.0f - Smooth(0, half * 0.35f, inner);
           // Alpha starts at 0.22, so the chip shows through the middle. At its highest the sum is
           // 0.22 + 0.25 + 0.18 + 0.45 = 1.1, which Canvas::Fill clamps to 1.
           return Colour{0.78f + frost * 0.4f, 0.92f, 1.0f, 0.22f + frost + streak * 0.18f + edge * 0.45f};
         });
  c.Fill([=](float x, float y) { return std::clamp(1.6f - std::fabs(d(x, y) + 1.2f), 0.0f, 1.0f); },
         [=](float, float y) {
           return Colour{1, 1, 1, y < cy ? 0.95f : 0.6f};
         });
  // Cracks of rime.
  c.Fill(
      [=](float x, float y) {
        // Lines where the noise crosses 0.5, as with the stone's cracks; they stop three pixels
        // short of the pane's edge.
        const float n = std::fabs(Noise(x * 0.09f, y * 0.09f, 43) - 0.5f);
        return d(x, y) < -3 && n < 0.02f ? 0.7f * (1 - n / 0.02f) : 0.0f;
      },
      Colour{1, 1, 1, 0.8f});
  c.Fill(Ellipse(cx - half * 0.45f, cy - half * 0.55f, half * 0.3f, half * 0.12f, 4), Colour{1, 1, 1, 0.7f});
}

// Tough: an iron frame with gilded rivets that clamps the chip.
void PaintTough(Canvas& c, const PictureRecipe& r, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height), cx = w / 2, cy = h / 2;
  const float half = std::min(w, h) * 0.47f, band = half * 0.17f;
  const Colour iron{0.40f, 0.38f, 0.40f, 1}, iron_dark{0.17f, 0.15f, 0.16f, 1};
  auto outer = [=](float x, float y) { return Box(x - cx, y - cy, half, half * 0.28f); };
  auto frame = [=](float x, float y) {
    const float o = outer(x, y);
    // Inside the outer box but not deeper than band. The middle measures positive and stays open
    // for the chip.
    return std::max(o, -(o + band));
  };
  // The corner plates join the frame.
  auto plates = [=](float x, float y) {
    // Folding by absolute value handles the four corners with one box. A plate spans 0.42 to 1.02
    // of half, so it is cut back to the frame's outline in the next step.
    const float px = std::fabs(x - cx) - half * 0.72f, py = std::fabs(y - cy) - half * 0.72f;
    return std::max(Box(px, py, half * 0.3f, half * 0.1f), outer(x, y));
  };
  // The minimum of two distances joins the shapes, so shadow, metal and outline treat frame and
  // plates as one piece.
  auto metal = [=](float x, float y) { return std::min(frame(x, y), plates(x, y)); };
  c.Fill([=](float x, float y) { return EdgeCoverage(metal(x, y - 2) + 0.5f, 3); }, Colour{0.05f, 0.02f, 0, 0.5f});
  c.Fill([=](float x, float y) { return EdgeCoverage(metal(x, y)); },
         [=](float x, float y) {
           float nx, ny;
           Normal(metal, x, y, nx, ny);
           // The same light direction as in PaintGemBody, so frame and gem look lit by one source.
           const float lam = -0.55f * nx - 0.83f * ny;
           // Confines the bevel light to the outer three pixels of the metal; further in the face
           // is flat.
           const float near = 1.0f - Smooth(0, 3, -metal(x, y));
           const float grain = Noise(x * 0.5f, y * 0.12f, 51) * 0.12f;
           return Shade(Mix(iron, iron_dark, (y - cy + half) / (2 * half)), lam * near * 0.6f + grain);
         });
  c.Fill([=](float x, float y) { return std::clamp(1.2f - std::fabs(metal(x, y) + 0.4f), 0.0f, 1.0f); },
         Colour{0.08f, 0.05f, 0.04f, 0.9f});
  for (int k = 0; k < 4; ++k) {
    // The low bit of k picks left or right and the next one top or bottom: k = 2 is the lower left
    // rivet.
    const float sx = cx + (k % 2 ? 1 : -1) * half * 0.74f, sy = cy + (k / 2 ? 1 : -1) * half * 0.74f;
    const float rr = half * 0.11f;
    c.Fill(Ellipse(sx, sy + 1, rr, rr), Colour{0.1f, 0.05f, 0, 0.6f});
    c.Fill(Ellipse(sx, sy, rr, rr), VerticalGradient(sy - rr, sy + rr, Shade(kGold, 0.5f), Shade(kGold, -0.4f)));
    c.Fill(Ellipse(sx - rr * 0.3f, sy - rr * 0.35f, rr * 0.35f, rr * 0.3f), Colour{1, 1, 0.95f, 0.85f});
  }
}

// The crystal's glow, per colour: a soft halo ring and four thin rays, open in the middle
// so that the crystal shows through.
void PaintGlow(Canvas& c, const PictureRecipe& r, int cell) {
  // Colours only, as in PaintCrystal, because this glow belongs to a crystal and stone has none.
  if (cell >= kColours) return;
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height), cx = w / 2, cy = h / 2;
  const float size = std::min(w, h) / 2;
  const Colour tint = Shade(kGem[cell], 0.45f);
  c.Fill(
      [=](float x, float y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / size;
        // A ring that peaks halfway to the border. At the centre and at d = 1 the exponent is
        // about -21, so both are practically empty.
        return std::exp(-(d - 0.5f) * (d - 0.5f) / 0.012f) * 0.75f;
      },
      tint);
  c.Fill(
      [=](float x, float y) {
        const float dx = std::fabs(x - cx) / size, dy = std::fabs(y - cy) / size;
        // A ray is thin across its axis and fades evenly along it, reaching zero at 1 / 1.4, about
        // 0.71 of the half size. Beyond that the value is negative and is cut off below.
        const float ray = std::max(std::exp(-dy * dy / 0.001f) * (1 - dx * 1.4f),
                                   std::exp(-dx * dx / 0.001f) * (1 - dy * 1.4f));
        const float d = std::sqrt(dx * dx + dy * dy);
        // Smooth removes the rays within 0.15 of the centre and brings them in fully by 0.35,
        // which keeps the middle open.
        return std::max(0.0f, ray) * Smooth(0.15f, 0.35f, d) * 0.7f;
      },
      Shade(tint, 0.5f));
}

// The crystal's flare: a white star with eight rays and a bright core.
void PaintFlare(Canvas& c, const PictureRecipe& r, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height), cx = w / 2, cy = h / 2;
  const float size = std::min(w, h) / 2;
  c.Fill(
      [=](float x, float y) {
        const float dx = (x - cx) / size, dy = (y - cy) / size;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float a = std::atan2(dy, dx);
        // The cosine peaks at the four axis directions, and the high power narrows the peaks to
        // thin rays. They end at d = 1.
        const float long_rays = std::pow(std::fabs(std::cos(a * 2)), 60.0f) * (1 - d);
        // The quarter-period shift moves the peaks to the diagonals. These rays end at 1 / 1.8,
        // about 0.56.
        const float short_rays = std::pow(std::fabs(std::cos(a * 2 + kPi / 2)), 60.0f) * (1 - d * 1.8f);
        const float core = std::exp(-d * d / 0.02f);
        // In the corners d is above 1 and both ray values can be negative; the 0 keeps them from
        // eating into the core.
        return std::clamp(std::max({long_rays, short_rays, 0.0f}) + core, 0.0f, 1.0f);
      },
      Colour{1, 0.98f, 0.9f, 1});
}

// The selected chip's warm pulse.
void PaintSelectedGlow(Canvas& c, const PictureRecipe& r, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height), cx = w / 2, cy = h / 2;
  const float size = std::min(w, h) / 2;
  c.Fill(
      [=](float x, float y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / size;
        // Peaks at 0.62 of the half size, is next to nothing in the middle and rounds to zero at
        // the border.
        return std::exp(-(d - 0.62f) * (d - 0.62f) / 0.02f) * 0.85f;
      },
      kGlowGold);
}

// -- Bombs: an aura behind the chip, larger than it; the variant (cell 0-2) adds ornament --
void PaintBombSimple(Canvas& c, const PictureRecipe& r, int cell) {
  // The sheet has four cells but three variants, so the last cell stays blank.
  if (cell > 2) return;
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height), cx = w / 2, cy = h / 2;
  const float size = std::min(w, h) / 2;
  const int spikes = 8 + 4 * cell;  // a quarter turn maps the star onto itself
  // The tips move outwards with the variant: 0.78, 0.86 and 0.94 of the half size.
  const float reach = 0.78f + 0.08f * cell;
  const Colour hot = cell == 2 ? Colour{1.0f, 0.32f, 0.12f, 1} : Colour{1.0f, 0.5f, 0.1f, 1};
  auto flame = [=](float x, float y) {
    const float dx = (x - cx) / size, dy = (y - cy) / size;
    const float d = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
    // The sine term shifts the wave slightly round the circle, so the flames lean and are not
    // evenly spaced.
    const float wave = 0.5f + 0.5f * std::cos(a * spikes + std::sin(a * 3) * 0.6f);
    // The edge runs from 0.5 in the notches to reach at the tips. The power above 1 narrows the
    // tips and widens the notches.
    const float edge = 0.5f + (reach - 0.5f) * std::pow(wave, 1.6f);
    // This is the distance along the radius, not to the nearest edge, so outlines come out thinner
    // on the steep flanks of a flame.
    return (d - edge) * size;  // pixels, negative inside
  };
  c.Fill([=](float x, float y) { return EdgeCoverage(flame(x, y) + 2, 5); }, WithAlpha(hot, 0.45f));
  c.Fill([=](float x, float y) { return EdgeCoverage(flame(x, y)); },
         [=](float x, float y) {
           const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / size;
           return Mix(Colour{1.0f, 0.95f, 0.55f, 1}, hot, Smooth(0.45f, reach, d));
         });
  c.Fill([=](float x, float y) { return std::clamp(1.2f - std::fabs(flame(x, y) + 0.5f), 0.0f, 1.0f); },
         Colour{0.55f, 0.15f, 0.02f, 0.8f});
  // The gold ring has the radius of the notches, so it traces the base of the flames.
  if (cell >= 1) {
    c.Fill(
        [=](float x, float y) {
          const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
          return std::clamp(2.2f - std::fabs(d - size * 0.5f), 0.0f, 1.0f);
        },
        VerticalGradient(cy - size * 0.5f, cy + size * 0.5f, Shade(kGold, 0.5f), Shade(kGold, -0.3f)));
  }
  if (cell == 2) {
    for (int k = 0; k < 8; ++k) {
      // At 0.9 with arms of 0.1 the sparkles stay within the half size. The turn of 0.2 keeps them
      // off the axes.
      const float a = kPi * 2 * k / 8 + 0.2f, rr = size * 0.9f;
      const float sx = cx + std::cos(a) * rr, sy = cy + std::sin(a) * rr;
      c.Fill([=](float x, float y) { return EdgeCoverage(Sparkle(x - sx, y - sy, size * 0.1f) * 3); },
             Colour{1, 0.92f, 0.6f, 0.95f});
    }
  }
}

void PaintBombCross(Canvas& c, const PictureRecipe& r, int cell) {
  if (cell > 2) return;
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height), cx = w / 2, cy = h / 2;
  const float size = std::min(w, h) / 2;
  const Colour bolt{0.45f, 0.85f, 1.0f, 1};
  const int arrows = 4;
  const float len = 0.88f + 0.05f * cell;
  auto arrow = [=](float x, float y) {
    // Starts far outside, so the first arrow replaces it; the minimum over the four arrows is
    // their union.
    float best = 1e9f;
    for (int k = 0; k < arrows; ++k) {
      const float a = 2 * kPi * k / arrows;
      // Projects the point onto the arrow's axis: along runs outwards from the centre, across is
      // the sideways offset, both as parts of the half size.
      const float along = ((x - cx) * std::cos(a) + (y - cy) * std::sin(a)) / size;
      const float across = std::fabs(-(x - cx) * std::sin(a) + (y - cy) * std::cos(a)) / size;
      // A shaft from the chip's edge and a head at its tip.
      const float shaft = std::max({0.36f - along, along - (len - 0.18f), across - 0.07f});
      // The head narrows from a half width of 0.26 * 0.75 = 0.195 to a point at len. It starts
      // 0.08 before the shaft ends, so no gap opens between them.
      const float head = std::max({(len - 0.26f) - along, across - (len - along) * 0.75f, along - len});
      best = std::min(best, std::min(shaft, head));
    }
    return best * size;
  };
  c.Fill([=](float x, float y) { return EdgeCoverage(arrow(x, y) - 1, 6); }, WithAlpha(bolt, 0.5f));
  c.Fill([=](float x, float y) { return EdgeCoverage(arrow(x, y)); },
         [=](float x, float y) {
           const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / size;
           return Mix(Colour{0.95f, 1, 1, 1}, bolt, Smooth(0.4f, 0.95f, d));
         });
  c.Fill([=](float x, float y) { return std::clamp(1.2f - std::fabs(arrow(x, y) + 0.4f), 0.0f, 1.0f); },
         Colour{0.05f, 0.25f, 0.5f, 0.9f});
  if (cell >= 1) {
    c.Fill(
        [=](float x, float y) {
          const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
          return std::clamp(2.2f - std::fabs(d - size * 0.56f), 0.0f, 1.0f);
        },
        VerticalGradient(cy - size * 0.5f, cy + size * 0.5f, Shade(kGold, 0.5f), Shade(kGold, -0.3f)));
  }
  if (cell == 2) {
    // Sparks of charge between the arrows.
    for (int k = 0; k < 4; ++k) {
      // Starts at 45 degrees and steps by 90, which puts the sparks between the arrows.
      const float a = kPi / 4 + kPi / 2 * k, rr = size * 0.72f;
      const float sx = cx + std::cos(a) * rr, sy = cy + std::sin(a) * rr;
      c.Fill([=](float x, float y) { return EdgeCoverage(Sparkle(x - sx, y - sy, size * 0.16f) * 3); },
             Colour{0.85f, 0.97f, 1, 0.95f});
    }
  }
}

void PaintBombDiscard(Canvas& c, const PictureRecipe& r, int cell) {
  if (cell > 2) return;
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height), cx = w / 2, cy = h / 2;
  const float size = std::min(w, h) / 2;
  // The hole keeps its size, while the outer edge grows with the variant: 0.7, 0.76 and 0.82.
  const float inner = 0.46f, outer = 0.7f + 0.06f * cell;
  // A ring of the five colours, each segment a swirling blade.
  c.Fill(
      [=](float x, float y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / size;
        // This is a whole disc, not a ring, so the hole keeps a white veil of alpha 0.5 * 0.7 =
        // 0.35.
        return EdgeCoverage((d - outer) * size + 1, 5) * 0.5f;
      },
      Colour{1, 1, 1, 0.7f});
  c.Fill(
      [=](float x, float y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / size;
        return EdgeCoverage(std::max(inner - d, d - outer) * size);
      },
      [=](float x, float y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / size;
        // The angle turns with the distance from the inner edge, which bends the segments into
        // blades. In the first variant the outer edge is turned by 0.24 * 2.4, about 0.58 radians.
        float a = std::atan2(y - cy, x - cx) + (d - inner) * 2.4f;
        // Two full turns are added because fmod would keep a negative sign, and a negative k would
        // index outside kGem.
        a = std::fmod(a + 4 * kPi, 2 * kPi);
        const float f = a / (2 * kPi) * kColours;
        // The remainder catches f rounding up to exactly kColours at the end of the turn.
        const int k = static_cast<int>(f) % kColours;
        const float within = f - std::floor(f);
        const Colour base = kGem[k];
        // Bright at the inner edge and plain at the outer one; the last tenth of a segment is
        // darkened to mark the seam to the next blade.
        const float lit = 0.35f * (1 - (d - inner) / (outer - inner)) - (within > 0.9f ? 0.4f : 0.0f);
        return Shade(base, lit);
      });
  for (float ring : {inner, outer})
    c.Fill(
        [=](float x, float y) {
          const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
          return std::clamp(1.6f - std::fabs(d - ring * size), 0.0f, 1.0f);
        },
        cell >= 1 ? Shade(kGold, 0.2f) : Colour{0.25f, 0.12f, 0.05f, 0.9f});
  if (cell == 2) {
    // Ten beads at 0.88 with radius 0.05 start at 0.83, just clear of this variant's outer edge at
    // 0.82.
    for (int k = 0; k < 10; ++k) {
      const float a = 2 * kPi * k / 10, rr = size * 0.88f;
      const float sx = cx + std::cos(a) * rr, sy = cy + std::sin(a) * rr;
      c.Fill(Ellipse(sx, sy, size * 0.05f, size * 0.05f), VerticalGradient(sy - 4, sy + 4, Shade(kGold, 0.5f), kGold));
    }
  }
}

// -- Bursts: a flash on the left half of the cell, a spark on the right ----------------
void PaintBurst(Canvas& c, const PictureRecipe& r, int cell) {
  if (!Painted(cell)) return;
  // Measures come from the height alone: the flash is centred at h / 2 and the spark at h + h / 2,
  // so the cell has to be twice as wide as it is high.
  const float h = static_cast<float>(r.height), half = h / 2;
  const Colour tint = CellColour(cell);
  // The flash: a bright core inside a ring of the colour.
  c.Fill(
      [=](float x, float y) {
        const float d = std::sqrt((x - half) * (x - half) + (y - half) * (y - half)) / half;
        // Cut off at d = 1 so that the flash does not reach into the spark's half. The ring has
        // faded to under 0.01 by then, so the cut does not show.
        return std::clamp(std::exp(-(d - 0.62f) * (d - 0.62f) / 0.03f) + std::exp(-d * d / 0.08f) * 0.7f, 0.0f, 1.0f) *
               (d < 1 ? 1.0f : 0.0f);
      },
      [=](float x, float y) {
        const float d = std::sqrt((x - half) * (x - half) + (y - half) * (y - half)) / half;
        return Mix(Colour{1, 1, 0.95f, 1}, Shade(tint, 0.3f), Smooth(0.1f, 0.6f, d));
      });
  // The spark.
  const float sx = h + half;
  // Stone throws off a grainy chunk, while the colours throw off a sparkle.
  if (cell == kStoneCell) {
    c.Fill(Ellipse(sx, half, half * 0.55f, half * 0.45f, 3), [=](float x, float y) {
      return Shade(kStone, Noise(x * 0.4f, y * 0.4f, 61) * 0.4f - 0.3f + (half - y) / h * 0.4f);
    });
  } else {
    // Multiplying by half * 0.5 brings the sparkle's ratio near pixel scale, so its edge stays
    // crisp at different cell sizes.
    c.Fill([=](float x, float y) { return EdgeCoverage(Sparkle(x - sx, y - half, half * 0.9f) * half * 0.5f); },
           [=](float x, float y) {
             const float d = std::sqrt((x - sx) * (x - sx) + (y - half) * (y - half)) / half;
             return Mix(kWhite, Shade(tint, 0.4f), Smooth(0.05f, 0.6f, d));
           });
  }
}

void PaintIceShards(Canvas& c, const PictureRecipe& r, int) {
  // The same layout as PaintBurst: flash in the left square, particle in the right one.
  const float h = static_cast<float>(r.height), half = h / 2;
  c.Fill(
      [=](float x, float y) {
        const float d = std::sqrt((x - half) * (x - half) + (y - half) * (y - half)) / half;
        return std::exp(-(d - 0.6f) * (d - 0.6f) / 0.04f) * (d < 1 ? 0.9f : 0.0f);
      },
      Colour{0.85f, 0.96f, 1.0f, 1});
  const float sx = h + half;
  auto shard = [=](float x, float y) {
    const float px = (x - sx) / half, py = (y - half) / half;
    // The maximum of three limits cuts out a splinter: sides that taper downwards, a flat top at
    // -0.85 and a flat bottom at 0.8. The half width goes from about 0.64 of half at the top to
    // 0.16 at the bottom.
    return std::max({std::fabs(px) * 1.9f + py * 0.55f - 0.75f, -py - 0.85f, py - 0.8f}) * half;
  };
  c.Fill([=](float x, float y) { return EdgeCoverage(shard(x, y)); },
         [=](float x, float) {
           // A light left side against a darker right one makes a ridge down the splinter's
           // middle.
           return x < sx ? Colour{0.95f, 1, 1, 0.95f} : Colour{0.62f, 0.85f, 0.98f, 0.9f};
         });
  c.Fill([=](float x, float y) { return std::clamp(1.2f - std::fabs(shard(x, y) + 0.4f), 0.0f, 1.0f); },
         Colour{1, 1, 1, 1});
}

void PaintToughShards(Canvas& c, const PictureRecipe& r, int) {
  const float h = static_cast<float>(r.height), half = h / 2;
  c.Fill(
      [=](float x, float y) {
        const float d = std::sqrt((x - half) * (x - half) + (y - half) * (y - half)) / half;
        // A dust puff that thins evenly to zero at d = 1, so it needs no separate cut. The noise
        // varies its strength from 0.4 to 0.9.
        return std::clamp(1 - d, 0.0f, 1.0f) * (0.4f + Noise(x * 0.15f, y * 0.15f, 71) * 0.5f);
      },
      Colour{0.55f, 0.5f, 0.46f, 1});
  const float sx = h + half;
  // Stretching y by 1.6 before measuring flattens the square to a plate 0.7 of half wide and about
  // 0.44 high, counted from its centre.
  auto piece = [=](float x, float y) { return Box(x - sx, (y - half) * 1.6f, half * 0.7f, half * 0.15f); };
  c.Fill([=](float x, float y) { return EdgeCoverage(piece(x, y)); },
         VerticalGradient(half * 0.5f, half * 1.5f, Colour{0.6f, 0.58f, 0.6f, 1}, Colour{0.2f, 0.18f, 0.2f, 1}));
  // A gold rivet in the plate's middle ties the fragment to the frame drawn by PaintTough.
  c.Fill(Ellipse(sx, half, half * 0.16f, half * 0.16f), Shade(kGold, 0.2f));
}

const std::map<std::string, SheetPainter>& Table() {
  // Built on the first call and kept until the program ends, so references to it stay valid. The
  // numbers beside a painter must give the indices it handles: 4 and 2 make room for stone at 7, 2
  // and 2 for the three bomb variants.
  static const std::map<std::string, SheetPainter> kPainters = {
      {"chip", {PaintChip, 4, 2}},
      {"chip_crystal", {PaintCrystalChip, 4, 2}},
      {"chip_highlight", {PaintHighlight, 4, 2}},
      {"crystal", {PaintCrystal, 4, 2}},
      {"white_glow", {PaintWhiteGlow, 1, 1}},
      {"chip_select", {PaintSelect, 4, 2}},
      {"chip_ice", {PaintIce, 1, 1}},
      {"chip_tough", {PaintTough, 1, 1}},
      {"crystal_glow", {PaintGlow, 4, 2}},
      {"crystal_flare", {PaintFlare, 1, 1}},
      {"selected_glow", {PaintSelectedGlow, 1, 1}},
      {"bomb_simple", {PaintBombSimple, 2, 2}},
      {"bomb_cross", {PaintBombCross, 2, 2}},
      {"bomb_discard", {PaintBombDiscard, 2, 2}},
      {"burst", {PaintBurst, 4, 2}},
      {"ice_shards", {PaintIceShards, 1, 1}},
      {"tough_shards", {PaintToughShards, 1, 1}},
  };
  return kPainters;
}
}  // namespace

// The one way into this code from outside; the painters themselves stay private to the unnamed
// namespace.
const std::map<std::string, SheetPainter>& ChipPainters() { return Table(); }

}  // namespace content
