/*
 * Draws an owl on a branch and a gilded button frame, each built up from filled shapes where later
 * fills cover earlier ones, so the order of the calls is part of the picture. A table maps each
 * picture's name to its paint function and default colours. The paint functions read that same
 * table back through Col, which lets a recipe override single colours. Sizes come from the
 * recipe's width and height, mostly as fractions, so the drawings scale with the picture.
 */
#include "tools/content/menu_painters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/content/painter_kit.h"

namespace content {

namespace {
using kit::Cover;
using kit::Point;
using kit::Word;

// The recipe's own value wins over the painter's default in the table. A key missing from both
// comes out magenta, which makes a misspelt name easy to spot. The recipe's painter must be a name
// in the table, since at() throws otherwise.
Colour Col(const PictureRecipe& r, const std::string& key) {
  const auto& defaults = MenuPainters().at(r.painter).colours;
  const std::string fallback = defaults.count(key) ? defaults.at(key) : "#ff00ff";
  Colour c;
  ParseColour(r.element ? r.element->Get(key, fallback) : fallback, c);
  return c;
}

// Coverage of a convex polygon given clockwise or counter-clockwise: the largest signed
// distance to its edges' lines.
Canvas::Coverage Convex(std::vector<Point> p) {
  // Twice the signed area; only its sign matters, as it tells the winding. The square (0,0),
  // (1,0), (1,1), (0,1) gives 2, so sign is 1 and its first edge gets the normal (0,-1), which
  // points out of the square.
  float area = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) area += p[j].x * p[i].y - p[i].x * p[j].y;
  const float sign = area > 0 ? 1.0f : -1.0f;
  // The closure owns the points, because it is called after Convex has returned.
  return [p = std::move(p), sign](float x, float y) {
    float d = -1e9f;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
      const float ex = p[i].x - p[j].x, ey = p[i].y - p[j].y;
      const float len = std::hypot(ex, ey);
      // Two equal neighbouring points make an edge without a direction; skipping it avoids a
      // division by zero.
      if (len <= 0) continue;
      // Outward normal for the polygon's winding.
      const float nx = sign * ey / len, ny = -sign * ex / len;
      // Negative inside an edge and positive outside, so the maximum is below zero only where the
      // point lies inside all edges. This is why the polygon has to be convex.
      d = std::max(d, (x - p[j].x) * nx + (y - p[j].y) * ny);
    }
    return Cover(d);
  };
}

// The owl's proportions, shared by its body and its lids so that they line up.
struct OwlShape {
  // Positions and radii are fractions of the picture's sides. The eye radius uses the shorter side
  // for both axes, which keeps the eyes round in a tall or wide picture.
  float cx, head_y, head_rx, head_ry, body_y, body_rx, body_ry, eye_dx, eye_r, branch_y;
  OwlShape(float w, float h)
      : cx(w * 0.5f),
        head_y(h * 0.33f),
        head_rx(w * 0.30f),
        head_ry(h * 0.20f),
        body_y(h * 0.58f),
        body_rx(w * 0.28f),
        body_ry(h * 0.27f),
        eye_dx(w * 0.125f),
        eye_r(std::min(w, h) * 0.085f),
        branch_y(h * 0.86f) {}
};

