/*
 * Builds polylines from points, lines, Bezier curves and pieces of other paths, and moves a
 * position along them. Most builders go through AddPoint, which keeps length in step with the
 * points. Advance carries segment and segment_distance from call to call and updates position,
 * heading, trail and markers. Add the points first, then the markers, since AddMarker looks for
 * its segment among the points present at that moment.
 */
#include "game/play/level/board/motion_path.h"

#include <algorithm>
#include <cmath>

namespace {
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
bool Same(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
Vec3 Mid(const Vec3& a, const Vec3& b) { return (a + b) * 0.5f; }

// Gives 0 to pi from the x part alone, so up and down read the same. The clamp keeps a rounded
// 1.0000001 from turning acos into NaN.
float HeadingOf(const Vec3& from, const Vec3& to) {
  Vec3 d = to - from;
  d.Normalize();
  return std::acos(std::clamp(d.x, -1.0f, 1.0f));
}
}  // namespace

bool PointNearSegment(const Vec3& p, const Vec3& a, const Vec3& b, const float& r) {
  if (Same(p, a) || Same(p, b)) return true;
  const Vec3 u = a - b;
  const Vec3 w = p - b;
  const float uw = Dot(u, w);
  if (uw < 0.0f) return false;
  const float uu = Dot(u, u);
  if (uu <= 0.0f) return false;  // a and b coincide and p is neither
  // Squared distance from b to p's foot on the line, which saves a square root. For b = (0, 0), a
  // = (10, 0), p = (3, 0.4) and r = 0.5, foot is 9 and 9.16 - 9 = 0.16 is below 0.25, so p is
  // near.
  const float foot = uw * uw / uu;
  return foot <= uu && r * r > Dot(w, w) - foot;
}

// Signed by the side p lies on, so callers wanting a plain distance take fabs. When a and b nearly
// coincide it falls back to the distance from a, which avoids dividing by zero.
float DistanceToLine(const Vec3& a, const Vec3& b, const Vec3& p) {
  const float ab = (a - b).Length();
  if (ab < 0.00001f) return (a - p).Length();
  return ((b.x - a.x) * (p.y - b.y) - (b.y - a.y) * (p.x - b.x)) / ab;
}

MotionPath::MotionPath(int32_t trail) : trail_on(trail != 0) {}

void MotionPath::AddPoint(const Vec3& p) {
  if (!points.empty()) length += (p - points.back()).Length();
  points.push_back(p);
}

void MotionPath::MakeLine(const Vec3& a, const Vec3& b) {
  AddPoint(a);
  AddPoint(b);
}

// Adds count + 1 points: count = 4 samples t = 0, 0.25, 0.5 and 0.75, then p2 itself, so the end
// is exact.
void MotionPath::MakeQuadraticBezier(const Vec3& p0, const Vec3& p1, const Vec3& p2, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(count);
    const float s = 1.0f - t;
    AddPoint(p0 * (s * s) + p1 * (2.0f * s * t) + p2 * (t * t));
  }
  AddPoint(p2);
  control_points.push_back(p0);
  control_points.push_back(p1);
  control_points.push_back(p2);
}

void MotionPath::MakeCubicBezier(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(count);
    const float s = 1.0f - t;
    AddPoint(p0 * (s * s * s) + p1 * (3.0f * s * s * t) + p2 * (3.0f * s * t * t) + p3 * (t * t * t));
  }
  AddPoint(p3);
}

// The ends are added here because the subdivision adds midpoints only.
void MotionPath::MakeAdaptiveBezier(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                                    const float& tolerance, const float& radius) {
  AddPoint(p0);
  SubdivideBezier(p0, p1, p2, p3, tolerance, radius);
  AddPoint(p3);
}

void MotionPath::SubdivideBezier(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const float& tolerance,
                                 const float& radius) {
  Subdivide(p0, p1, p2, p3, tolerance, radius, 0);
}

// Halves the curve by repeated midpoints; m lies on the curve at t = 0.5. A piece flat enough adds
// just m, otherwise the left half goes first so the points stay in order. Unless the flatness is
// almost zero, p1 and p2 must also lie near the chords of their neighbours.
void MotionPath::Subdivide(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float tolerance,
                           float radius, int depth) {
  const Vec3 p01 = Mid(p0, p1), p12 = Mid(p1, p2), p23 = Mid(p2, p3);
  const Vec3 p012 = Mid(p01, p12), p123 = Mid(p12, p23);
  const Vec3 m = Mid(p012, p123);
  const float flatness = std::fabs(DistanceToLine(p01, p12, p1)) + std::fabs(DistanceToLine(p12, p23, p2)) +
                         std::fabs(DistanceToLine(p012, p123, p12));
  if (tolerance > flatness &&
      (flatness < 0.00001f || (PointNearSegment(p1, p0, p2, radius) && PointNearSegment(p2, p1, p3, radius)))) {
    AddPoint(m);
    return;
  }
  // Each halving quarters the flatness, so a curve on the screen is flat long before this
  // depth; a level's wild control points (or non-finite ones) stop here instead of
  // making millions of points.
  if (depth >= kMaxSubdivisionDepth || !std::isfinite(flatness)) {
    AddPoint(m);
    return;
  }
  Subdivide(p0, p01, p012, m, tolerance, radius, depth + 1);
  Subdivide(m, p123, p23, p3, tolerance, radius, depth + 1);
}

