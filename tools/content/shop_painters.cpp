/*
 * Draws the shop's pictures by stacking filled shapes from back to front, mostly with a soft
 * shadow first. ShopPainters is the way in: its table gives each painter's function, cell count
 * and colour defaults, and Col reads the defaults back from that same table while painting.
 * PaintGoods picks a drawing routine by the recipe's icon word and passes it a Tone that carries
 * the greyed look of tier 0. Totems and coins on buttons are not drawn here but borrowed from the
 * panel's table through PanelCell.
 */
#include "tools/content/shop_painters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/content/painter_kit.h"

namespace content {

namespace {
using kit::Cover;
using kit::Point;
using kit::PolygonDistance;
using kit::SegmentDistance;
using kit::Word;
constexpr float kPi = 3.14159265f;

// The recipe's attribute wins over the table's default, and a key the table does not list falls
// back to magenta instead of throwing. The painter itself must be in ShopPainters, because at()
// throws otherwise.
Colour Col(const PictureRecipe& r, const std::string& key) {
  const auto& defaults = ShopPainters().at(r.painter).colours;
  const std::string fallback = defaults.count(key) ? defaults.at(key) : "#ff00ff";
  Colour c;
  ParseColour(r.element ? r.element->Get(key, fallback) : fallback, c);
  return c;
}

// atoi turns text that is not a number into 0, not into the fallback, so a misspelt tier shows the
// goods as not yet offered.
int Int(const PictureRecipe& r, const std::string& key, int fallback) {
  if (!r.element || !r.element->Has(key)) return fallback;
  return std::atoi(r.element->Get(key).c_str());
}

Canvas::Coverage Polygon(std::vector<Point> p) {
  // The points are moved into the closure, so the coverage owns them and may outlive the caller's
  // list.
  return [p = std::move(p)](float x, float y) { return Cover(PolygonDistance(x, y, p)); };
}

// Takes half the width, unlike the stroke helper of the same name in pictures.cpp, which takes the
// full one.
Canvas::Coverage Stroke(Point a, Point b, float half_width) {
  return [=](float x, float y) { return Cover(SegmentDistance(x, y, a, b) - half_width); };
}

Canvas::Coverage Ring(float cx, float cy, float outer, float inner) {
  return [=](float x, float y) {
    const float d = std::hypot(x - cx, y - cy);
    // The smaller of "inside the outer circle" and "outside the inner circle" leaves the band
    // between them, with soft edges on both sides.
    return std::min(Cover(d - outer), Cover(inner - d));
  };
}

// Outer and inner corners alternate, starting with an outer one straight up when turn is 0 and
// going clockwise, since y grows downwards. Five points give ten corners, 36 degrees apart.
std::vector<Point> Star(float cx, float cy, float outer, float inner, int points, float turn = 0) {
  std::vector<Point> p;
  for (int k = 0; k < points * 2; ++k) {
    const float a = turn + kPi * k / points;
    const float r = k % 2 ? inner : outer;
    p.push_back({cx + r * std::sin(a), cy - r * std::cos(a)});
  }
  return p;
}

// Draws one of the panel's painters into this cell with the given attributes.
void PanelCell(Canvas& c, const std::string& painter, int w, int h, std::vector<SourceAttribute> attributes, float ox,
               float oy, int cell) {
  // The element lives only for this call and the recipe merely points at it, so the borrowed
  // painter must be done with it when paint returns.
  SourceElement element;
  element.name = "picture";
  element.attributes = std::move(attributes);
  PictureRecipe recipe;
  recipe.painter = painter;
  recipe.width = w;
  recipe.height = h;
  recipe.element = &element;
  // The painter works at the requested size, with nothing scaled afterwards; an unknown name
  // throws. The caller chooses the origin, so the piece can sit anywhere in the current cell.
  PanelPainters().at(painter).paint(c, recipe, ox, oy, cell);
}

// Tier 0 is the goods not yet offered: a dim, greyed likeness.
struct Tone {
  bool dim = false;
  // Darkens, then takes out most of the colour; when dim is false the colour passes through
  // unchanged. One drawing routine can thus serve both looks, as long as it sends its colours
  // through the tone.
  Colour operator()(const Colour& c) const { return dim ? Desaturate(Shade(c, -0.25f), 0.85f) : c; }
};

void GlossyBall(Canvas& c, float cx, float cy, float r, Colour base, Tone tone) {
  c.Fill(Ellipse(cx + 1.5f, cy + 3, r, r, 3), Colour{0.1f, 0.04f, 0, 0.45f});
  c.Fill(Ellipse(cx, cy, r, r), [=](float x, float y) {
    // Shading by distance from a light spot up and to the left of the centre. t is about 0.31 at
    // the centre and about 0.9 at the far rim, so the darkest shade is approached but not reached.
    const float t = std::hypot(x - (cx - r * 0.35f), y - (cy - r * 0.4f)) / (r * 1.7f);
    return tone(Mix(Shade(base, 0.4f), Shade(base, -0.5f), t));
  });
  // The highlight skips the tone, so it stays white on a dim ball too.
  c.Fill(Ellipse(cx - r * 0.32f, cy - r * 0.42f, r * 0.36f, r * 0.22f, 1.5f), Colour{1, 1, 1, 0.5f});
}

// ---- Goods -------------------------------------------------------------------------------
void Crystals(Canvas& c, float cx, float cy, float s, Tone tone) {
  const Colour blue{0.36f, 0.7f, 0.98f, 1}, deep{0.12f, 0.28f, 0.7f, 1};
  // The middle crystal has full size; its neighbours are 0.7 of it and stand a quarter of s lower.
  // They are drawn from left to right, so each overlaps the one before.
  for (int k = 0; k < 3; ++k) {
    const float dx = (k - 1) * s * 0.55f, scale = k == 1 ? 1.0f : 0.7f, y = cy + (k == 1 ? 0 : s * 0.25f);
    const float gx = cx + dx;
    const float top = y - s * 0.75f * scale, mid = y - s * 0.2f * scale, bottom = y + s * 0.7f * scale;
    const float half = s * 0.42f * scale;
    // A flat top, two shoulders at mid and a single tip at the bottom. The facets below reuse
    // these corners, so they must change together with the outline.
    std::vector<Point> outline = {
        {gx - half, mid}, {gx - half * 0.5f, top}, {gx + half * 0.5f, top}, {gx + half, mid}, {gx, bottom}};
    // Sampling the outline at an offset moves the shadow 1.5 pixels right and 2.5 down; the factor
    // 0.5 sets its strength.
    c.Fill([=](float x, float yy) { return Polygon(outline)(x - 1.5f, yy - 2.5f) * 0.5f; }, Colour{0.08f, 0.03f, 0, 1});
    c.Fill(Polygon(outline), VerticalGradient(top, bottom, tone(Shade(blue, 0.3f)), tone(deep)));
    // Three translucent facets tint the gradient beneath. The lower right part gets none and shows
    // the plain gradient.
    c.Fill(Polygon({{gx - half, mid}, {gx - half * 0.5f, top}, {gx, mid}}), tone(Colour{0.8f, 0.95f, 1, 0.7f}));
    c.Fill(Polygon({{gx, mid}, {gx + half * 0.5f, top}, {gx + half, mid}}), tone(Colour{0.55f, 0.82f, 1, 0.6f}));
    c.Fill(Polygon({{gx - half, mid}, {gx, mid}, {gx, bottom}}), tone(Colour{0.2f, 0.45f, 0.9f, 0.55f}));
  }
}

void Scroll(Canvas& c, float cx, float cy, float s, Tone tone) {
  const Colour paper{1.0f, 0.94f, 0.78f, 1}, edge{0.85f, 0.68f, 0.42f, 1}, wax{0.78f, 0.16f, 0.12f, 1};
  const float w = s * 1.3f, h = s * 1.25f;
  c.Fill(RoundRect(cx - w * 0.5f + 2, cy - h * 0.5f + 3, w, h, 4, 3), Colour{0.1f, 0.04f, 0, 0.45f});
  c.Fill(RoundRect(cx - w * 0.5f, cy - h * 0.5f, w, h, 4),
         VerticalGradient(cy - h * 0.5f, cy + h * 0.5f, tone(paper), tone(edge)));
  // The rolled ends, centred on the sheet's upper and lower edges and a tenth of its width longer
  // on each side.
  for (float y : {cy - h * 0.5f, cy + h * 0.5f}) {
    c.Fill(RoundRect(cx - w * 0.6f, y - s * 0.14f, w * 1.2f, s * 0.28f, s * 0.14f),
           VerticalGradient(y - s * 0.14f, y + s * 0.14f, tone(Shade(edge, 0.3f)), tone(Shade(edge, -0.45f))));
  }
  for (int k = 0; k < 4; ++k) {
    const float y = cy - h * 0.28f + k * h * 0.16f;
    // The fourth line stops just past the middle, like the last line of a paragraph.
    c.Fill(Stroke({cx - w * 0.32f, y}, {cx + w * (k == 3 ? 0.05f : 0.32f), y}, 1.1f),
           tone(Colour{0.45f, 0.3f, 0.15f, 0.8f}));
  }
  // The seal comes last because it lies over the sheet's lower right part.
  GlossyBall(c, cx + w * 0.3f, cy + h * 0.3f, s * 0.2f, wax, tone);
}

void Coins(Canvas& c, float cx, float cy, float s, Tone tone) {
  const Colour gold{0.95f, 0.76f, 0.36f, 1};
  for (int k = 3; k >= 0; --k) {
    const float y = cy + s * 0.55f - k * s * 0.26f;
    c.Fill(Ellipse(cx + 1, y + 2.5f, s * 0.72f, s * 0.3f, 2), Colour{0.1f, 0.04f, 0, 0.4f});
    c.Fill(RoundRect(cx - s * 0.72f, y - s * 0.05f, s * 1.44f, s * 0.2f, 2), tone(Shade(gold, -0.4f)));
    c.Fill(Ellipse(cx, y, s * 0.72f, s * 0.3f),
           VerticalGradient(y - s * 0.3f, y + s * 0.3f, tone(Shade(gold, 0.35f)), tone(Shade(gold, -0.2f))));
    c.Fill(Ring(cx, y, s * 0.55f, s * 0.5f), tone(WithAlpha(Shade(gold, -0.45f), 0.6f)));
  }
  // The star sits on the highest coin: for k = 3 the stack's formula gives 0.55 - 3 * 0.26 = -0.23
  // of s, the same offset as here. A change to the step or the number of coins has to move the
  // star too.
  auto star = Polygon(Star(cx, cy - s * 0.23f, s * 0.2f, s * 0.09f, 5));
  c.Fill(star, tone(Shade(gold, -0.35f)));
}

void Mana(Canvas& c, float cx, float cy, float s, Tone tone) {
  const Colour glass{0.85f, 0.93f, 0.97f, 0.55f}, liquid{0.3f, 0.62f, 1.0f, 1}, cork{0.6f, 0.35f, 0.17f, 1};
  const float r = s * 0.62f, by = cy + s * 0.22f;
  c.Fill(Ellipse(cx + 2, by + 3, r, r, 3), Colour{0.1f, 0.04f, 0, 0.45f});
  c.Fill(RoundRect(cx - s * 0.2f, cy - s * 0.85f, s * 0.4f, s * 0.55f, 3), tone(glass));
  c.Fill(Ellipse(cx, by, r, r), tone(glass));
  // The liquid is the flask's disc, smaller by 2 pixels so that a rim of glass remains, cut off
  // level at a quarter of the radius above the centre.
  c.Fill(Intersect(Ellipse(cx, by, r - 2, r - 2), [=](float, float y) { return y > by - r * 0.25f ? 1.0f : 0.0f; }),
         VerticalGradient(by - r * 0.3f, by + r, tone(Shade(liquid, 0.3f)), tone(Shade(liquid, -0.45f))));
  // Drawn after the neck, whose upper end it covers.
  c.Fill(RoundRect(cx - s * 0.24f, cy - s * 1.0f, s * 0.48f, s * 0.22f, 3), tone(cork));
  c.Fill(Ellipse(cx - r * 0.35f, by - r * 0.35f, r * 0.22f, r * 0.35f, 2), Colour{1, 1, 1, 0.45f});
  for (int k = 0; k < 3; ++k)
    c.Fill(Ring(cx - r * 0.25f + k * r * 0.3f, by + r * 0.2f - k * r * 0.12f, r * 0.1f, r * 0.05f),
           Colour{1, 1, 1, 0.6f});
}

void Clock(Canvas& c, float cx, float cy, float s, Tone tone) {
  const Colour brass{0.85f, 0.64f, 0.25f, 1}, dial{1, 0.98f, 0.93f, 1}, ink{0.29f, 0.16f, 0.08f, 1};
  const float R = s * 0.85f;
  c.Fill(Ellipse(cx + 1.5f, cy + 3, R, R, 3), Colour{0.1f, 0.04f, 0, 0.45f});
  c.Fill(Ellipse(cx, cy, R, R), VerticalGradient(cy - R, cy + R, tone(Shade(brass, 0.4f)), tone(Shade(brass, -0.45f))));
  c.Fill(Ellipse(cx, cy, R * 0.8f, R * 0.8f), tone(dial));
  for (int k = 0; k < 12; ++k) {
    // Angle 0 points up and grows clockwise. When k is a multiple of 3 the mark starts further in,
    // at 0.6 of R instead of 0.68, which makes the quarter hours longer.
    const float a = 2 * kPi * k / 12, r0 = R * (k % 3 ? 0.68f : 0.6f), r1 = R * 0.76f;
    c.Fill(Stroke({cx + r0 * std::sin(a), cy - r0 * std::cos(a)}, {cx + r1 * std::sin(a), cy - r1 * std::cos(a)}, 1.1f),
           tone(ink));
  }
  // The long hand points straight up and the short one a little below three o'clock.
  c.Fill(Stroke({cx, cy}, {cx, cy - R * 0.55f}, 1.8f), tone(ink));
  c.Fill(Stroke({cx, cy}, {cx + R * 0.38f, cy + R * 0.1f}, 1.8f), tone(ink));
  c.Fill(Ellipse(cx, cy, 3, 3), tone(Shade(brass, -0.3f)));
  // The reflection is intersected with the dial, so it does not spill onto the brass.
  c.Fill(Intersect(Ellipse(cx, cy, R * 0.8f, R * 0.8f), Ellipse(cx - R * 0.2f, cy - R * 0.5f, R * 0.6f, R * 0.3f, 6)),
         Colour{1, 1, 1, 0.25f});
}

void Arrow(Canvas& c, Point from, Point to, float half, Colour colour) {
  const float dx = to.x - from.x, dy = to.y - from.y, len = std::hypot(dx, dy);
  // Dividing by the length requires from and to to differ. The shaft stops at the base of the
  // head, so its round end does not show beyond the tip. With half = 2 the head is 6.4 long and
  // reaches 4.48 to each side.
  const float ux = dx / len, uy = dy / len, head = half * 3.2f;
  const Point base{to.x - ux * head, to.y - uy * head};
  c.Fill(Stroke(from, base, half), colour);
  c.Fill(Polygon({{to.x, to.y},
                  {base.x - uy * head * 0.7f, base.y + ux * head * 0.7f},
                  {base.x + uy * head * 0.7f, base.y - ux * head * 0.7f}}),
         colour);
}

void LinearExplosion(Canvas& c, float cx, float cy, float s, Tone tone) {
  GlossyBall(c, cx, cy, s * 0.5f, Colour{0.88f, 0.3f, 0.22f, 1}, tone);
  const Colour white = tone(Colour{1, 0.97f, 0.85f, 1});
  // The arrows start inside the ball, whose radius is 0.5 of s, and are drawn over it, so they
  // seem to come out of its middle.
  Arrow(c, {cx - s * 0.2f, cy}, {cx - s * 1.0f, cy}, s * 0.09f, white);
  Arrow(c, {cx + s * 0.2f, cy}, {cx + s * 1.0f, cy}, s * 0.09f, white);
}

void PointExplosion(Canvas& c, float cx, float cy, float s, Tone tone) {
  // Order matters: the ten-pointed burst lies behind the ball, then come the fuse across the
  // ball's edge and the spark over the fuse's outer end.
  c.Fill(Polygon(Star(cx, cy, s * 1.0f, s * 0.55f, 10)), tone(Colour{1, 0.78f, 0.3f, 0.9f}));
  GlossyBall(c, cx, cy + s * 0.05f, s * 0.55f, Colour{0.3f, 0.27f, 0.3f, 1}, tone);
  c.Fill(Stroke({cx + s * 0.3f, cy - s * 0.4f}, {cx + s * 0.5f, cy - s * 0.72f}, s * 0.07f),
         tone(Colour{0.55f, 0.38f, 0.2f, 1}));
  c.Fill(Polygon(Star(cx + s * 0.55f, cy - s * 0.8f, s * 0.22f, s * 0.08f, 4)), tone(Colour{1, 0.95f, 0.6f, 1}));
}

void ColorDiscard(Canvas& c, float cx, float cy, float s, Tone tone) {
  const Colour colours[6] = {{0.88f, 0.28f, 0.23f, 1}, {0.95f, 0.6f, 0.16f, 1}, {0.95f, 0.85f, 0.2f, 1},
                             {0.35f, 0.7f, 0.24f, 1},  {0.25f, 0.5f, 0.85f, 1}, {0.6f, 0.33f, 0.78f, 1}};
  const float R = s * 0.78f;
  c.Fill(Ellipse(cx + 1.5f, cy + 3, R, R, 3), Colour{0.1f, 0.04f, 0, 0.45f});
  c.Fill(Ellipse(cx, cy, R, R), [=](float x, float y) {
    // With the arguments in this order the angle is 0 at the top and grows clockwise, as a
    // fraction of a turn between -0.5 and 0.5. The left half comes out negative and is moved up by
    // one turn: straight left gives -0.25, then 0.75, and so sector 4.
    float a = std::atan2(x - cx, -(y - cy)) / (2 * kPi);
    if (a < 0) a += 1;
    // A tiny negative fraction plus 1 can round to exactly 1, which would give sector 6; the min
    // keeps the index inside the six colours.
    const int k = std::min(5, static_cast<int>(a * 6));
    const float t = std::hypot(x - (cx - R * 0.3f), y - (cy - R * 0.35f)) / (R * 1.7f);
    return tone(Mix(Shade(colours[k], 0.35f), Shade(colours[k], -0.4f), t));
  });
  c.Fill(Ring(cx, cy, R, R - 2), tone(Colour{0.3f, 0.15f, 0.05f, 0.7f}));
  c.Fill(Ellipse(cx, cy, R * 0.3f, R * 0.3f), tone(Colour{1, 0.98f, 0.9f, 1}));
  c.Fill(Ellipse(cx - R * 0.3f, cy - R * 0.42f, R * 0.32f, R * 0.2f, 1.5f), Colour{1, 1, 1, 0.5f});
}

// The totems' signs and stone colours, as the level panel shows them.
struct TotemLook {
  // The icon word of a shop recipe that selects this totem.
  const char* goods;
  // The sign passed on to the panel's painters, which differs from the goods' own name.
  const char* icon;
  const char* colour;
};
// PaintSlotIcons indexes this list by cell number, so the order is the order of the slot strip's
// cells and must not be changed on its own.
constexpr TotemLook kTotems[] = {{"totem_discard", "discard", "#9a55c8"},
                                 {"totem_explosion", "explosion", "#e0483a"},
                                 {"totem_bomb", "bomb", "#c8582c"},
                                 {"totem_time", "swap", "#3f9fd8"},
                                 {"totem_shuffle", "shuffle", "#6fa83b"}};

void PaintGoods(Canvas& c, const PictureRecipe& r, float ox, float oy, int) {
  const int w = r.width, h = r.height;
  const float cx = ox + w * 0.5f, cy = oy + h * 0.5f, s = std::min(w, h) * 0.36f;
  const std::string icon = Word(r, "icon", "crystals");
  // Out-of-range tiers are pulled to the nearest end, and a missing one counts as 1, the plain
  // look without a halo.
  const int tier = std::clamp(Int(r, "tier", 1), 0, 4);
  Tone tone{tier == 0};
  // The tiers bought shine: a warm halo that grows with the tier.
  if (tier >= 2) {
    // From tier 2 to tier 4 the halo's alpha goes from 0.49 to 0.73 and its radius from 1.27 to
    // 1.39 times s. It is drawn before the goods so that it stays behind them.
    const float g = 0.25f + 0.12f * static_cast<float>(tier);
    c.Fill(Ellipse(cx, cy, s * (1.15f + 0.06f * tier), s * (1.15f + 0.06f * tier), s * 0.5f),
           Colour{1, 0.88f, 0.5f, g});
  }
  // Totems are handled first and return, because they come from the panel's painters and not from
  // a routine in the chain below.
  for (const TotemLook& t : kTotems) {
    if (icon != t.goods) continue;
    const int size = static_cast<int>(std::min(w, h) * 0.86f);
    const float px = ox + (w - size) * 0.5f, py = oy + (h - size) * 0.5f;
    // The borrowed painters take no Tone, so tier 0 shows the totem's frame with its sign instead
    // of a dimmed totem.
    if (tier == 0) PanelCell(c, "totem_frame", size, size, {{"icon", t.icon, 0}}, px, py, 0);
    else PanelCell(c, "totem", size, size, {{"icon", t.icon, 0}, {"colour", t.colour, 0}}, px, py, 0);
    return;
  }
  // A missing icon has already become "crystals"; a word that matches none of these ends at
  // ColorDiscard.
  if (icon == "crystals") Crystals(c, cx, cy, s, tone);
  else if (icon == "scroll") Scroll(c, cx, cy, s, tone);
  else if (icon == "coins") Coins(c, cx, cy, s, tone);
  else if (icon == "mana") Mana(c, cx, cy, s, tone);
  else if (icon == "clock") Clock(c, cx, cy, s, tone);
  else if (icon == "linear_explosion") LinearExplosion(c, cx, cy, s, tone);
  else if (icon == "point_explosion") PointExplosion(c, cx, cy, s, tone);
  else ColorDiscard(c, cx, cy, s, tone);
}

// ---- Buttons -----------------------------------------------------------------------------
// A rounded button in four state cells: normal, hover, pressed, disabled.
void ButtonFace(Canvas& c, float ox, float oy, float w, float h, float radius, Colour colour, Colour glow, int state) {
  // Stacks glow, shadow, dark rim, face and gloss. The face is inset by 2 pixels, which is what
  // leaves the rim visible.
  if (state == 3) colour = Desaturate(Shade(colour, -0.1f), 0.8f);
  if (state == 1) c.Fill(RoundRect(ox + 1, oy + 1, w - 2, h - 2, radius + 2, 4), WithAlpha(glow, 0.8f));
  // Only the button moves when pressed; its shadow stays in place, so less of it shows and the
  // button seems closer to the ground.
  const float m = 4, down = state == 2 ? 1.5f : 0;
  c.Fill(RoundRect(ox + m + 1, oy + m + 3, w - 2 * m, h - 2 * m, radius, 3), Colour{0.1f, 0.04f, 0, 0.45f});
  c.Fill(RoundRect(ox + m, oy + m + down, w - 2 * m, h - 2 * m, radius),
         VerticalGradient(oy + m, oy + h - m, Shade(colour, -0.45f), Shade(colour, -0.65f)));
  c.Fill(RoundRect(ox + m + 2, oy + m + 2 + down, w - 2 * m - 4, h - 2 * m - 4, radius - 2),
         VerticalGradient(oy + m, oy + h - m, Shade(colour, state == 1 ? 0.45f : 0.3f),
                          Shade(colour, state == 2 ? -0.35f : -0.2f)));
  c.Fill(RoundRect(ox + m + 5, oy + m + 4 + down, w - 2 * m - 10, (h - 2 * m) * 0.35f, radius - 4),
         Colour{1, 1, 1, 0.18f});
}

void PaintShopButton(Canvas& c, const PictureRecipe& r, float ox, float oy, int cell) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  ButtonFace(c, ox, oy, w, h, std::min(w, h) * 0.3f, Col(r, "colour"), Col(r, "glow"), cell);
  if (Word(r, "coin", "false") == "true") {
    const int size = static_cast<int>(h * 0.52f);
    // The coin is laid over the finished face near its right end. Its 1.5 pixels in the pressed
    // cell repeat the shift inside ButtonFace and must match it, or the coin would slide on the
    // button.
    PanelCell(c, "coin", size, size, {}, ox + w - size - h * 0.3f, oy + (h - size) * 0.5f + (cell == 2 ? 1.5f : 0), 0);
  }
}

void PaintRoundButton(Canvas& c, const PictureRecipe& r, float ox, float oy, int cell) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  // The pressed offset is part of the centre, so disc, shadow and sign move together. The 3 pixels
  // taken off the radius leave room for the hover glow.
  const float cx = ox + w * 0.5f, cy = oy + h * 0.5f + (cell == 2 ? 1 : 0), R = std::min(w, h) * 0.5f - 3;
  Colour colour = Col(r, "colour");
  if (cell == 3) colour = Desaturate(colour, 0.8f);
  if (cell == 1) c.Fill(Ellipse(cx, cy, R + 3, R + 3, 4), WithAlpha(Col(r, "glow"), 0.85f));
  c.Fill(Ellipse(cx + 0.5f, cy + 2, R, R, 2), Colour{0.1f, 0.04f, 0, 0.45f});
  c.Fill(Ellipse(cx, cy, R, R), VerticalGradient(cy - R, cy + R, Shade(colour, 0.4f), Shade(colour, -0.45f)));
  c.Fill(Ring(cx, cy, R, R - 1.6f), Colour{1, 0.95f, 0.8f, 0.8f});
  const Colour ink{1, 0.98f, 0.92f, 1};
  // "info", also the default, draws the letter i from a dot and a bar; any other word draws a
  // cross.
  if (Word(r, "sign", "info") == "info") {
    c.Fill(Ellipse(cx, cy - R * 0.45f, R * 0.16f, R * 0.16f), ink);
    c.Fill(RoundRect(cx - R * 0.13f, cy - R * 0.18f, R * 0.26f, R * 0.72f, R * 0.1f), ink);
  } else {
    c.Fill(Stroke({cx - R * 0.4f, cy - R * 0.4f}, {cx + R * 0.4f, cy + R * 0.4f}, R * 0.13f), ink);
    c.Fill(Stroke({cx + R * 0.4f, cy - R * 0.4f}, {cx - R * 0.4f, cy + R * 0.4f}, R * 0.13f), ink);
  }
  c.Fill(Ellipse(cx - R * 0.3f, cy - R * 0.45f, R * 0.35f, R * 0.2f, 1.5f), Colour{1, 1, 1, 0.35f});
}

