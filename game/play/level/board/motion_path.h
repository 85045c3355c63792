// The polyline along which everything on the board travels: chips falling and swapping,
// keys and coins flying to the panel, dust and the cross bomb's rays. A position advances
// by a distance per step; markers report when they have been passed; an optional trail
// keeps the points covered by the last step.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/maths.h"

struct PathMarker {
  Vec3 point;
  bool passed = false;
  int32_t segment = -1;  // the segment the point lies on; -1: on none
};

class MotionPath {
 public:
  explicit MotionPath(int32_t trail = 0);

  void AddPoint(const Vec3& p);
  void MakeLine(const Vec3& a, const Vec3& b);
  // count samples from t = 0 on, then p2; the control points are kept.
  void MakeQuadraticBezier(const Vec3& p0, const Vec3& p1, const Vec3& p2, int32_t count);
  void MakeCubicBezier(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, int32_t count);
  // p0, the midpoints of the flat pieces of a halving subdivision, p3.
  void MakeAdaptiveBezier(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const float& tolerance,
                          const float& radius);
  void SubdivideBezier(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const float& tolerance,
                       const float& radius);
  // Every point of src but its last, and the last too with include_last.
  void Append(const MotionPath& src, bool include_last);
  // src's points in reverse order; the length is src's (on a new path).
  void AssignReversed(const MotionPath& src);
  // src between two of its markers or points near it; (0,0,0) twice: all of src.
  void AppendRange(const MotionPath& src, const Vec3& from, const Vec3& to);
  // The rest of the path from p, which must lie within 0.5 of a segment: p, then the
  // points after that segment. False when p is near no segment.
  bool TailFrom(const Vec3& p, MotionPath* out) const;
  // A marker off the path is passed at once.
  void AddMarker(const Vec3& p);
  // Moves the position on by distance; finished once the last point is reached.
  void Advance(const float& distance);

  const std::vector<Vec3>& Points() const { return points; }
  const Vec3& Position() const { return position; }
  float Length() const { return length; }
  float Travelled() const { return travelled; }
  bool Finished() const { return finished; }
  float Heading() const { return heading; }
  const std::vector<PathMarker>& Markers() const { return markers; }
  const std::vector<Vec3>& Trail() const { return trail; }

  std::vector<Vec3> points;
  std::vector<Vec3> control_points;
  float length = 0.0f;
  bool trail_on = false;
  std::vector<Vec3> trail;
  float heading = 0.0f;
  Vec3 position;
  std::vector<PathMarker> markers;
  float travelled = 0.0f;
  float segment_distance = 0.0f;
  int32_t segment = 0;
  bool finished = false;

  // At most 2^depth pieces per curve.
  static constexpr int kMaxSubdivisionDepth = 10;

 private:
  void Subdivide(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float tolerance, float radius,
                 int depth);
};

// p equals a or b, or its foot lies between b and a and p is closer than r to the line.
bool PointNearSegment(const Vec3& p, const Vec3& a, const Vec3& b, const float& r);
// |a - p| when a and b coincide; otherwise the signed distance of p from the line a-b in
// the x-y plane.
float DistanceToLine(const Vec3& a, const Vec3& b, const Vec3& p);