// Leaving out the last point avoids a doubled joint when another piece follows. The empty test
// also keeps size() - 1 from wrapping round.
void MotionPath::Append(const MotionPath& src, bool include_last) {
  if (src.points.empty()) return;
  const size_t n = include_last ? src.points.size() : src.points.size() - 1;
  for (size_t i = 0; i < n; ++i) AddPoint(src.points[i]);
}

// Call this on an empty path: the points go behind those already there, while length is replaced
// by the source's.
void MotionPath::AssignReversed(const MotionPath& src) {
  points.insert(points.end(), src.points.rbegin(), src.points.rend());
  length = src.length;
}

// Two zero vectors mean the whole path. Otherwise c is the first point after from and d the last
// before to: with points at x = 0, 10, 20, 30, from 5 to 25 gives c = 1, d = 2 and the result 5,
// 10, 20, 25. When both ends share a segment, d is below c and the two are joined directly.
void MotionPath::AppendRange(const MotionPath& src, const Vec3& from, const Vec3& to) {
  const Vec3 zero;
  if (Same(from, zero) && Same(to, zero)) {
    for (const Vec3& p : src.points) AddPoint(p);
    return;
  }
  int32_t c = -1, d = -1;
  bool from_marker = false, to_marker = false;
  for (const PathMarker& m : src.markers) {
    if (Same(m.point, from)) {
      c = m.segment;
      from_marker = true;
    }
    if (Same(m.point, to)) {
      d = m.segment;
      to_marker = true;
    }
  }
  if (!(from_marker && to_marker)) {
    const float r = 0.01f;
    for (size_t i = 0; i + 1 < src.points.size() && (c == -1 || d == -1); ++i) {
      if (c == -1 && PointNearSegment(from, src.points[i], src.points[i + 1], r)) c = static_cast<int32_t>(i) + 1;
      if (d == -1 && PointNearSegment(to, src.points[i], src.points[i + 1], r)) d = static_cast<int32_t>(i);
    }
  }
  if (!from_marker || c == -1) AddPoint(from);
  if (c >= 0 && d >= c)
    for (int32_t i = c; i <= d && i < static_cast<int32_t>(src.points.size()); ++i) AddPoint(src.points[i]);
  if (!to_marker) AddPoint(to);
}

// Takes the first segment within 0.5 of p, which matters where a path crosses itself. A null out
// makes this a plain test.
bool MotionPath::TailFrom(const Vec3& p, MotionPath* out) const {
  if (points.size() < 2) return false;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    if (!PointNearSegment(p, points[i], points[i + 1], 0.5f)) continue;
    if (out) {
      out->AddPoint(p);
      for (size_t j = i + 1; j < points.size(); ++j) out->AddPoint(points[j]);
    }
    return true;
  }
  return false;
}

void MotionPath::AddMarker(const Vec3& p) {
  PathMarker marker;
  marker.point = p;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    if (Same(p, points[i])) {
      marker.segment = static_cast<int32_t>(i);
      break;
    }
    if (Same(p, points[i + 1])) {
      marker.segment = static_cast<int32_t>(i) + 1;
      break;
    }
    if (PointNearSegment(p, points[i], points[i + 1], 0.01f)) {
      marker.segment = static_cast<int32_t>(i);
      break;
    }
  }
  // A marker off the path counts as passed from the start, so Advance skips it.
  marker.passed = marker.segment == -1;
  markers.push_back(marker);
}

// Expects a distance of zero or more, as there is no step back to an earlier segment. An empty
// path finishes at once.
void MotionPath::Advance(const float& distance) {
  if (points.empty()) {
    finished = true;
    return;
  }
  const float d = distance;
  travelled = std::min(travelled + d, length);
  if (trail_on) trail.clear();
  const Vec3 old = position;
  const int32_t last = static_cast<int32_t>(points.size()) - 1;
  float acc = 0.0f;
  while (segment < last) {
    const float len = (points[segment] - points[segment + 1]).Length();
    acc += len;
    // Both sides are measured from the start of the segment this call began in. With segments of
    // length 10, segment_distance 8 and d 5, 13 is not below 10 but is below 20, so the position
    // lands 13 - 10 = 3 into the next one. Segments of zero length are stepped over.
    if (segment_distance + d < acc) {
      segment_distance = segment_distance + d - (acc - len);
      Vec3 dir = points[segment + 1] - points[segment];
      dir.Normalize();
      position = points[segment] + dir * segment_distance;
      heading = HeadingOf(old, position);
      break;
    }
    if (trail_on) trail.push_back(points[segment]);
    ++segment;
  }
  if (trail_on) trail.push_back(position);
  for (PathMarker& m : markers) {
    if (m.passed) continue;
    if (m.segment < segment) {
      m.passed = true;
    } else if (m.segment == segment) {
      const Vec3& start = points[segment];
      // In the current segment a marker is passed once the position is at least as far from the
      // segment's start as the marker is.
      m.passed = (position - start).Length() >= (m.point - start).Length();
    }
  }
  if (segment < last) return;
  position = points[last];
  heading = HeadingOf(old, position);
  // Set to the exact length, so rounding in the added steps cannot leave a finished path short of
  // its end.
  travelled = length;
  finished = true;
}
