/*
 * Interpolates vectors, colours and rotations, and multiplies quaternions or turns them into
 * matrices. The functions keep no state, and t is not clamped, so values outside 0 to 1
 * extrapolate.
 */
#include "engine/render/track_maths.h"

#include <cmath>

Vec3 Vec3Lerp(const Vec3& a, const Vec3& b, float t) { return a * (1.0f - t) + b * t; }

Color ColorLerp(const Color& a, const Color& b, float t) {
  const float s = 1.0f - t;
  return Color(a.r * s + b.r * t, a.g * s + b.g * t, a.b * s + b.b * t, a.a * s + b.a * t);
}

Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b) {
  // b * a
  Quaternion r;
  // Order matters: for a = (1, 0, 0, 0) and b = (0, 1, 0, 0), r.z is -1; swapped, it is +1.
  r.w = b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z;
  r.x = b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y;
  r.y = b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x;
  r.z = b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w;
  return r;
}

Matrix4 QuaternionToMatrix(const Quaternion& q) {
  Matrix4 m;
  const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  if (n <= 0.0f) return m;  // no rotation to speak of
  // Dividing by the squared length spares the caller normalising: z = w = 1 gives n = 2, s = 1 and
  // a clean quarter turn.
  const float s = 2.0f / n;
  m.m[0][0] = 1.0f - s * (q.y * q.y + q.z * q.z);
  m.m[0][1] = s * (q.x * q.y - q.w * q.z);
  m.m[0][2] = s * (q.x * q.z + q.w * q.y);
  m.m[1][0] = s * (q.x * q.y + q.w * q.z);
  m.m[1][1] = 1.0f - s * (q.x * q.x + q.z * q.z);
  m.m[1][2] = s * (q.y * q.z - q.w * q.x);
  m.m[2][0] = s * (q.x * q.z - q.w * q.y);
  m.m[2][1] = s * (q.y * q.z + q.w * q.x);
  m.m[2][2] = 1.0f - s * (q.x * q.x + q.y * q.y);
  return m;
}

Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b_in, float t) {
  Quaternion b = b_in;
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation, so flipping b takes the shorter arc.
  if (d < 0.0f) {
    b = Quaternion{-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  float wa, wb;
  // Near-equal rotations make sin_theta almost zero, so plain linear weights avoid the division.
  if (1.0f - d > 0.000001f) {
    const float theta = std::acos(d > 1.0f ? 1.0f : d);
    const float sin_theta = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / sin_theta;
    wb = std::sin(t * theta) / sin_theta;
  } else {
    wa = 1.0f - t;
    wb = t;
  }
  return Quaternion{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}