// The round velvet cushion a goods stands on; it brightens while hovered.
void PaintPlinth(Canvas& c, const PictureRecipe& r, float ox, float oy, int cell) {
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const float cx = ox + w * 0.5f, cy = oy + h * 0.5f, R = std::min(w, h) * 0.5f - 4;
  Colour velvet = Col(r, "colour");
  // Hovered and pressed cells look alike, and the disabled cell looks like the normal one.
  if (cell == 1 || cell == 2) velvet = Shade(velvet, 0.15f);
  c.Fill(Ellipse(cx + 1, cy + 4, R, R, 5), Colour{0.1f, 0.04f, 0, 0.4f});
  c.Fill(Ellipse(cx, cy, R, R),
         VerticalGradient(cy - R, cy + R, Shade(Col(r, "gold"), 0.3f), Shade(Col(r, "gold"), -0.4f)));
  // The velvet is 4 pixels smaller all round and leaves the gold as a rim. Its light spot lies 0.3
  // of R above the centre, so t is about 0.21 in the middle and grows towards the lower edge.
  c.Fill(Ellipse(cx, cy, R - 4, R - 4), [=](float x, float y) {
    const float t = std::hypot(x - cx, y - (cy - R * 0.3f)) / (R * 1.4f);
    return Mix(Shade(velvet, 0.25f), Shade(velvet, -0.45f), t);
  });
}