// One painter makes two pictures, the whole owl or just its closed lids. They line up only if both
// recipes have the same width and height.
void PaintOwl(Canvas& c, const PictureRecipe& r, float, float, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const OwlShape s(w, h);
  const Colour feather = Col(r, "feather"), belly = Col(r, "belly"), eye = Col(r, "eye");
  const Colour pupil = Col(r, "pupil"), beak = Col(r, "beak"), wood = Col(r, "branch");

  if (Word(r, "part", "body") == "lids") {
    // Closed eyes: feathered lids over the discs with the lash line across them.
    for (float side : {-1.0f, 1.0f}) {
      // Must stay the same centre as the open eye's further down, or the lids would slip off the
      // eyes.
      const float ex = s.cx + side * s.eye_dx, ey = s.head_y + s.eye_r * 0.1f;
      // Slightly larger than the eye's dark rim, 1.12 against 1.1 radii, so that no rim shows
      // round a closed lid.
      c.Fill(Ellipse(ex, ey, s.eye_r * 1.12f, s.eye_r * 1.12f),
             VerticalGradient(ey - s.eye_r, ey + s.eye_r, Shade(belly, 0.1f), Shade(belly, -0.12f)));
      c.Fill(Intersect(Ellipse(ex, ey + s.eye_r * 0.05f, s.eye_r * 0.9f, s.eye_r * 0.42f),
                       [=](float, float y) { return y > ey ? 1.0f : 0.0f; }),
             WithAlpha(Shade(feather, -0.45f), 0.9f));
      // Covers the upper part of the dark half-ellipse and leaves a crescent as the lash line: the
      // dark shape ends 0.47 radii below the centre, this one 0.28.
      c.Fill(Ellipse(ex, ey - s.eye_r * 0.02f, s.eye_r * 0.86f, s.eye_r * 0.3f), Shade(belly, -0.02f));
    }
    return;
  }

  // The branch it sits on, with a twig and a leaf.
  c.Fill(RoundRect(2, s.branch_y + 6, w - 4, h * 0.075f, h * 0.04f, 6), Colour{0.08f, 0.03f, 0.0f, 0.35f});
  c.Fill(RoundRect(0, s.branch_y, w, h * 0.075f, h * 0.037f),
         VerticalGradient(s.branch_y, s.branch_y + h * 0.075f, Shade(wood, 0.25f), Shade(wood, -0.3f)));
  c.Fill(Convex({{w * 0.78f, s.branch_y + 2},
                 {w * 0.96f, s.branch_y - h * 0.07f},
                 {w * 0.98f, s.branch_y - h * 0.055f},
                 {w * 0.84f, s.branch_y + 3}}),
         Shade(wood, -0.1f));
  c.Fill(Ellipse(w * 0.95f, s.branch_y - h * 0.08f, w * 0.05f, h * 0.022f), Colour{0.44f, 0.62f, 0.24f, 1});

  // A soft shadow, the wings, the body and its lighter breast with chevrons.
  c.Fill(Ellipse(s.cx + 3, s.body_y + 6, s.body_rx * 1.08f, s.body_ry, 8), Colour{0.08f, 0.03f, 0.0f, 0.35f});
  // Runs from head to branch and is shared with the wings, which darken it, so both shade alike at
  // the same height.
  const Canvas::Paint body = VerticalGradient(s.head_y, s.branch_y, Shade(feather, 0.12f), Shade(feather, -0.28f));
  for (float side : {-1.0f, 1.0f})
    c.Fill(Ellipse(s.cx + side * s.body_rx * 0.78f, s.body_y + h * 0.03f, s.body_rx * 0.42f, s.body_ry * 0.9f),
           [=](float x, float y) { return Shade(body(x, y), -0.18f); });
  c.Fill(Ellipse(s.cx, s.body_y, s.body_rx, s.body_ry), body);
  c.Fill(Ellipse(s.cx, s.body_y + h * 0.04f, s.body_rx * 0.66f, s.body_ry * 0.78f),
         VerticalGradient(s.body_y - s.body_ry, s.body_y + s.body_ry, Shade(belly, 0.15f), Shade(belly, -0.1f)));
  for (int row = 0; row < 4; ++row)
    for (int k = -1; k <= 1; ++k) {
      // Odd rows shift sideways to stagger the pattern: even rows sit at -0.105, -0.02 and 0.065
      // of the width from the middle, odd rows at -0.065, 0.02 and 0.105.
      const float x = s.cx + k * w * 0.085f + (row % 2) * w * 0.04f - w * 0.02f;
      const float y = s.body_y - h * 0.03f + row * h * 0.055f;
      if (std::fabs(x - s.cx) > s.body_rx * 0.5f) continue;
      c.Fill(Intersect(Ellipse(x, y, w * 0.03f, h * 0.018f), [=](float, float py) { return py > y ? 1.0f : 0.0f; }),
             WithAlpha(Shade(feather, -0.2f), 0.7f));
    }

  // The feet gripping the branch.
  for (float side : {-1.0f, 1.0f})
    for (int t = -1; t <= 1; ++t)
      c.Fill(Ellipse(s.cx + side * w * 0.09f + t * w * 0.025f, s.branch_y + 1, w * 0.016f, h * 0.022f), beak);

  // The head with its ear tufts, the pale facial disc, the eyes and the beak.
  const Canvas::Paint head = VerticalGradient(s.head_y - s.head_ry, s.head_y + s.head_ry, Shade(feather, 0.2f),
                                              Shade(feather, -0.05f));
  // The tufts come before the head, which hides their bases. Mirroring by side reverses the
  // winding, which Convex allows for.
  for (float side : {-1.0f, 1.0f})
    c.Fill(Convex({{s.cx + side * s.head_rx * 0.45f, s.head_y - s.head_ry * 0.6f},
                   {s.cx + side * s.head_rx * 1.02f, s.head_y - s.head_ry * 1.45f},
                   {s.cx + side * s.head_rx * 0.9f, s.head_y - s.head_ry * 0.3f}}),
           head);
  c.Fill(Ellipse(s.cx, s.head_y, s.head_rx, s.head_ry), head);
  for (float side : {-1.0f, 1.0f})
    c.Fill(Ellipse(s.cx + side * s.eye_dx, s.head_y + s.eye_r * 0.1f, s.eye_r * 1.55f, s.eye_r * 1.45f),
           WithAlpha(Shade(belly, 0.2f), 0.95f));
  for (float side : {-1.0f, 1.0f}) {
    const float ex = s.cx + side * s.eye_dx, ey = s.head_y + s.eye_r * 0.1f;
    c.Fill(Ellipse(ex, ey, s.eye_r * 1.1f, s.eye_r * 1.1f), Shade(feather, -0.45f));
    c.Fill(Ellipse(ex, ey, s.eye_r, s.eye_r), VerticalGradient(ey - s.eye_r, ey + s.eye_r, Shade(eye, 0.25f), eye));
    c.Fill(Ellipse(ex + side * s.eye_r * 0.08f, ey + s.eye_r * 0.05f, s.eye_r * 0.5f, s.eye_r * 0.55f), pupil);
    // Offset to the left in both eyes, unlike the mirrored pupils, so the glints seem to come from
    // one light.
    c.Fill(Ellipse(ex - s.eye_r * 0.25f, ey - s.eye_r * 0.3f, s.eye_r * 0.18f, s.eye_r * 0.18f),
           Colour{1, 1, 0.95f, 0.95f});
  }
  const float by = s.head_y + s.eye_r * 0.9f;
  c.Fill(Convex({{s.cx - w * 0.035f, by - h * 0.01f}, {s.cx + w * 0.035f, by - h * 0.01f}, {s.cx, by + h * 0.06f}}),
         VerticalGradient(by, by + h * 0.06f, Shade(beak, 0.2f), Shade(beak, -0.25f)));
}

