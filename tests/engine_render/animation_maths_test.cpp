/*
 * Checks vector and colour lerps, quaternion slerp, the quaternion product and the quaternion's
 * matrix against values worked out by hand. Rotations about z serve both as inputs and as expected
 * results, so z and w alone carry the angle.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/track_maths.h"

namespace {
// Dividing by 360 rather than 180 halves the angle: 90 degrees gives z = w = 0.7071.
Quaternion AboutZ(float degrees) {
  const float half = degrees * 3.14159265f / 360.0f;
  return Quaternion{0, 0, std::sin(half), std::cos(half)};
}
}  // namespace

TEST(AnimationMaths, Lerps) {
  Vec3 v = Vec3Lerp(Vec3(0, 2, -4), Vec3(10, 4, 4), 0.25f);
  EXPECT_FLOAT_EQ(v.x, 2.5f);
  EXPECT_FLOAT_EQ(v.y, 2.5f);
  EXPECT_FLOAT_EQ(v.z, -2.0f);
  Color c = ColorLerp(Color(0, 0, 0, 1), Color(1, 0.5f, 0, 0), 0.5f);
  EXPECT_FLOAT_EQ(c.r, 0.5f);
  EXPECT_FLOAT_EQ(c.g, 0.25f);
  EXPECT_FLOAT_EQ(c.a, 0.5f);
}

TEST(AnimationMaths, QuaternionToMatrixEntries) {
  Matrix4 m = QuaternionToMatrix(AboutZ(90));
  EXPECT_NEAR(m.m[0][0], 0, 1e-6);
  // The signs of this entry and the next tell the rotation from its inverse, which is the
  // transpose.
  EXPECT_NEAR(m.m[0][1], -1, 1e-6);
  EXPECT_NEAR(m.m[1][0], 1, 1e-6);
  EXPECT_NEAR(m.m[2][2], 1, 1e-6);
  EXPECT_EQ(m.m[3][0], 0.0f);
  EXPECT_EQ(m.m[3][3], 1.0f);
  // The length of the quaternion does not matter.
  Quaternion q = AboutZ(90);
  Matrix4 scaled = QuaternionToMatrix(Quaternion{q.x * 3, q.y * 3, q.z * 3, q.w * 3});
  EXPECT_NEAR(scaled.m[0][1], -1, 1e-6);
  Matrix4 zero = QuaternionToMatrix(Quaternion{0, 0, 0, 0});
  EXPECT_EQ(zero.m[0][0], 1.0f) << "a zero quaternion gives the identity, not NaNs";
}

TEST(AnimationMaths, SlerpFollowsTheShorterArc) {
  Quaternion half = QuaternionSlerp(AboutZ(0), AboutZ(90), 0.5f);
  Quaternion expected = AboutZ(45);
  EXPECT_NEAR(half.z, expected.z, 1e-5);
  EXPECT_NEAR(half.w, expected.w, 1e-5);
  // The same rotation written negated is taken the short way round.
  Quaternion n = AboutZ(90);
  // Taken the long way, the midpoint would be a turn of -135 degrees instead of 45.
  Quaternion flipped = QuaternionSlerp(AboutZ(0), Quaternion{-n.x, -n.y, -n.z, -n.w}, 0.5f);
  EXPECT_NEAR(flipped.z, expected.z, 1e-5);
  EXPECT_NEAR(flipped.w, expected.w, 1e-5);
  // Nearly equal ends blend linearly.
  Quaternion near = QuaternionSlerp(AboutZ(10), AboutZ(10), 0.3f);
  EXPECT_NEAR(near.z, AboutZ(10).z, 1e-6);
}

TEST(AnimationMaths, MultiplyComposesSecondAfterFirst) {
  Quaternion q = QuaternionMultiply(AboutZ(30), AboutZ(60));
  EXPECT_NEAR(q.z, AboutZ(90).z, 1e-6);
  EXPECT_NEAR(q.w, AboutZ(90).w, 1e-6);
  Quaternion i{0, 0, 0, 1};
  Quaternion x{1, 0, 0, 0};
  Quaternion y{0, 1, 0, 0};
  // Turns about one axis commute, so only this pair shows the order: the first argument is applied
  // first.
  Quaternion xy = QuaternionMultiply(x, y);  // y * x = -k
  EXPECT_FLOAT_EQ(xy.z, -1.0f);
  EXPECT_FLOAT_EQ(QuaternionMultiply(i, x).x, 1.0f);
}