// The slot strip: the five totems by type (0 discard, 1 explosion, 2 bomb, 3 time,
// 4 shuffle), a locked socket at 5, and an empty socket at 6 and 7.
void PaintSlotIcons(Canvas& c, const PictureRecipe& r, float ox, float oy, int cell) {
  const int size = std::min(r.width, r.height);
  // The first five cells follow kTotems, and this bound also keeps the index inside it.
  if (cell < 5) {
    PanelCell(c, "totem", size, size, {{"icon", kTotems[cell].icon, 0}, {"colour", kTotems[cell].colour, 0}}, ox, oy,
              0);
    return;
  }
  // The locked and the empty sockets share this frame and differ only in the sign drawn over it.
  PanelCell(c, "totem_frame", size, size, {{"icon", "none", 0}}, ox, oy, 0);
  const float cx = ox + size * 0.5f, cy = oy + size * 0.5f, s = size * 0.2f;
  if (cell == 5) {
    // A padlock: the slot opens with the scroll.
    const Colour iron{0.45f, 0.4f, 0.36f, 1};
    // The shackle is a full ring; the lock's body, painted next, hides its lower part and leaves
    // the arch.
    c.Fill(Ring(cx, cy - s * 0.3f, s * 0.7f, s * 0.45f), Shade(iron, 0.2f));
    c.Fill(RoundRect(cx - s, cy - s * 0.2f, s * 2, s * 1.5f, s * 0.3f),
           VerticalGradient(cy - s * 0.2f, cy + s * 1.3f, Shade(iron, 0.35f), Shade(iron, -0.3f)));
    c.Fill(Ellipse(cx, cy + s * 0.45f, s * 0.2f, s * 0.2f), Colour{0.12f, 0.08f, 0.05f, 1});
  } else {
    // Cells 6 and 7 get the same faint plus sign.
    c.Fill(Stroke({cx - s, cy}, {cx + s, cy}, s * 0.16f), Colour{1, 0.92f, 0.7f, 0.55f});
    c.Fill(Stroke({cx, cy - s}, {cx, cy + s}, s * 0.16f), Colour{1, 0.92f, 0.7f, 0.55f});
  }
}
}  // namespace

const std::map<std::string, ExtraPainter>& ShopPainters() {
  // The cell counts decide the sheet's grid in pictures.cpp: 4 becomes 2 x 2 and 8 becomes 4 x 2.
  // The colour keys are also the ones checked in a recipe, so words such as icon, tier or sign
  // pass unchecked and rely on the fallbacks in the painters.
  static const std::map<std::string, ExtraPainter> kPainters = {
      {"goods", {PaintGoods, 1, {}}},
      {"shop_button", {PaintShopButton, 4, {{"colour", "#6fa83b"}, {"glow", "#ffe08a"}}}},
      {"round_button", {PaintRoundButton, 4, {{"colour", "#3f7fd8"}, {"glow", "#ffe08a"}}}},
      {"plinth", {PaintPlinth, 4, {{"colour", "#7a2e3a"}, {"gold", "#d9a441"}}}},
      {"slot_icons", {PaintSlotIcons, 8, {}}},
  };
  return kPainters;
}

}  // namespace content
