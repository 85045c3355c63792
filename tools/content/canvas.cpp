/*
 * Paints shapes onto a float raster and turns the result into 8-bit pixels. A coverage function
 * says how much of a pixel is covered and a paint function gives its colour; Canvas::Fill blends
 * the two over what is already there, so calls must run from back to front. The shape helpers
 * build coverages from signed distances through EdgeCoverage. Pixels ends the path by dividing the
 * premultiplied colour by alpha and spreading colour into the transparent border.
 */
#include "tools/content/canvas.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {
// Gives -1 for a character that is no hex digit, which ParseColour takes as failure.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Clamps before scaling, so overshoot cannot wrap round; 0.5 becomes 127.5 and rounds to 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// The casts to unsigned make negative coordinates wrap in a defined way. The low 16 bits give a
// value from 0 to 1, both included.
float Lattice(int x, int y, uint32_t seed) {
  const uint32_t h = Hash(static_cast<uint32_t>(x) * 73856093U ^ static_cast<uint32_t>(y) * 19349663U ^ seed);
  return static_cast<float>(h & 0xFFFF) / 65535.0f;
}
}  // namespace

bool ParseColour(const std::string& text, Colour& out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  int v[4] = {0, 0, 0, 255};
  // Reads digit pairs at offsets 1, 3, 5 and, in the long form, 7. "#ff8000" gives 255, 128, 0 and
  // keeps the preset alpha of 255; a bad digit leaves out untouched.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int hi = HexDigit(text[i + 1]);
    const int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
    if (hi < 0 || lo < 0) return false;
    v[i / 2] = hi * 16 + lo;
  }
  out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
  return true;
}

Colour Mix(const Colour& a, const Colour& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Colour Shade(const Colour& c, float amount) {
  // The target takes c's own alpha, so shading leaves transparency alone. An amount of -0.5 turns
  // 0.8 into 0.4.
  const Colour target = amount >= 0 ? Colour{1, 1, 1, c.a} : Colour{0, 0, 0, c.a};
  return Mix(c, target, std::fabs(amount));
}

Colour WithAlpha(const Colour& c, float a) { return {c.r, c.g, c.b, a}; }

Colour Desaturate(const Colour& c, float amount) {
  const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  return Mix(c, Colour{grey, grey, grey, c.a}, amount);
}

float Noise(float x, float y, uint32_t seed) {
  // Floor, not truncation, keeps fx and fy in 0..1 for negative coordinates too.
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  const float fx = x - xi, fy = y - yi;
  // The eased weights have zero slope at lattice points, which hides creases between cells.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = Lattice(xi, yi, seed), b = Lattice(xi + 1, yi, seed);
  const float c = Lattice(xi, yi + 1, seed), d = Lattice(xi + 1, yi + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

Canvas::Canvas(int width, int height) : m_w(width), m_h(height), m_px(static_cast<size_t>(width) * height * 4, 0.0f) {}

void Canvas::Fill(const Coverage& coverage, const Paint& paint) {
  for (int y = 0; y < m_h; ++y) {
    for (int x = 0; x < m_w; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float k = coverage(px, py);
      if (k <= 0.0f) continue;
      const Colour c = paint(px, py);
      // Coverage above 1, as Scale can give, counts as full.
      const float a = std::clamp(c.a * std::min(k, 1.0f), 0.0f, 1.0f);
      float* p = &m_px[(static_cast<size_t>(y) * m_w + x) * 4];
      // Source-over on premultiplied values: half-opaque white on an empty pixel stores 0.5 in all
      // four channels, and a second coat gives 0.75.
      p[0] = c.r * a + p[0] * (1 - a);
      p[1] = c.g * a + p[1] * (1 - a);
      p[2] = c.b * a + p[2] * (1 - a);
      p[3] = a + p[3] * (1 - a);
    }
  }
}

void Canvas::Fill(const Coverage& coverage, const Colour& colour) {
  Fill(coverage, [colour](float, float) { return colour; });
}

std::vector<formats::Rgba> Canvas::Pixels() const {
  std::vector<formats::Rgba> out(static_cast<size_t>(m_w) * m_h, formats::Rgba{0, 0, 0, 0});
  std::vector<bool> painted(out.size(), false);
  for (size_t i = 0; i < out.size(); ++i) {
    const float* p = &m_px[i * 4];
    if (p[3] <= 0.0f) continue;
    out[i] = {ToByte(p[0] / p[3]), ToByte(p[1] / p[3]), ToByte(p[2] / p[3]), ToByte(p[3])};
    // A pixel whose alpha rounds to 0 counts as unpainted and can take its neighbours' colour.
    painted[i] = out[i].a > 0;
  }
  // Colour bleeding into the transparent border, a few pixels deep, in a fixed order.
  for (int pass = 0; pass < 4; ++pass) {
    // Neighbours are tested against the previous pass's mask, so a pass grows the border by one
    // pixel whatever the scan order.
    std::vector<bool> next = painted;
    for (int y = 0; y < m_h; ++y) {
      for (int x = 0; x < m_w; ++x) {
        const size_t i = static_cast<size_t>(y) * m_w + x;
        if (painted[i]) continue;
        int r = 0, g = 0, b = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= m_w || ny >= m_h) continue;
            const size_t j = static_cast<size_t>(ny) * m_w + nx;
            if (!painted[j]) continue;
            r += out[j].r;
            g += out[j].g;
            b += out[j].b;
            ++n;
          }
        }
        if (!n) continue;
        out[i] = {static_cast<uint8_t>(r / n), static_cast<uint8_t>(g / n), static_cast<uint8_t>(b / n), 0};
        next[i] = true;
      }
    }
    painted.swap(next);
  }
  return out;
}

