/*
 * Turns a flat quad and a one-line motion description into a morphing mesh that stores the
 * vertices of each frame. ParseMotion reads the description; MorphOf then maps each frame to a
 * progress from 0 to 1 and lets Pose build the vertices for it. Within one motion each frame has
 * the same number of vertices, because a single index list is shared by them all.
 */
#include "tools/content/motions.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace content {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr int kPieSegments = 36;

// Starts inside out, so the first vertex sets all four edges. Texture coordinates are kept per
// edge, which assumes a quad where u follows x and v follows y.
struct Extent {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  float u0 = 0, u1 = 0, v0 = 0, v1 = 0;  // at x0, x1, y0, y1
};

Extent ExtentOf(const formats::ModelFile& quad) {
  Extent e;
  for (const formats::ModelVertex& v : quad.vertices) {
    if (v.position.x < e.x0) e.x0 = v.position.x, e.u0 = v.u;
    if (v.position.x > e.x1) e.x1 = v.position.x, e.u1 = v.u;
    if (v.position.y < e.y0) e.y0 = v.position.y, e.v0 = v.v;
    if (v.position.y > e.y1) e.y1 = v.position.y, e.v1 = v.v;
  }
  return e;
}

formats::ModelVertex At(const Extent& e, float x, float y) {
  formats::ModelVertex v;
  v.position = {x, y, 0};
  v.normal = {0, 0, 1};
  // A quad without width or height takes the coordinate of its lower edge instead of dividing by
  // zero. Points outside the quad are extrapolated, which the pie's rim relies on.
  const float fx = e.x1 > e.x0 ? (x - e.x0) / (e.x1 - e.x0) : 0, fy = e.y1 > e.y0 ? (y - e.y0) / (e.y1 - e.y0) : 0;
  v.u = e.u0 + fx * (e.u1 - e.u0);
  v.v = e.v0 + fy * (e.v1 - e.v0);
  return v;
}

// One frame's vertices at progress t (0..1) through the motion.
std::vector<formats::ModelVertex> Pose(const formats::ModelFile& quad, const Extent& e, const Motion& m, float t) {
  // Each frame starts from the untouched quad, so steps do not add up. An unknown kind returns it
  // unchanged.
  std::vector<formats::ModelVertex> out = quad.vertices;
  if (m.kind == "rotate") {
    // The minus sign makes positive degrees turn clockwise with y up.
    const float a = -m.amount * t * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
    for (formats::ModelVertex& v : out) {
      const float dx = v.position.x - m.x, dy = v.position.y - m.y;
      v.position.x = m.x + dx * c - dy * s;
      v.position.y = m.y + dx * s + dy * c;
    }
  } else if (m.kind == "fill") {
    const float top = e.y0 + t * (e.y1 - e.y0);
    // The top edge moves and its texture coordinate is recomputed, so the picture is uncovered
    // from below and not squashed.
    for (formats::ModelVertex& v : out) v = At(e, v.position.x, v.position.y > e.y0 ? top : e.y0);
  } else if (m.kind == "rise") {
    for (formats::ModelVertex& v : out) v.position.y += t * m.amount;
  } else if (m.kind == "slide") {
    for (formats::ModelVertex& v : out) v.position.x += t * m.amount;
  } else if (m.kind == "pie") {
    // A fan from the centre, far enough out to cover the picture's disc; its edge sweeps
    // clockwise from twelve o'clock.
    const float cx = (e.x0 + e.x1) * 0.5f, cy = (e.y0 + e.y1) * 0.5f;
    // Over a full turn each segment spans 10 degrees; dividing by cos(5 degrees) makes the middle
    // of each chord touch the circle.
    const float r = std::max(e.x1 - e.x0, e.y1 - e.y0) * 0.5f / std::cos(kPi / kPieSegments);
    out.clear();
    out.push_back(At(e, cx, cy));
    for (int k = 0; k <= kPieSegments; ++k) {
      // Points beyond the progress pile up on the moving edge, so their triangles have no area but
      // the count stays at 38. With 360 degrees and t = 0.5, points 18 to 36 all sit at 180
      // degrees.
      const float a = std::min(static_cast<float>(k) / kPieSegments, t) * m.amount * kPi / 180.0f;
      out.push_back(At(e, cx + r * std::sin(a), cy + r * std::cos(a)));
    }
  }
  return out;
}
}  // namespace

bool ParseMotion(const std::string& text, int line, Motion& out) {
  std::istringstream in(text);
  out = Motion();
  out.line = line;
  if (!(in >> out.kind >> out.clip)) return false;
  bool ok = false;
  if (out.kind == "rotate") ok = static_cast<bool>(in >> out.x >> out.y >> out.amount);
  else if (out.kind == "pie") ok = static_cast<bool>(in >> out.amount) && out.amount > 0 && out.amount <= 360;
  else if (out.kind == "fill") ok = true;
  else if (out.kind == "rise" || out.kind == "slide") ok = static_cast<bool>(in >> out.amount);
  std::string rest;
  // Leftover text makes the motion invalid.
  return ok && !(in >> rest);
}

formats::ModelFile MorphOf(const formats::ModelFile& quad, const Motion& motion, int first, int last, int frames) {
  formats::ModelFile out = quad;
  const Extent e = ExtentOf(quad);
  out.flags = formats::kModelMorph | formats::kModelList | 0x8000 | formats::kModelColour;
  // Extended when needed so that the motion's last frame exists.
  out.frame_count = std::max(frames, last + 1);
  out.first_frame = 0;
  out.vertices.clear();
  out.bounds.clear();
  for (int f = 0; f < out.frame_count; ++f) {
    // For frames 10 to 20, frame 15 gives 0.5; earlier frames hold the start and later ones the
    // end. When first equals last, the motion jumps to its end at that frame.
    const float t = last > first
                        ? std::clamp(static_cast<float>(f - first) / static_cast<float>(last - first), 0.0f, 1.0f)
                        : (f >= last ? 1.0f : 0.0f);
    const std::vector<formats::ModelVertex> pose = Pose(quad, e, motion, t);
    formats::ModelBox box{{1e30f, 1e30f, 0}, {-1e30f, -1e30f, 0}};
    for (const formats::ModelVertex& v : pose) {
      box.min.x = std::min(box.min.x, v.position.x);
      box.min.y = std::min(box.min.y, v.position.y);
      box.max.x = std::max(box.max.x, v.position.x);
      box.max.y = std::max(box.max.y, v.position.y);
      out.vertices.push_back(v);
    }
    out.bounds.push_back(box);
  }
  if (motion.kind == "pie") {
    // The quad's indices do not fit the fan, which needs 36 triangles round vertex 0; k + 1
    // reaches 37, the last vertex of a frame.
    out.indices.clear();
    for (int k = 1; k <= kPieSegments; ++k) {
      out.indices.push_back(0);
      out.indices.push_back(static_cast<uint16_t>(k));
      out.indices.push_back(static_cast<uint16_t>(k + 1));
    }
  }
  return out;
}

}  // namespace content