// A gilded frame round a button of fully round ends, with studs at its top and bottom.
void PaintFrame(Canvas& c, const PictureRecipe& r, float, float, int) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const Colour gold = Col(r, "gold"), dark = Col(r, "dark");
  // The radius is half the height inside the margin, which makes the ends semicircles. The band
  // has a floor of 5: a height of 40 would give only 3.6, while 100 gives 9.
  const float m = 3, radius = (h - 2 * m) * 0.5f, band = std::max(5.0f, h * 0.09f);
  c.Fill(RoundRing(m + 1, m + 4, w - 2 * m - 2, h - 2 * m - 2, radius, band + 2), Colour{0.08f, 0.03f, 0.0f, 0.35f});
  c.Fill(RoundRing(m, m, w - 2 * m, h - 2 * m, radius, band),
         VerticalGradient(m, h - m, Shade(gold, 0.35f), Shade(gold, -0.35f)));
  // Position, size and radius shrink together to keep this groove parallel to the rim. At height
  // 100 the inset is 4.05 and the radius 42.95, again half of the remaining height of 85.9.
  c.Fill(RoundRing(m + band * 0.45f, m + band * 0.45f, w - 2 * m - band * 0.9f, h - 2 * m - band * 0.9f,
                   radius - band * 0.45f, 1.2f),
         WithAlpha(dark, 0.8f));
  c.Fill(RoundRing(m, m, w - 2 * m, h - 2 * m, radius, 1.0f), WithAlpha(dark, 0.9f));
  for (float x : {w * 0.25f, w * 0.5f, w * 0.75f})
    for (float y : {m + band * 0.5f, h - m - band * 0.5f}) {
      // More than half the band, so the diamonds stand out on both sides of it: at height 100 the
      // band spans 3 to 12 and a top stud 0.75 to 14.25.
      const float s = band * 0.75f;
      c.Fill(Convex({{x, y - s}, {x + s, y}, {x, y + s}, {x - s, y}}),
             VerticalGradient(y - s, y + s, Shade(gold, 0.55f), Shade(dark, 0.1f)));
    }
}
}  // namespace

// Built on the first call and kept until the program ends, so references to it stay valid.
// Building it only stores the functions' addresses, so Col can safely call back here while
// painting. Colour keys must match the names the paint functions ask for.
const std::map<std::string, ExtraPainter>& MenuPainters() {
  static const std::map<std::string, ExtraPainter> kPainters = {
      {"owl",
       {PaintOwl,
        1,
        {{"feather", "#8a5a34"},
         {"belly", "#e6c796"},
         {"eye", "#ffc83a"},
         {"pupil", "#1c0e05"},
         {"beak", "#e09a30"},
         {"branch", "#5c3016"}}}},
      {"frame", {PaintFrame, 1, {{"gold", "#f2c35b"}, {"dark", "#7a4a12"}}}},
  };
  return kPainters;
}

}  // namespace content