float RoundRectDistance(float px, float py, float x, float y, float w, float h, float radius) {
  radius = std::min(radius, std::min(w, h) * 0.5f);
  const float cx = x + w * 0.5f, cy = y + h * 0.5f;
  // For a 10 by 10 square with radius 2, the centre gives -3 on both axes and a distance of -5.
  const float qx = std::fabs(px - cx) - (w * 0.5f - radius);
  const float qy = std::fabs(py - cy) - (h * 0.5f - radius);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float EdgeCoverage(float distance, float soft) {
  soft = std::max(soft, 0.001f);
  // On the edge itself coverage is 0.5; with soft 1 it is full at -0.5 and gone at 0.5.
  const float t = std::clamp(0.5f - distance / soft, 0.0f, 1.0f);
  return soft <= 1.0f ? t : t * t * (3 - 2 * t);
}

Canvas::Coverage RoundRect(float x, float y, float w, float h, float radius, float soft) {
  return [=](float px, float py) { return EdgeCoverage(RoundRectDistance(px, py, x, y, w, h, radius), soft); };
}

Canvas::Coverage RoundRing(float x, float y, float w, float h, float radius, float width) {
  return [=](float px, float py) {
    const float outer = EdgeCoverage(RoundRectDistance(px, py, x, y, w, h, radius));
    const float inner = EdgeCoverage(
        RoundRectDistance(px, py, x + width, y + width, w - 2 * width, h - 2 * width, radius - width));
    return std::max(0.0f, outer - inner);
  };
}

Canvas::Coverage Ellipse(float cx, float cy, float rx, float ry, float soft) {
  return [=](float px, float py) {
    const float nx = (px - cx) / rx, ny = (py - cy) / ry;
    // Exact for a circle. With radii 20 and 10 a point 10 pixels past the long end measures 5, so
    // soft edges widen there.
    const float d = (std::sqrt(nx * nx + ny * ny) - 1.0f) * std::min(rx, ry);
    return EdgeCoverage(d, soft);
  };
}

Canvas::Coverage Intersect(Canvas::Coverage a, Canvas::Coverage b) {
  // The minimum keeps a shared edge at its own coverage, where a product would thin it.
  return [a, b](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Canvas::Coverage Scale(Canvas::Coverage a, float factor) {
  return [a, factor](float x, float y) { return a(x, y) * factor; };
}

Canvas::Paint VerticalGradient(float y0, float y1, Colour top, Colour bottom) {
  // The span is at least one pixel, which avoids a division by zero; Mix holds the end colours
  // beyond it.
  return [=](float, float y) { return Mix(top, bottom, (y - y0) / std::max(y1 - y0, 1.0f)); };
}

}  // namespace content
