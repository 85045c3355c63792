// Interpolation helpers of the animation tracks.
#pragma once

#include "engine/core/maths.h"

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;
};

Vec3 Vec3Lerp(const Vec3& a, const Vec3& b, float t);
Color ColorLerp(const Color& a, const Color& b, float t);
// The Hamilton product b * a.
Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b);
// The rotation of q (not necessarily of unit length) for row vectors.
Matrix4 QuaternionToMatrix(const Quaternion& q);
// Along the shorter arc; the result is not normalised.
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t);
