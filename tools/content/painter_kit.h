// The small helpers the builder's painters share: a point, a picture's attributes read as
// words and numbers, and the distances and edge coverage shapes are drawn with.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/content/pictures.h"

namespace content::kit {

struct Point {
  float x, y;
};

inline std::string Word(const PictureRecipe& r, const std::string& key, const std::string& fallback) {
  return r.element ? r.element->Get(key, fallback) : fallback;
}
inline float Num(const PictureRecipe& r, const std::string& key, float fallback) {
  if (!r.element || !r.element->Has(key)) return fallback;
  return std::strtof(r.element->Get(key).c_str(), nullptr);
}
// Coverage of a pixel whose centre lies `distance` outside an edge (negative: inside).
inline float Cover(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

inline float SegmentDistance(float px, float py, Point a, Point b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  const float t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}
// Signed distance to a polygon's outline: negative inside.
inline float PolygonDistance(float px, float py, const std::vector<Point>& p) {
  float d = 1e9f;
  bool inside = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    d = std::min(d, SegmentDistance(px, py, p[j], p[i]));
    if ((p[i].y > py) != (p[j].y > py) && px < (p[j].x - p[i].x) * (py - p[i].y) / (p[j].y - p[i].y) + p[i].x)
      inside = !inside;
  }
  return inside ? -d : d;
}

}  // namespace content::kit
