// Motion paths: building, advancing with markers and trails, joining and cutting.
#include "game/play/level/board/motion_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// Compares with a tolerance because positions are sums of float steps, and adds the label so that
// a failure names its case.
void ExpectNear(const Vec3& got, const Vec3& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// The steps of a case are applied one after another before anything is checked. Two steps of 2 and
// 10 on a line of length 5 stop at its end: travelled is 5, not 12. Paths with one point or none
// are finished after a step, with nothing travelled.
TEST(MotionPathTest, AdvanceAlongPaths) {
  struct Case {
    const char* name;
    std::function<void(MotionPath&)> build;
    std::vector<float> steps;
    Vec3 position;
    float travelled;
    bool finished;
  } cases[] = {
      {"part of a line",
       [](MotionPath& p) { p.MakeLine(Vec3(0, 0, 0), Vec3(3, 4, 0)); },
       {2},
       Vec3(1.2f, 1.6f, 0),
       2,
       false},
      {"past the end",
       [](MotionPath& p) { p.MakeLine(Vec3(0, 0, 0), Vec3(3, 4, 0)); },
       {2, 10},
       Vec3(3, 4, 0),
       5,
       true},
      {"nothing yet", [](MotionPath& p) { p.MakeLine(Vec3(1, 1, 0), Vec3(3, 1, 0)); }, {0}, Vec3(1, 1, 0), 0, false},
      {"across a joint in small steps",
       [](MotionPath& p) {
         // Three steps of 0.4 make 1.2: the first segment uses up 1, and the remaining 0.2 goes up
         // the second. The rest of a step must carry over the joint and not be dropped there.
         p.AddPoint(Vec3(0, 0, 0));
         p.AddPoint(Vec3(1, 0, 0));
         p.AddPoint(Vec3(1, 1, 0));
       },
       {0.4f, 0.4f, 0.4f},
       Vec3(1, 0.2f, 0),
       1.2f,
       false},
      {"through a zero-length segment (a junction point appended twice)",
       [](MotionPath& p) {
         // The second step runs from 0.5 to 1.5. It spends 0.5 reaching the doubled point, nothing
         // on the empty segment, and the other 0.5 beyond it.
         p.AddPoint(Vec3(0, 0, 0));
         p.AddPoint(Vec3(1, 0, 0));
         p.AddPoint(Vec3(1, 0, 0));
         p.AddPoint(Vec3(2, 0, 0));
       },
       {0.5f, 1.0f},
       Vec3(1.5f, 0, 0),
       1.5f,
       false},
      {"onto a zero-length segment exactly",
       [](MotionPath& p) {
         // The first step ends exactly on the doubled point, so the next one may have to start on
         // a segment of length 0, where a direction found by dividing by the length would not be a
         // number.
         p.AddPoint(Vec3(0, 0, 0));
         p.AddPoint(Vec3(1, 0, 0));
         p.AddPoint(Vec3(1, 0, 0));
         p.AddPoint(Vec3(2, 0, 0));
       },
       {1.0f, 0.25f},
       Vec3(1.25f, 0, 0),
       1.25f,
       false},
      {"a path of one point", [](MotionPath& p) { p.AddPoint(Vec3(5, 5, 0)); }, {1}, Vec3(5, 5, 0), 0, true},
      {"no points", [](MotionPath&) {}, {1}, Vec3(0, 0, 0), 0, true},
  };
  for (const Case& c : cases) {
    MotionPath path(0);
    c.build(path);
    for (float step : c.steps) path.Advance(step);
    ExpectNear(path.Position(), c.position, c.name);
    EXPECT_NEAR(path.Travelled(), c.travelled, 1e-4f) << c.name;
    EXPECT_EQ(path.Finished(), c.finished) << c.name;
  }
}

TEST(MotionPathTest, LengthAndHeading) {
  MotionPath line(0);
  line.MakeLine(Vec3(0, 0, 0), Vec3(3, 4, 0));
  EXPECT_FLOAT_EQ(line.Length(), 5.0f);
  MotionPath left(0);
  left.MakeLine(Vec3(10, 0, 0), Vec3(0, 0, 0));
  left.Advance(1);  // from the origin (the fresh position) to (9, 0, 0)
  // Heading follows the last movement. The first step jumped from the origin to x = 9, which
  // points towards +x; this one goes from 9 to 8 and gives the angle pi.
  left.Advance(1);
  EXPECT_NEAR(left.Heading(), 3.14159265f, 1e-4f) << "moving toward -x";
}

TEST(MotionPathTest, MarkersArePassedInOrderAndOffPathOnesAtOnce) {
  MotionPath path(0);
  path.AddPoint(Vec3(0, 0, 0));
  path.AddPoint(Vec3(10, 0, 0));
  path.AddPoint(Vec3(10, 10, 0));
  path.AddMarker(Vec3(0, 0, 0));    // the first point
  path.AddMarker(Vec3(5, 0, 0));    // inside the first segment
  path.AddMarker(Vec3(10, 5, 0));   // inside the second
  path.AddMarker(Vec3(50, 50, 0));  // on no segment
  path.AddMarker(Vec3(10, 10, 0));  // the last point
  // The marker that lies off the path is kept in the list, so the indices still match the order in
  // which markers were added.
  ASSERT_EQ(path.Markers().size(), 5u);
  EXPECT_EQ(path.Markers()[1].segment, 0);
  EXPECT_EQ(path.Markers()[2].segment, 1);
  EXPECT_EQ(path.Markers()[3].segment, -1);
  EXPECT_TRUE(path.Markers()[3].passed) << "a marker off the path counts as passed at once";
  EXPECT_FALSE(path.Markers()[0].passed);

  // Builds one digit per marker in the order added, so "10010" means that the first marker and the
  // one off the path are passed.
  auto passed = [&path] {
    std::string s;
    for (const PathMarker& m : path.Markers()) s += m.passed ? '1' : '0';
    return s;
  };
  path.Advance(0);
  EXPECT_EQ(passed(), "10010") << "Advance(0) still evaluates the markers";
  path.Advance(4.9f);
  EXPECT_EQ(passed(), "10010");
  path.Advance(0.1f);
  EXPECT_EQ(passed(), "11010");
  // The total is now 10.5, which is 0.5 up the second segment. Its marker at (10, 5, 0) lies at
  // distance 15 and is passed by the next step, at 15.5.
  path.Advance(5.5f);
  EXPECT_EQ(passed(), "11010") << "a marker of the new segment waits for its point";
  path.Advance(5.0f);
  EXPECT_EQ(passed(), "11110");
  // The path is 20 long, so the step is cut off at the last point, which still has to pass the
  // marker placed there.
  path.Advance(100);
  EXPECT_EQ(passed(), "11111");
  EXPECT_TRUE(path.Finished());
}

TEST(MotionPathTest, TrailHoldsThePointsCoveredByTheLastStep) {
  MotionPath path(1);
  path.AddPoint(Vec3(0, 0, 0));
  path.AddPoint(Vec3(1, 0, 0));
  path.AddPoint(Vec3(2, 0, 0));
  path.Advance(0.5f);
  // This step crosses the joint at x = 1, going from 0.5 to 1.5. The two trail points expected
  // below belong to it alone; the point from the step before is gone.
  path.Advance(1.0f);
  ASSERT_EQ(path.Trail().size(), 2u);
  ExpectNear(path.Trail()[0], Vec3(0, 0, 0), "the segment start left behind");
  ExpectNear(path.Trail()[1], Vec3(1.5f, 0, 0), "the new position");
  // A path built with 0 records no trail, while the one built with 1 above does.
  MotionPath quiet(0);
  quiet.MakeLine(Vec3(0, 0, 0), Vec3(1, 0, 0));
  quiet.Advance(0.5f);
  EXPECT_TRUE(quiet.Trail().empty());
}

TEST(MotionPathTest, BuildersGiveTheirPointCounts) {
  const Vec3 p0(0, 0, 0), p1(0, 10, 0), p2(10, 10, 0), p3(10, 0, 0);
  MotionPath cubic(0);
  // Four pieces give five points, so index 2 is t = 1/2. There the weights are 1/8, 3/8, 3/8, 1/8:
  // x = 3.75 + 1.25 = 5 and y = 3.75 + 3.75 = 7.5.
  cubic.MakeCubicBezier(p0, p1, p2, p3, 4);
  ASSERT_EQ(cubic.Points().size(), 5u);
  ExpectNear(cubic.Points().front(), p0, "cubic start");
  ExpectNear(cubic.Points()[2], Vec3(5, 7.5f, 0), "cubic at t = 1/2");
  ExpectNear(cubic.Points().back(), p3, "cubic end");

  MotionPath quadratic(0);
  // At t = 1/2 the weights are 1/4, 1/2, 1/4, so x = 10 / 4 = 2.5 and y = 5 + 2.5 = 7.5.
  quadratic.MakeQuadraticBezier(p0, p1, p2, 2);
  ASSERT_EQ(quadratic.Points().size(), 3u);
  ExpectNear(quadratic.Points()[1], Vec3(2.5f, 7.5f, 0), "quadratic at t = 1/2");
  EXPECT_EQ(quadratic.control_points.size(), 3u);

  // A straight control polygon is flat at once: its midpoint alone is added.
  MotionPath straight(0);
  straight.MakeAdaptiveBezier(Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(56, 0, 0), Vec3(56, 0, 0), 2.5f, 3.0f);
  ASSERT_EQ(straight.Points().size(), 3u);
  ExpectNear(straight.Points()[1], Vec3(28, 0, 0), "the midpoint");
  EXPECT_FLOAT_EQ(straight.Length(), 56.0f);

  // A curve is flattened into several points that stay within the tolerance of it.
  MotionPath curve(0);
  curve.MakeAdaptiveBezier(p0, Vec3(0, 40, 0), Vec3(56, 40, 0), Vec3(56, 0, 0), 2.5f, 3.0f);
  EXPECT_GT(curve.Points().size(), 4u);
  ExpectNear(curve.Points().front(), p0, "curve start");
  ExpectNear(curve.Points().back(), Vec3(56, 0, 0), "curve end");
}

TEST(MotionPathTest, WildControlPointsStillGiveABoundedPath) {
  // Control points a damaged level might carry: the flattening ends after a bounded depth.
  MotionPath huge(0);
  // Products of coordinates this large overflow a float, so a flatness test may never be met. The
  // depth limit is what ends the splitting, and the 2 in the bound stands for the two end points.
  huge.MakeAdaptiveBezier(Vec3(0, 0, 0), Vec3(0, 1e30f, 0), Vec3(1e30f, -1e30f, 0), Vec3(56, 0, 0), 2.5f, 3.0f);
  EXPECT_LE(huge.Points().size(), (1u << MotionPath::kMaxSubdivisionDepth) + 2);
  MotionPath nan(0);
  // Ordered comparisons with NaN are false, whatever the tolerance. The three expected points are
  // the two ends and one midpoint, so the flattening must stop at its first level.
  nan.MakeAdaptiveBezier(Vec3(0, 0, 0), Vec3(NAN, 0, 0), Vec3(56, 0, 0), Vec3(56, 0, 0), 2.5f, 3.0f);
  EXPECT_EQ(nan.Points().size(), 3u);
}

TEST(MotionPathTest, JoiningReversingAndCutting) {
  MotionPath two(0);
  two.MakeLine(Vec3(0, 0, 0), Vec3(4, 0, 0));
  MotionPath joined(0);
  joined.Append(two, false);
  EXPECT_EQ(joined.Points().size(), 1u) << "without its last point";
  // The list is now (0, 0, 0), (0, 0, 0), (4, 0, 0). Leaving out the last point on the first call
  // is what keeps joined pieces from doubling their junction.
  joined.Append(two, true);
  EXPECT_EQ(joined.Points().size(), 3u);
  EXPECT_FLOAT_EQ(joined.Length(), 4.0f) << "the repeated junction adds no length";

  MotionPath reversed(0);
  reversed.AssignReversed(joined);
  ExpectNear(reversed.Points().front(), Vec3(4, 0, 0), "reversed start");
  EXPECT_FLOAT_EQ(reversed.Length(), 4.0f);

  MotionPath bent(0);
  bent.AddPoint(Vec3(0, 0, 0));
  bent.AddPoint(Vec3(10, 0, 0));
  bent.AddPoint(Vec3(10, 10, 0));
  MotionPath tail(0);
  // The tail starts at the given point and keeps what follows: from y = 4 to y = 10 on the second
  // segment, which is 6.
  ASSERT_TRUE(bent.TailFrom(Vec3(10, 4, 0), &tail));
  ASSERT_EQ(tail.Points().size(), 2u);
  ExpectNear(tail.Points()[0], Vec3(10, 4, 0), "tail start");
  EXPECT_FLOAT_EQ(tail.Length(), 6.0f);
  // With a null target the call only answers whether the point lies on the path. Here it is 0.4
  // away from the segment at x = 10; the next point is 1 away and fails.
  EXPECT_TRUE(bent.TailFrom(Vec3(10.4f, 4, 0), nullptr)) << "within 0.5 of a segment";
  EXPECT_FALSE(bent.TailFrom(Vec3(11, 4, 0), nullptr));
  MotionPath dot(0);
  dot.AddPoint(Vec3(0, 0, 0));
  EXPECT_FALSE(dot.TailFrom(Vec3(0, 0, 0), nullptr)) << "a single point has no segment";

  MotionPath range(0);
  // The given ends need not be points of the path. The result is (5, 0, 0), the corner (10, 0, 0)
  // and (10, 5, 0).
  range.AppendRange(bent, Vec3(5, 0, 0), Vec3(10, 5, 0));
  ASSERT_EQ(range.Points().size(), 3u);
  ExpectNear(range.Points()[1], Vec3(10, 0, 0), "the corner between the two ends");
  MotionPath all(0);
  // Two default points select no part and take over the whole path.
  all.AppendRange(bent, Vec3(), Vec3());
  EXPECT_EQ(all.Points().size(), 3u);
}

TEST(MotionPathTest, PointNearSegmentAndDistanceToLine) {
  const Vec3 a(0, 0, 0), b(10, 0, 0);
  EXPECT_TRUE(PointNearSegment(a, a, b, 0.01f));
  EXPECT_TRUE(PointNearSegment(Vec3(5, 0.5f, 0), a, b, 1.0f));
  EXPECT_FALSE(PointNearSegment(Vec3(5, 1.5f, 0), a, b, 1.0f));
  // The tolerance applies sideways only. This point is just 1 from the end a, within the
  // tolerance, but lies before it along the segment and is refused.
  EXPECT_FALSE(PointNearSegment(Vec3(-1, 0, 0), a, b, 1.0f)) << "beyond the ends";
  EXPECT_FALSE(PointNearSegment(Vec3(11, 0, 0), a, b, 1.0f));
  EXPECT_FALSE(PointNearSegment(Vec3(1, 0, 0), a, a, 1.0f)) << "a segment of no length holds only its point";
  EXPECT_FLOAT_EQ(DistanceToLine(a, b, Vec3(5, 3, 0)), 3.0f);
  // The distance is signed by the side of the line, so a caller that wants plain closeness has to
  // take the absolute value.
  EXPECT_FLOAT_EQ(DistanceToLine(a, b, Vec3(5, -3, 0)), -3.0f);
  // With both line points equal there is no direction, so the result is the distance to that
  // point: 3 and 4 give 5.
  EXPECT_FLOAT_EQ(DistanceToLine(a, a, Vec3(3, 4, 0)), 5.0f);
}

}  // namespace
