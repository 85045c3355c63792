// A small raster for the pictures the builder draws: premultiplied float RGBA, shapes
// from signed distances (rounded rectangles, ellipses) with anti-aliased edges, fills by
// colour functions (gradients, noise), soft shadows and glows by widened edges.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/formats/tga.h"

namespace content {

struct Colour {
  float r = 0, g = 0, b = 0, a = 1;  // straight alpha, 0..1
};

// "#rrggbb" or "#rrggbbaa"; false for anything else.
bool ParseColour(const std::string& text, Colour& out);
Colour Mix(const Colour& a, const Colour& b, float t);
// Towards white (amount > 0) or black (amount < 0).
Colour Shade(const Colour& c, float amount);
Colour WithAlpha(const Colour& c, float a);
Colour Desaturate(const Colour& c, float amount);

// Value noise in 0..1, the same for the same arguments everywhere.
float Noise(float x, float y, uint32_t seed);

class Canvas {
 public:
  Canvas(int width, int height);

  int Width() const { return m_w; }
  int Height() const { return m_h; }

  // Paints colour over the canvas with the given coverage at each pixel centre.
  using Coverage = std::function<float(float x, float y)>;
  using Paint = std::function<Colour(float x, float y)>;
  void Fill(const Coverage& coverage, const Paint& paint);
  void Fill(const Coverage& coverage, const Colour& colour);

  // Straight-alpha pixels, top row first; fully transparent pixels carry the colour of
  // their nearest painted neighbour so that filtering shows no dark fringe.
  std::vector<formats::Rgba> Pixels() const;

 private:
  int m_w, m_h;
  std::vector<float> m_px;  // premultiplied r, g, b, a
};

// Signed distance to a rounded rectangle (negative inside), pixel units, y down.
float RoundRectDistance(float px, float py, float x, float y, float w, float h, float radius);
// Coverage of a shape from its distance: a one-pixel edge, or a soft one of `soft` pixels.
float EdgeCoverage(float distance, float soft = 1.0f);

// Coverage helpers.
Canvas::Coverage RoundRect(float x, float y, float w, float h, float radius, float soft = 1.0f);
// The band between two rounded rectangles (outer minus inner).
Canvas::Coverage RoundRing(float x, float y, float w, float h, float radius, float width);
Canvas::Coverage Ellipse(float cx, float cy, float rx, float ry, float soft = 1.0f);
// a clipped to b.
Canvas::Coverage Intersect(Canvas::Coverage a, Canvas::Coverage b);
Canvas::Coverage Scale(Canvas::Coverage a, float factor);

// Vertical gradient between y0 (top colour) and y1.
Canvas::Paint VerticalGradient(float y0, float y1, Colour top, Colour bottom);

}  // namespace content
